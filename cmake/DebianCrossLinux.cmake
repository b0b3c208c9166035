# A Linux host that Debian's cross compilers build for and qemu-user runs,
# its libraries under /usr/<triplet>.  Included by the host's toolchain file
# once it has set CMAKE_SYSTEM_PROCESSOR, morvex_cross_triplet (such as
# s390x-linux-gnu) and morvex_cross_qemu (the qemu-user program and its
# arguments).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${morvex_cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${morvex_cross_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${morvex_cross_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${morvex_cross_qemu} -L /usr/${morvex_cross_triplet})
