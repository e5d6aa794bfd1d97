# What the ARM Linux toolchain files share: the compilers of Debian's cross
# toolchain for BRINDLEX_CROSS_TRIPLE, its sysroot for libraries and
# packages, and qemu-user with that sysroot to run the target's programs.
set(CMAKE_C_COMPILER ${BRINDLEX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BRINDLEX_CROSS_TRIPLE}-g++)

set(BRINDLEX_CROSS_SYSROOT /usr/${BRINDLEX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${BRINDLEX_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator's own options come from the environment's QEMU_CPU and the
# like, so that one build can be run as several processors.
set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLEX_CROSS_EMULATOR} -L ${BRINDLEX_CROSS_SYSROOT})
