# Warnings for every target of the project, and the sanitizer build.

function(morvex_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${MORVEX_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                             $<$<BOOL:${MORVEX_WERROR}>:-Werror>)
  endif()
endfunction()

if(MORVEX_SANITIZE)
  # Added to the global flags so that programs compiled at test time with the
  # configured compiler and flags link the same runtime.
  set(san "-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
  string(APPEND CMAKE_C_FLAGS " ${san}")
  string(APPEND CMAKE_CXX_FLAGS " ${san}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")
  if(CMAKE_C_COMPILER_ID STREQUAL "Clang")
    # clang's C programs that link the C++ library need the C++ part of the
    # runtime.  Not in the global linker flags: CMake's own C checks (such as
    # find_package(Threads)) link C alone, and would fail with it.
    add_link_options(-fsanitize-link-c++-runtime)
  endif()
endif()

if(MORVEX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MORVEX_FUZZ needs clang: configure with CC=clang CXX=clang++")
  endif()
  # Every object gets the fuzzer's coverage and both sanitizers; the fuzz
  # programs add the fuzzer's own main when they link.
  set(fuzz "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer")
  string(APPEND CMAKE_C_FLAGS " ${fuzz}")
  string(APPEND CMAKE_CXX_FLAGS " ${fuzz}")
  # C programs that link the C++ library need the C++ part of the runtime;
  # not in the global linker flags, which CMake's own C-only checks use too.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=address,undefined")
  add_link_options(-fsanitize-link-c++-runtime)
endif()

# Files of any size open on every host.  Where off_t is 32 bits by default
# (32-bit glibc), opening a file of 2 GiB or more would otherwise fail before
# its length could be measured and refused.
add_compile_definitions(_FILE_OFFSET_BITS=64)
