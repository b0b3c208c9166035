# 64-bit Arm Linux: Debian's cross compilers (gcc-aarch64-linux-gnu,
# g++-aarch64-linux-gnu); programs run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(morvex_cross_triplet aarch64-linux-gnu)
# qemu's "max" CPU has the CRC32 instructions, so the tests must find and run
# the library's CRC32 path (MORVEX_TEST_CPU_PATHS, see tests/CMakeLists.txt).
set(morvex_cross_qemu qemu-aarch64 -cpu max)
set(MORVEX_TEST_CPU_PATHS arm_crc32)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCrossLinux.cmake)
