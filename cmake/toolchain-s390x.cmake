# Big-endian 64-bit s390x Linux: Debian's cross compilers
# (gcc-s390x-linux-gnu, g++-s390x-linux-gnu); programs run under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(morvex_cross_triplet s390x-linux-gnu)
set(morvex_cross_qemu qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCrossLinux.cmake)
