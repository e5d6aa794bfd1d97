# SPDX-License-Identifier: MIT
# Cross build for 64-bit ARM Linux (arm64: the Raspberry Pi 3, 4 and 5) with
# Debian's g++-aarch64-linux-gnu. Tests run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(BRINDLEX_CROSS_TRIPLE aarch64-linux-gnu)
set(BRINDLEX_CROSS_EMULATOR qemu-aarch64)
set(BRINDLEX_CROSS_LOADER /lib/ld-linux-aarch64.so.1)
set(BRINDLEX_DEBIAN_ARCH arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux-toolchain.cmake)
