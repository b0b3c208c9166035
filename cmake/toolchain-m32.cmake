# 32-bit x86 on an x86-64 Linux machine: the native compilers with -m32.  The
# programs run directly.
#
# Debian's gcc-N-multilib packages carry the 32-bit libraries; its
# gcc-multilib package adds only the link /usr/include/asm, and excludes
# every cross compiler.  So that the 32-bit build can share a machine with
# the cross builds, the link is made here in the build folder instead, and
# searched after the system's own folders (an existing /usr/include/asm wins).
set(CMAKE_C_FLAGS_INIT "-m32")
set(CMAKE_CXX_FLAGS_INIT "-m32")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-m32")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-m32")

execute_process(COMMAND gcc -dumpmachine OUTPUT_VARIABLE _morvex_m32_machine
                OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(_morvex_m32_machine AND EXISTS /usr/include/${_morvex_m32_machine}/asm)
  set(_morvex_m32_include ${CMAKE_BINARY_DIR}/m32-include)
  if(NOT EXISTS ${_morvex_m32_include}/asm)
    file(MAKE_DIRECTORY ${_morvex_m32_include})
    file(CREATE_LINK /usr/include/${_morvex_m32_machine}/asm ${_morvex_m32_include}/asm SYMBOLIC)
  endif()
  string(APPEND CMAKE_C_FLAGS_INIT " -idirafter ${_morvex_m32_include}")
  string(APPEND CMAKE_CXX_FLAGS_INIT " -idirafter ${_morvex_m32_include}")
endif()
