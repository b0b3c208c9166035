# 32-bit x86 on an x86-64 Linux machine: the native compilers with -m32
# (Debian: gcc-multilib, g++-multilib).  The programs run directly.
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")
