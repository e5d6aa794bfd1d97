# SPDX-License-Identifier: MIT
# What the ARM Linux toolchain files share: the compilers of Debian's cross
# toolchain for BRINDLEX_CROSS_TRIPLE, its sysroot for libraries and
# packages, and qemu-user to run the target's programs.
set(CMAKE_C_COMPILER ${BRINDLEX_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${BRINDLEX_CROSS_TRIPLE}-g++)

set(BRINDLEX_CROSS_SYSROOT /usr/${BRINDLEX_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH ${BRINDLEX_CROSS_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The target's programs run under qemu-user with the target's own run-time
# libraries: Debian's, installed for the target's architecture (multiarch),
# as a system of that architecture has them, when they are there; else the
# cross toolchain's sysroot. Never a mix: the sysroot's loader with a libc of
# another release, which the multiarch one is, fails in a fork. The
# emulator's own options come from the environment's QEMU_CPU and the like,
# so that one build can be run as several processors.
if(EXISTS ${BRINDLEX_CROSS_LOADER})
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLEX_CROSS_EMULATOR})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BRINDLEX_CROSS_EMULATOR} -L ${BRINDLEX_CROSS_SYSROOT})
endif()
