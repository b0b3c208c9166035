# Brands one linked file; run by the POST_BUILD step of morvex_protect.
#   cmake -DDAVOD=<davod> -DBLKCHECK=<blkcheck> -DFILE=<file> -DCHECK=<function>
#         [-DSIGNATURE=<text>] [-DUSER_STRING=<text>] [-DUSER_FILE=<path>]
#         [-DSTRIP=<strip>] [-DEMULATOR=<emulator|arg|...>] -P MorvexBrand.cmake
# Strips first when asked, brands with davod, verifies with blkcheck.  On any
# failure the file is removed, so that the next build links it again and no
# unbranded file is mistaken for a protected one.
cmake_minimum_required(VERSION 3.25)

foreach(var DAVOD BLKCHECK FILE CHECK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MorvexBrand.cmake: -D${var}= is missing")
  endif()
endforeach()

string(REPLACE "|" ";" emulator "${EMULATOR}")
get_filename_component(dir "${FILE}" DIRECTORY)
get_filename_component(name "${FILE}" NAME)
set(user_copy "")

function(fail text)
  file(REMOVE "${FILE}")
  if(user_copy)
    file(REMOVE "${dir}/${user_copy}")
  endif()
  message(FATAL_ERROR "${text}\n${FILE} was removed.")
endfunction()

if(DEFINED STRIP AND NOT STRIP STREQUAL "")
  execute_process(COMMAND "${STRIP}" "${FILE}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc STREQUAL "0")
    fail("${STRIP} ${FILE} failed: ${err}")
  endif()
endif()

# davod is run in the file's folder with short names: it takes names of up
# to 79 characters.
set(args "${name}" "/c=${CHECK}")
if(DEFINED SIGNATURE)
  list(APPEND args "/s=${SIGNATURE}")
endif()
if(DEFINED USER_STRING)
  list(APPEND args "/us=${USER_STRING}")
endif()
if(DEFINED USER_FILE)
  set(user_copy "${name}.mvxud")
  file(COPY_FILE "${USER_FILE}" "${dir}/${user_copy}")
  list(APPEND args "/uf=${user_copy}")
endif()

execute_process(COMMAND ${emulator} "${DAVOD}" ${args}
                WORKING_DIRECTORY "${dir}"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(user_copy)
  file(REMOVE "${dir}/${user_copy}")
  set(user_copy "")
endif()
if(NOT rc STREQUAL "0")
  fail("davod could not brand ${FILE} (exit code ${rc}):\n${out}")
endif()

# blkcheck too takes the bare name in the file's folder, which a program
# for another host (under its emulator) reads the same way.
execute_process(COMMAND ${emulator} "${BLKCHECK}" "${name}" "/c=${CHECK}"
                WORKING_DIRECTORY "${dir}"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
string(STRIP "${out}" out)
if(NOT rc STREQUAL "0")
  fail("blkcheck does not confirm the branding of ${FILE} (exit code ${rc}):\n${out}")
endif()
# A protected file that never checks itself is no protection: blkcheck
# reads from the file's mark whether anything in it calls morvex().
if(out MATCHES "holds no check code")
  fail("${name} is protected but never checks itself: nothing in it calls morvex(). Add GUARD to its morvex_protect() call, or call morvex() in the program (morvex(blk_self_path(argv[0]), 8000)).")
endif()
message(STATUS "${out}")
