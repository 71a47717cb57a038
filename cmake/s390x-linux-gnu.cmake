# Cross build for Linux on IBM Z (s390x), a big-endian machine, with Debian's
# g++-s390x-linux-gnu; the programs run here under qemu-user (qemu-s390x):
#   cmake --preset s390x
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(TEVO_CROSS_TRIPLET s390x-linux-gnu)
set(TEVO_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
