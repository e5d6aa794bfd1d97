# SPDX-License-Identifier: MIT
# Cross build for 32-bit ARM Linux (armhf: ARMv7 with the hardware float ABI,
# the Raspberry Pi 2 and later on a 32-bit system) with Debian's
# g++-arm-linux-gnueabihf, whose defaults (ARMv7-A, Thumb-2, VFPv3-D16) are
# Debian's armhf port. Tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(BRINDLEX_CROSS_TRIPLE arm-linux-gnueabihf)
set(BRINDLEX_CROSS_EMULATOR qemu-arm)
set(BRINDLEX_CROSS_LOADER /lib/ld-linux-armhf.so.3)
set(BRINDLEX_DEBIAN_ARCH armhf)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-toolchain.cmake)
