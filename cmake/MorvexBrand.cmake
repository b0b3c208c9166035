# Branding of one protected module, the same for morvex_protect() targets and
# for the Morvex tools themselves.  The module's settings file, written by
# morvex_protect at generate time (one per configuration), sets:
#   MORVEX_FILE          the linked file
#   MORVEX_DAVOD         davod; MORVEX_BLKCHECK blkcheck (may be empty)
#   MORVEX_EMULATOR      runs the tools when they are built for another host
#   MORVEX_CHECK         block check function; MORVEX_SWITCHES davod's switches
#   MORVEX_USER_FILE     user data file, or empty
#   MORVEX_STRIP         strip command run on the linked file before branding
#   MORVEX_VERIFY_BUILD  blkcheck confirms each branding in the build (off for
#                        the tools, which are built before blkcheck)
#   MORVEX_LINK_BRANDS   the linker launcher brands the file as it links it
#
# Three steps use it:
#   cmake -DMORVEX_STEP=link -DMORVEX_SETTINGS=<folder> -P MorvexBrand.cmake
#         -- <link command...>
#       The linker launcher: links, strips when asked, brands and verifies.
#       The file passes its check before any POST_BUILD step of the project
#       runs it.
#   cmake -DMORVEX_STEP=final -DMORVEX_SETTINGS=<file> -P MorvexBrand.cmake
#       The last POST_BUILD step: when a step of the project changed the file
#       after the link (a strip, an objcopy), re-brands it from its own
#       record.  Where the generator has no linker launcher, brands it here.
#   include(MorvexBrand.cmake) and morvex_brand_installed(<file>), run by the
#       install script after every install rule: re-brands each installed
#       copy that the install changed (a run path rewrite, --strip).
# A file that fails to brand in the build is removed, so that the next build
# links it again and no unbranded file is mistaken for a protected one.

# Runs a tool in the folder DIR, through the emulator when there is one.
# The tools are given bare names there: davod takes names of up to 79
# characters, and a Windows tool reads a name that begins with '/' as a
# switch.
function(_morvex_run rc_var text_var dir)
  execute_process(COMMAND ${MORVEX_EMULATOR} ${ARGN} WORKING_DIRECTORY "${dir}"
                  OUTPUT_VARIABLE text ERROR_VARIABLE text RESULT_VARIABLE rc)
  string(STRIP "${text}" text)
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# blkcheck's verdict on FILE: rc 0 when it passes.
function(_morvex_verify rc_var text_var file)
  get_filename_component(dir "${file}" DIRECTORY)
  get_filename_component(name "${file}" NAME)
  _morvex_run(rc text "${dir}" "${MORVEX_BLKCHECK}" "${name}" "/c=${MORVEX_CHECK}")
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Runs davod on FILE: `davod <before...> <name> <ARGN...>`.  davod cannot
# write its own running file: it changes a copy, which must then pass its own
# check, and the copy replaces the file.  Returns davod's exit code (0 for a
# good run) and its output.
function(_morvex_davod rc_var text_var file before)
  get_filename_component(dir "${file}" DIRECTORY)
  get_filename_component(name "${file}" NAME)
  get_filename_component(davod_real "${MORVEX_DAVOD}" REALPATH)
  get_filename_component(file_real "${file}" REALPATH)
  set(self OFF)
  if(davod_real STREQUAL file_real)
    set(self ON)
    set(name "${name}.brand")
    file(COPY_FILE "${file}" "${dir}/${name}")
  endif()
  _morvex_run(rc text "${dir}" "${MORVEX_DAVOD}" ${before} "${name}" ${ARGN})
  if(self)
    # An unbranded or changed davod fails its own check and so ends a good
    # run with exit code 3, whatever the run did: the copy must then pass
    # its own check (the help, exit code 1, and no warning).
    if(rc MATCHES "^[03]$")
      _morvex_run(rc text "${dir}" "${dir}/${name}")
      if(rc STREQUAL "1" AND NOT text MATCHES "Warning")
        set(rc 0)
        file(RENAME "${dir}/${name}" "${file}")
      else()
        set(text "the branded copy fails its own check (exit code ${rc}):\n${text}")
        set(rc 1)
      endif()
    endif()
    file(REMOVE "${dir}/${name}")
  endif()
  set(${rc_var} "${rc}" PARENT_SCOPE)
  set(${text_var} "${text}" PARENT_SCOPE)
endfunction()

# Ends a step of the build with the message made of the other arguments:
# FILE is removed so that the next build links it again.
function(_morvex_fail file)
  set(text "")
  math(EXPR last "${ARGC} - 1")
  foreach(i RANGE 1 ${last})
    string(APPEND text "${ARGV${i}}")
  endforeach()
  file(REMOVE "${file}")
  message(FATAL_ERROR "${text}\n${file} was removed.")
endfunction()

# Blkcheck confirms a branding in the build and prints its verdict.
function(_morvex_confirm file what)
  if(NOT MORVEX_VERIFY_BUILD)
    return()
  endif()
  _morvex_verify(rc text "${file}")
  if(NOT rc STREQUAL "0")
    _morvex_fail("${file}" "blkcheck does not confirm the ${what} of ${file} "
                 "(exit code ${rc}):\n${text}")
  endif()
  # A protected file that never checks itself is no protection: blkcheck
  # reads from the file's mark whether anything in it calls morvex().
  if(text MATCHES "holds no check code")
    get_filename_component(name "${file}" NAME)
    _morvex_fail("${file}" "${name} is protected but never checks itself: nothing in it calls "
                 "morvex(). Add GUARD to its morvex_protect() call, or call morvex() in the "
                 "program (morvex(blk_self_path(argv[0]), 8000)).")
  endif()
  message(STATUS "${text}")
endfunction()

# Strips (when asked), brands and verifies a freshly linked FILE.
function(_morvex_brand file)
  if(MORVEX_STRIP)
    execute_process(COMMAND ${MORVEX_STRIP} "${file}" RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc STREQUAL "0")
      list(JOIN MORVEX_STRIP " " strip)
      _morvex_fail("${file}" "${strip} ${file} failed: ${err}")
    endif()
  endif()
  set(switches ${MORVEX_SWITCHES})
  get_filename_component(dir "${file}" DIRECTORY)
  get_filename_component(name "${file}" NAME)
  set(user_copy "${dir}/${name}.mvxud")
  if(MORVEX_USER_FILE)
    file(COPY_FILE "${MORVEX_USER_FILE}" "${user_copy}")
    list(APPEND switches "/uf=${name}.mvxud")
  endif()
  _morvex_davod(rc text "${file}" "" ${switches})
  file(REMOVE "${user_copy}")
  if(NOT rc STREQUAL "0")
    _morvex_fail("${file}" "davod could not brand ${file} (exit code ${rc}):\n${text}")
  endif()
  _morvex_confirm("${file}" "branding")
endfunction()

# The file named on a link command line (-o FILE, or /out:FILE for MSVC),
# made absolute; empty when there is none.
function(_morvex_link_output out_var)
  set(output "")
  set(next OFF)
  foreach(arg IN LISTS ARGN)
    if(next)
      set(output "${arg}")
      set(next OFF)
    elseif(arg STREQUAL "-o")
      set(next ON)
    elseif(arg MATCHES "^[-/][Oo][Uu][Tt]:(.+)$")
      set(output "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  if(output)
    get_filename_component(output "${output}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(${out_var} "${output}" PARENT_SCOPE)
endfunction()

# The linker launcher's step.
function(_morvex_link_step)
  set(command "")
  set(seen OFF)
  math(EXPR last "${CMAKE_ARGC} - 1")
  foreach(i RANGE ${last})
    if(seen)
      string(REPLACE ";" "\\;" arg "${CMAKE_ARGV${i}}")
      list(APPEND command "${arg}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
      set(seen ON)
    endif()
  endforeach()
  if(NOT command)
    message(FATAL_ERROR "MorvexBrand.cmake: no link command after --")
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE rc)
  if(NOT rc STREQUAL "0")
    message(FATAL_ERROR "the link failed (exit code ${rc})")
  endif()

  # A multi-configuration build has one settings file per configuration:
  # the one that names the linked file.  (A relink for the install writes
  # elsewhere: that file is branded, with the settings of its target.)
  _morvex_link_output(output ${command})
  if(EXISTS "${MORVEX_SETTINGS}/brand.cmake")
    include("${MORVEX_SETTINGS}/brand.cmake")
  else()
    get_filename_component(output_real "${output}" REALPATH)
    file(GLOB candidates "${MORVEX_SETTINGS}/brand-*.cmake")
    foreach(candidate IN LISTS candidates)
      include("${candidate}")
      get_filename_component(file_real "${MORVEX_FILE}" REALPATH)
      if(file_real STREQUAL output_real)
        break()
      endif()
      unset(MORVEX_FILE)
    endforeach()
    if(NOT DEFINED MORVEX_FILE)
      message(FATAL_ERROR "MorvexBrand.cmake: no settings in ${MORVEX_SETTINGS} name ${output}")
    endif()
  endif()
  if(NOT output)
    set(output "${MORVEX_FILE}")
  endif()
  _morvex_brand("${output}")
endfunction()

# The last POST_BUILD step.
function(_morvex_final_step)
  include("${MORVEX_SETTINGS}")
  if(NOT MORVEX_LINK_BRANDS)
    _morvex_brand("${MORVEX_FILE}")
    return()
  endif()
  _morvex_verify(rc text "${MORVEX_FILE}")
  if(rc STREQUAL "0")
    return()
  endif()
  # A step after the link changed the file.
  _morvex_davod(rc text "${MORVEX_FILE}" "--rebrand;/c=${MORVEX_CHECK}")
  if(NOT rc STREQUAL "0")
    _morvex_fail("${MORVEX_FILE}"
                 "${MORVEX_FILE} was changed after its link and davod could not re-brand it "
                 "(exit code ${rc}):\n${text}")
  endif()
  _morvex_confirm("${MORVEX_FILE}" "re-branding")
endfunction()

# Run by the install script once every install rule (and --strip) has run:
# each installed copy of the module named in SETTINGS that no longer passes
# its check is re-branded from its own record.  A copy that cannot be
# re-branded fails the install; it is left as the install wrote it.
function(morvex_brand_installed settings)
  include("${settings}")
  if(NOT MORVEX_BLKCHECK)
    return()  # a build without blkcheck
  endif()
  get_filename_component(wanted "${MORVEX_FILE}" NAME)
  foreach(entry IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    get_filename_component(name "${entry}" NAME)
    if(NOT name STREQUAL wanted)
      continue()
    endif()
    set(path "$ENV{DESTDIR}${entry}")
    if(IS_SYMLINK "${path}" OR NOT EXISTS "${path}")
      continue()
    endif()
    _morvex_verify(rc text "${path}")
    if(rc STREQUAL "0")
      continue()
    endif()
    _morvex_davod(rc text "${path}" "--rebrand;/c=${MORVEX_CHECK}")
    if(rc STREQUAL "0")
      _morvex_verify(rc text "${path}")
      if(rc STREQUAL "0")
        message(STATUS "Re-branded: ${path}")
        continue()
      endif()
    endif()
    # A strip that rebuilds the whole file (the PE strip of MinGW) moves the
    # record away from the offset it holds, and nothing can find it again:
    # install the branded file as it was built, unstripped.
    if(CMAKE_INSTALL_DO_STRIP AND EXISTS "${MORVEX_FILE}")
      _morvex_verify(built_rc built_text "${MORVEX_FILE}")
      if(built_rc STREQUAL "0")
        file(COPY_FILE "${MORVEX_FILE}" "${path}")
        _morvex_verify(rc text "${path}")
        if(rc STREQUAL "0")
          message(STATUS "Keeping the branded ${path} unstripped: the strip moved its check record")
          continue()
        endif()
      endif()
    endif()
    message(FATAL_ERROR "${path} was changed by the install and could not be re-branded "
                        "(exit code ${rc}):\n${text}")
  endforeach()
endfunction()

if(DEFINED MORVEX_STEP)
  cmake_minimum_required(VERSION 3.25)
  if(NOT DEFINED MORVEX_SETTINGS)
    message(FATAL_ERROR "MorvexBrand.cmake: -DMORVEX_SETTINGS= is missing")
  endif()
  if(MORVEX_STEP STREQUAL "link")
    _morvex_link_step()
  elseif(MORVEX_STEP STREQUAL "final")
    _morvex_final_step()
  else()
    message(FATAL_ERROR "MorvexBrand.cmake: unknown step '${MORVEX_STEP}'")
  endif()
endif()
