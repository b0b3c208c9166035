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
endif()

# Files of any size open on every host.  Where off_t is 32 bits by default
# (32-bit glibc), opening a file of 2 GiB or more would otherwise fail before
# its length could be measured and refused.
add_compile_definitions(_FILE_OFFSET_BITS=64)
