# Cross build for 64-bit ARM Linux (aarch64) with Debian's g++-aarch64-linux-gnu; the
# programs run here under qemu-user (qemu-aarch64):
#   cmake --preset aarch64
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(TEVO_CROSS_TRIPLET aarch64-linux-gnu)
set(TEVO_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
