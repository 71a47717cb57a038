# What the Linux cross builds share: the tools built by Debian's cross compilers for
# TEVO_CROSS_TRIPLET (set by the including toolchain file, with CMAKE_SYSTEM_PROCESSOR)
# and run on this machine under qemu-user. The emulator is named with -L, the root of
# the target's C library, so a run needs no binfmt registration: each one is started
# as `qemu-ARCH -L /usr/TRIPLET PROGRAM ARGUMENT...` (tests/cross/compare-builds.sh
# reads the same prefix from the build's cache).
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${TEVO_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TEVO_CROSS_TRIPLET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${TEVO_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR "${TEVO_CROSS_QEMU};-L;/usr/${TEVO_CROSS_TRIPLET}" CACHE STRING
    "Prefix that runs a program of this build on the build machine")
