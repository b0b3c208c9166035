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
#  - the link brands the file: a linker launcher runs the link, then davod
#    with the matching /c=, /s= and user data, and blkcheck verifies the
#    result.  A failed branding fails the build and removes the file, so
#    that no unbranded file is left behind.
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
#   STRIP        strip the linked file before branding it (as Debian's
#                dh_strip does: also without .comment and .note).
#   GUARD        check the file at load time, with no call in the sources.
#   WARN         with GUARD: report a failed check and run on.
#
# The brand covers every byte of the file, and the last change to the file
# is always a branding:
#  - the file is branded as it is linked (Makefile and Ninja generators), so
#    it passes its check before any POST_BUILD step of the project runs it
#    (a <LANG>_LINKER_LAUNCHER of your own still runs the link);
#  - the last POST_BUILD step (added when this folder's CMakeLists.txt has
#    been read to its end, so after every POST_BUILD command of the target
#    in this folder) re-brands a file that a step of the project changed
#    after the link, a strip or objcopy of your own; with other generators
#    it brands the file;
#  - `cmake --install` (with --strip, DESTDIR or --prefix, and CPack's
#    staging) re-brands, once every install rule has run, each installed
#    copy of a protected target that the install changed (a run path
#    rewrite, a strip); a copy that cannot be re-branded fails the install.
#    Installed copies are found by the target's file name in the install's
#    manifest (install(TARGETS), install(FILES) or install(PROGRAMS)).
# Signatures embedded in the executable (Authenticode, Apple codesign)
# change the file too and cannot follow branding: sign detached or sign the
# package.  Call morvex_protect in the folder that defines the target, once
# per target.
#
# In a cross build that builds the tools itself, they run through
# CMAKE_CROSSCOMPILING_EMULATOR.
include_guard(GLOBAL)

set_property(GLOBAL PROPERTY MORVEX_PROTECT_DIR "${CMAKE_CURRENT_LIST_DIR}")
# The limits of the signature array, generated from the format's header: in
# the source tree the build has set the file already, in the installed
# package it lies beside this one.
get_property(_morvex_limits_set GLOBAL PROPERTY MORVEX_FORMAT_LIMITS_FILE SET)
if(NOT _morvex_limits_set)
  set_property(GLOBAL PROPERTY MORVEX_FORMAT_LIMITS_FILE
               "${CMAKE_CURRENT_LIST_DIR}/MorvexFormatLimits.cmake")
endif()
unset(_morvex_limits_set)

function(morvex_protect target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "STRIP;GUARD;WARN"
                        "SIGNATURE;CHECK;USER_SIZE;USER_STRING;USER_FILE" "")
  set(where "morvex_protect(${target})")
  get_property(limits_file GLOBAL PROPERTY MORVEX_FORMAT_LIMITS_FILE)
  include("${limits_file}")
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
    if(len LESS MORVEX_MIN_SIGNATURE_LENGTH OR len GREATER MORVEX_MAX_SIGNATURE_LENGTH
       OR NOT arg_SIGNATURE MATCHES "^[ -~]+$"
       OR arg_SIGNATURE MATCHES "^[ /\"]" OR arg_SIGNATURE MATCHES "[ \"]$")
      message(FATAL_ERROR "${where}: SIGNATURE must hold ${MORVEX_MIN_SIGNATURE_LENGTH} to "
                          "${MORVEX_MAX_SIGNATURE_LENGTH} printable characters, "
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
    # The data is stored with its terminating zero.
    math(EXPR most "${MORVEX_MAX_USER_SIZE} - 1")
    if(len GREATER most)
      message(FATAL_ERROR "${where}: USER_FILE holds ${len} bytes; at most ${most} fit")
    endif()
    math(EXPR need "${len} + 1")
    # A changed user file reconfigures (the default size follows it) and
    # regenerates the header, which relinks and rebrands the target.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${arg_USER_FILE}")
  endif()
  if(NOT DEFINED arg_USER_SIZE)
    set(arg_USER_SIZE ${need})
  endif()
  if(NOT arg_USER_SIZE MATCHES "^[0-9]+$" OR arg_USER_SIZE GREATER MORVEX_MAX_USER_SIZE)
    message(FATAL_ERROR "${where}: USER_SIZE must be a number from 0 to ${MORVEX_MAX_USER_SIZE}")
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
    _morvex_literal(signature "${arg_SIGNATURE}")
    list(APPEND header_args "-DSIGNATURE=${signature}")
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

  set(switches "/c=${arg_CHECK}")
  if(DEFINED arg_SIGNATURE)
    list(APPEND switches "/s=${arg_SIGNATURE}")
  endif()
  if(DEFINED arg_USER_STRING)
    list(APPEND switches "/us=${arg_USER_STRING}")
  endif()
  set(user_file "")
  if(DEFINED arg_USER_FILE)
    set(user_file "${arg_USER_FILE}")
  endif()
  set(strip "")
  if(arg_STRIP)
    _morvex_strip_command(strip "${where}: STRIP given")
  endif()
  set_target_properties(${target} PROPERTIES MORVEX_PROTECTED ON)
  _morvex_brand_module(${target} Morvex::davod Morvex::blkcheck "${switches}"
                       USER_FILE "${user_file}" STRIP "${strip}" VERIFY FINAL_STEP)
endfunction()

# The strip command that runs before branding: as Debian's dh_strip strips
# a program, without its .comment and .note sections.
function(_morvex_strip_command out_var why)
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "${why}, but no strip program was found (CMAKE_STRIP)")
  endif()
  set(strip "${CMAKE_STRIP}")
  if(NOT APPLE)
    list(APPEND strip --remove-section=.comment --remove-section=.note)
  endif()
  set(${out_var} "${strip}" PARENT_SCOPE)
endfunction()

# A text that comes out of generator expression evaluation unchanged: "$<"
# is kept from being read as the start of one.
function(_morvex_literal out_var text)
  string(REPLACE "$<" "$<1:$><" text "${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# A text that reads back unchanged from a file written by file(GENERATE): in
# a bracket argument that neither the text nor its last character followed
# by the closing bracket can end early.
function(_morvex_quote out_var text)
  set(equals "")
  while("${text}]" MATCHES "]${equals}]")
    string(APPEND equals "=")
  endwhile()
  _morvex_literal(text "${text}")
  set(${out_var} "[${equals}[${text}]${equals}]" PARENT_SCOPE)
endfunction()

# Brands TARGET as it is linked, with DAVOD (a target name) and the davod
# SWITCHES (/c= among them names the block check function):
#   USER_FILE   user data file
#   STRIP       strip command run first
#   VERIFY      BLKCHECK (a target name) confirms every branding in the build;
#               without it davod's own verification does (the tools, built
#               before blkcheck)
#   FINAL_STEP  the last POST_BUILD step re-brands a file that a step of the
#               project changed after the link
# Each installed copy of the file is re-branded after the install when the
# install changed it (see MorvexBrand.cmake for the steps).
function(_morvex_brand_module target davod blkcheck switches)
  cmake_parse_arguments(PARSE_ARGV 4 arg "VERIFY;FINAL_STEP" "USER_FILE" "STRIP")
  set(check chksum32)
  foreach(switch IN LISTS switches)
    if(switch MATCHES "^/c=(.*)$")
      set(check "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  # Tools built by this very build run through its emulator.
  set(emulator "")
  get_target_property(imported ${davod} IMPORTED)
  if(NOT imported AND CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  # (blkcheck may be defined after this call, or not at all.)
  set(blkcheck_file "$<$<TARGET_EXISTS:${blkcheck}>:$<TARGET_FILE:${blkcheck}>>")
  # The launcher brands where the generator runs one (Makefiles, Ninja).
  set(link_brands OFF)
  if(CMAKE_GENERATOR MATCHES "Makefiles|Ninja")
    set(link_brands ON)
  endif()
  if(arg_VERIFY)
    set(verify ON)
  else()
    set(verify OFF)
  endif()

  # The paths of the files, which file(GENERATE) fills in; then the texts.
  string(CONCAT content "# Generated by morvex_protect: how ${target} is branded.\n"
                        "set(MORVEX_FILE [==[$<TARGET_FILE:${target}>]==])\n"
                        "set(MORVEX_DAVOD [==[$<TARGET_FILE:${davod}>]==])\n"
                        "set(MORVEX_BLKCHECK [==[${blkcheck_file}]==])\n")
  foreach(setting "MORVEX_CHECK;${check}" "MORVEX_USER_FILE;${arg_USER_FILE}"
                  "MORVEX_VERIFY_BUILD;${verify}" "MORVEX_LINK_BRANDS;${link_brands}")
    list(GET setting 0 name)
    list(GET setting 1 value)
    _morvex_quote(value "${value}")
    string(APPEND content "set(${name} ${value})\n")
  endforeach()
  foreach(name EMULATOR SWITCHES STRIP)
    if(name STREQUAL "EMULATOR")
      set(values ${emulator})
    elseif(name STREQUAL "SWITCHES")
      set(values ${switches})
    else()
      set(values ${arg_STRIP})
    endif()
    string(APPEND content "set(MORVEX_${name}")
    foreach(value IN LISTS values)
      _morvex_quote(value "${value}")
      string(APPEND content " ${value}")
    endforeach()
    string(APPEND content ")\n")
  endforeach()

  # One settings file, or one per configuration.
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/morvex_protect/${target}")
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(settings "${dir}/brand-$<CONFIG>.cmake")
  else()
    set(settings "${dir}/brand.cmake")
  endif()
  file(GENERATE OUTPUT "${settings}" CONTENT "${content}")
  # A change of the settings (user data, switches) links and brands anew.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${settings}")
  if(arg_USER_FILE)
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${arg_USER_FILE}")
  endif()
  set_target_properties(${target} PROPERTIES MORVEX_BRAND_SETTINGS "${settings}"
                                             MORVEX_BRAND_DIR "${dir}"
                                             MORVEX_CHECK "${check}")
  set(final_step OFF)
  if(arg_FINAL_STEP OR NOT link_brands)
    set(final_step ON)
  endif()
  cmake_language(EVAL CODE
    "cmake_language(DEFER CALL _morvex_add_brand_steps [[${target}]] ${link_brands} ${final_step})")

  # The install's re-branding, added once, after every install rule of the
  # project.
  set_property(GLOBAL APPEND PROPERTY MORVEX_INSTALL_SETTINGS "${settings}")
  get_property(hooked GLOBAL PROPERTY MORVEX_INSTALL_HOOKED)
  if(NOT hooked)
    set_property(GLOBAL PROPERTY MORVEX_INSTALL_HOOKED ON)
    cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _morvex_add_install_step)
  endif()
endfunction()

# Added when the target's folder has been read to its end, so that the
# launcher goes ahead of any linker launcher of the project's own, and the
# branding step comes last among the target's POST_BUILD commands.
function(_morvex_add_brand_steps target link_brands final_step)
  get_property(script_dir GLOBAL PROPERTY MORVEX_PROTECT_DIR)
  get_target_property(settings ${target} MORVEX_BRAND_SETTINGS)
  get_target_property(dir ${target} MORVEX_BRAND_DIR)
  get_target_property(check ${target} MORVEX_CHECK)
  if(link_brands)
    foreach(lang C CXX OBJC OBJCXX Fortran CUDA HIP)
      get_target_property(launcher ${target} ${lang}_LINKER_LAUNCHER)
      if(NOT launcher)
        set(launcher "")
      endif()
      set_property(TARGET ${target} PROPERTY ${lang}_LINKER_LAUNCHER
        "${CMAKE_COMMAND}" -DMORVEX_STEP=link "-DMORVEX_SETTINGS=${dir}"
        -P "${script_dir}/MorvexBrand.cmake" -- ${launcher})
    endforeach()
  endif()
  if(final_step)
    if(link_brands)
      set(comment "Checking the branding of ${target} (${check})")
    else()
      set(comment "Branding ${target} (${check})")
    endif()
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" -DMORVEX_STEP=final "-DMORVEX_SETTINGS=${settings}"
              -P "${script_dir}/MorvexBrand.cmake"
      COMMENT "${comment}"
      VERBATIM)
  endif()
  # The install's re-branding also at the end of the target's own folder:
  # where policy CMP0082 is not NEW (an older cmake_minimum_required, or
  # none), the install rules of subfolders run after those of the top
  # folder, and so after its re-branding.
  if(NOT CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
    install(CODE "include([[${script_dir}/MorvexBrand.cmake]])
                  morvex_brand_installed([[${settings}]])" ALL_COMPONENTS)
  endif()
endfunction()

# Re-brands the installed copies once every install rule of the project has
# run (`cmake --install`, with --strip, DESTDIR, --prefix, CPack).  A copy
# that passes its check is left alone, so running this twice costs a check.
function(_morvex_add_install_step)
  get_property(script_dir GLOBAL PROPERTY MORVEX_PROTECT_DIR)
  get_property(all_settings GLOBAL PROPERTY MORVEX_INSTALL_SETTINGS)
  set(code "include([[${script_dir}/MorvexBrand.cmake]])\n")
  foreach(settings IN LISTS all_settings)
    string(APPEND code "morvex_brand_installed([[${settings}]])\n")
  endforeach()
  install(CODE "${code}" ALL_COMPONENTS)
endfunction()
