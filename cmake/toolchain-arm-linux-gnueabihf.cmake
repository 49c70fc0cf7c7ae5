# 32-bit ARM (armeabi-v7a phones; Debian's armhf is ARMv7 with hardware float):
# cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(GE_CROSS_TRIPLET arm-linux-gnueabihf)
set(GE_CROSS_DEBIAN_ARCH armhf)
set(GE_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/CrossDebian.cmake)
