# 64-bit ARM (arm64-v8a phones): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GE_CROSS_TRIPLET aarch64-linux-gnu)
set(GE_CROSS_DEBIAN_ARCH arm64)
set(GE_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/CrossDebian.cmake)
