# morvex_protect(<target> [SIGNATURE <text>] [CHECK crc32|chksum8|chksum32]
#                [USER_SIZE <n>] [USER_STRING <text> | USER_FILE <path>] [STRIP]
#                [GUARD [WARN]])
#
# Makes an executable, shared library or module target check its own file:
#  - hdrgen writes the target's signature array header into the build tree;
#  - a generated C source that includes morvex.h and then that header joins
#    the target's sources (so no source of yours includes it), marks the
#    module as protected with CHECK (MORVEX_CHECK_FUNCTION, so that
#    davod --rebrand finds the function after a strip), and the target links
#    Morvex::morvex;
#  - after every link, davod brands the file with the matching /c=, /s= and
#    user data, and blkcheck verifies the result.  A failed branding fails
#    the build and removes the file, so that no unbranded file is left behind.
#
# Without GUARD the program itself calls morvex(blk_self_path(argv[0]), 8000)
# (a library: morvex(blk_module_path(&some_function_of_its_own), 8000)) and
# decides what a nonzero status means.  With GUARD the target also links the
# start-up guard (Morvex::guard), which checks the file when it is loaded,
# before main or before the library's own constructors run; on a failed check
# it prints "PATH: self-check failed: <status text>" on standard error and
# ends the process with exit code 3.  GUARD WARN links Morvex::guard_warn
# instead, which prints the line and lets the program run on.
#
# Every protected module has its own signature array, function and user
# data: morvex.h keeps the library's names inside each module, and the
# library is position-independent, so programs and the shared libraries they
# load are protected side by side.
#
# Options (defaults as the tools' own):
#   SIGNATURE    8 to 40 printable characters, found nowhere else in the
#                program (default: the tools' default signature).
#   CHECK        block check function (default chksum32).
#   USER_SIZE    bytes of user area (0 to 31000); defaults to the size that
#                USER_STRING or USER_FILE needs, else 0.
#   USER_STRING  text stored in the user area (at most 74 characters, not
#                beginning with uf=, c= or s=, which davod reads as switches).
#   USER_FILE    file whose contents are stored in the user area (relative
#                to the current source folder); a change of the file
#                rebuilds the target.
#   STRIP        strip the linked file before branding it.
#   GUARD        check the file at load time, with no call in the sources.
#   WARN         with GUARD: report a failed check and run on.
#
# The brand covers every byte of the file, so branding must be the last step
# that changes it.  The branding step is added when this folder's
# CMakeLists.txt has been read to its end, so it runs after every POST_BUILD
# command added to the target in this folder, before or after this call: a
# strip or objcopy step of your own still comes first.  Use STRIP instead of
# `cmake --install --strip`, which strips the installed copy after branding
# and breaks it.  Signatures embedded in the executable (Authenticode, Apple
# codesign) change the file too and cannot follow branding: sign detached or
# sign the package.  Call morvex_protect in the folder that defines the
# target, once per target.
#
# In a cross build that builds the tools itself, they run through
# CMAKE_CROSSCOMPILING_EMULATOR.
include_guard(GLOBAL)

set_property(GLOBAL PROPERTY MORVEX_PROTECT_DIR "${CMAKE_CURRENT_LIST_DIR}")

function(morvex_protect target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STRIP;GUARD;WARN"
                        "SIGNATURE;CHECK;USER_SIZE;USER_STRING;USER_FILE" "")
  set(where "morvex_protect(${target})")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${where}: unknown arguments: ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${target})
    message(FATAL_ERROR "${where}: no such target")
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(imported ${target} IMPORTED)
  get_target_property(aliased ${target} ALIASED_TARGET)
  if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$" OR imported OR aliased)
    message(FATAL_ERROR "${where}: only an executable, shared library or module built by "
                        "this project can be protected")
  endif()
  if(arg_WARN AND NOT arg_GUARD)
    message(FATAL_ERROR "${where}: WARN goes with GUARD")
  endif()
  if(arg_GUARD)
    set(guard_target Morvex::guard)
    if(arg_WARN)
      set(guard_target Morvex::guard_warn)
    endif()
    if(NOT TARGET ${guard_target})
      message(FATAL_ERROR "${where}: GUARD needs ${guard_target}, which this Morvex lacks "
                          "(it is built with GCC or Clang)")
    endif()
  endif()
  get_target_property(target_dir ${target} SOURCE_DIR)
  if(NOT target_dir STREQUAL CMAKE_CURRENT_SOURCE_DIR)
    message(FATAL_ERROR "${where}: call it in the folder that defines the target (${target_dir})")
  endif()
  get_target_property(done ${target} MORVEX_PROTECTED)
  if(done)
    message(FATAL_ERROR "${where}: the target is protected already")
  endif()
  foreach(tool hdrgen davod blkcheck)
    if(NOT TARGET Morvex::${tool})
      message(FATAL_ERROR "${where}: Morvex::${tool} is missing: "
                          "find_package(Morvex) or add_subdirectory() the Morvex sources first")
    endif()
  endforeach()

  # Block check function.
  if(NOT DEFINED arg_CHECK)
    set(arg_CHECK chksum32)
  endif()
  if(NOT arg_CHECK MATCHES "^(crc32|chksum8|chksum32)$")
    message(FATAL_ERROR "${where}: CHECK must be crc32, chksum8 or chksum32, not '${arg_CHECK}'")
  endif()

  # Signature: what hdrgen takes as typed and davod searches for as given.
  if(DEFINED arg_SIGNATURE)
    string(LENGTH "${arg_SIGNATURE}" len)
    if(len LESS 8 OR len GREATER 40 OR NOT arg_SIGNATURE MATCHES "^[ -~]+$"
       OR arg_SIGNATURE MATCHES "^[ /\"]" OR arg_SIGNATURE MATCHES "[ \"]$")
      message(FATAL_ERROR "${where}: SIGNATURE must hold 8 to 40 printable characters, "
                          "neither begin with a blank, '/' or '\"' nor end with a blank or '\"'")
    endif()
  endif()

  # User data and the size of the user area.
  if(DEFINED arg_USER_STRING AND DEFINED arg_USER_FILE)
    message(FATAL_ERROR "${where}: give USER_STRING or USER_FILE, not both")
  endif()
  set(need 0)
  if(DEFINED arg_USER_STRING)
    string(LENGTH "${arg_USER_STRING}" len)
    if(len EQUAL 0 OR len GREATER 74)
      message(FATAL_ERROR "${where}: USER_STRING must hold 1 to 74 characters")
    endif()
    # davod reads on in its switch's value, and these would act as switches.
    if(arg_USER_STRING MATCHES "^([uU][fF]|[cC]|[sS])=")
      message(FATAL_ERROR "${where}: USER_STRING must not begin with uf=, c= or s=")
    endif()
    math(EXPR need "${len} + 1")
  endif()
  if(DEFINED arg_USER_FILE)
    get_filename_component(arg_USER_FILE "${arg_USER_FILE}" ABSOLUTE)
    if(NOT EXISTS "${arg_USER_FILE}" OR IS_DIRECTORY "${arg_USER_FILE}")
      message(FATAL_ERROR "${where}: USER_FILE ${arg_USER_FILE} does not exist")
    endif()
    file(SIZE "${arg_USER_FILE}" len)
    if(len GREATER 30999)
      message(FATAL_ERROR "${where}: USER_FILE holds ${len} bytes; at most 30999 fit")
    endif()
    math(EXPR need "${len} + 1")
    # A changed user file reconfigures (the default size follows it) and
    # regenerates the header, which relinks and rebrands the target.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${arg_USER_FILE}")
  endif()
  if(NOT DEFINED arg_USER_SIZE)
    set(arg_USER_SIZE ${need})
  endif()
  if(NOT arg_USER_SIZE MATCHES "^[0-9]+$" OR arg_USER_SIZE GREATER 31000)
    message(FATAL_ERROR "${where}: USER_SIZE must be a number from 0 to 31000")
  endif()
  if(arg_USER_SIZE LESS need)
    message(FATAL_ERROR "${where}: the user data needs a USER_SIZE of at least ${need}")
  endif()

  # The header and the source that carries it.
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/morvex_protect/${target}")
  file(MAKE_DIRECTORY "${dir}")
  set(header "${dir}/morvex_sig.h")
  get_property(languages GLOBAL PROPERTY ENABLED_LANGUAGES)
  if("C" IN_LIST languages)
    set(source "${dir}/morvex_sig.c")
  else()
    set(source "${dir}/morvex_sig.cpp")
  endif()
  file(CONFIGURE OUTPUT "${source}" CONTENT
       "/* Generated by morvex_protect: the signature array of ${target}. */\n#include \"morvex.h\"\n#include \"morvex_sig.h\"\nMORVEX_CHECK_FUNCTION(${arg_CHECK});\n")

  get_property(script_dir GLOBAL PROPERTY MORVEX_PROTECT_DIR)
  # Tools built by this very build run through its emulator.
  set(emulator "")
  get_target_property(hdrgen_real Morvex::hdrgen ALIASED_TARGET)
  if(hdrgen_real AND CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    string(REPLACE ";" "|" emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  set(header_args "-DHDRGEN=$<TARGET_FILE:Morvex::hdrgen>" "-DDIR=${dir}" "-DEMULATOR=${emulator}"
                  "-DCHECK=${arg_CHECK}" "-DUSER_SIZE=${arg_USER_SIZE}")
  if(DEFINED arg_SIGNATURE)
    list(APPEND header_args "-DSIGNATURE=${arg_SIGNATURE}")
  endif()
  set(depends "$<TARGET_FILE:Morvex::hdrgen>" "${script_dir}/MorvexHeader.cmake")
  if(DEFINED arg_USER_FILE)
    list(APPEND depends "${arg_USER_FILE}")
  endif()
  add_custom_command(OUTPUT "${header}"
    COMMAND "${CMAKE_COMMAND}" ${header_args} -P "${script_dir}/MorvexHeader.cmake"
    DEPENDS ${depends}
    COMMENT "Generating the signature array of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}" "${header}")
  # The property, not target_link_libraries(), so that either signature of
  # that command stays open to the caller.
  if(arg_GUARD)
    # An object, linked whole: nothing in the target refers to the guard.
    set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES ${guard_target})
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_LIBRARIES Morvex::morvex)

  # Within the Morvex project the tools are built first.
  foreach(tool hdrgen davod blkcheck)
    get_target_property(real Morvex::${tool} ALIASED_TARGET)
    if(real)
      add_dependencies(${target} ${real})
    endif()
  endforeach()

  set(brand_args "-DDAVOD=$<TARGET_FILE:Morvex::davod>"
                 "-DBLKCHECK=$<TARGET_FILE:Morvex::blkcheck>"
                 "-DFILE=$<TARGET_FILE:${target}>" "-DCHECK=${arg_CHECK}"
                 "-DEMULATOR=${emulator}")
  if(DEFINED arg_SIGNATURE)
    list(APPEND brand_args "-DSIGNATURE=${arg_SIGNATURE}")
  endif()
  if(DEFINED arg_USER_STRING)
    list(APPEND brand_args "-DUSER_STRING=${arg_USER_STRING}")
  endif()
  if(DEFINED arg_USER_FILE)
    list(APPEND brand_args "-DUSER_FILE=${arg_USER_FILE}")
  endif()
  if(arg_STRIP)
    if(NOT CMAKE_STRIP)
      message(FATAL_ERROR "${where}: STRIP given, but no strip tool was found (CMAKE_STRIP)")
    endif()
    list(APPEND brand_args "-DSTRIP=${CMAKE_STRIP}")
  endif()
  set_target_properties(${target} PROPERTIES MORVEX_PROTECTED ON
                                             MORVEX_BRAND_ARGS "${brand_args}"
                                             MORVEX_CHECK "${arg_CHECK}")
  cmake_language(EVAL CODE "cmake_language(DEFER CALL _morvex_add_brand_step [[${target}]])")
endfunction()

# The branding step, added last among the target's POST_BUILD commands.
function(_morvex_add_brand_step target)
  get_property(script_dir GLOBAL PROPERTY MORVEX_PROTECT_DIR)
  get_target_property(brand_args ${target} MORVEX_BRAND_ARGS)
  get_target_property(check ${target} MORVEX_CHECK)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" ${brand_args} -P "${script_dir}/MorvexBrand.cmake"
    COMMENT "Branding ${target} (${check})"
    VERBATIM)
endfunction()
