# Brands a linked executable with davod, run as a script after linking:
#   cmake -DDAVOD=<davod> -DTARGET=<executable> [-DSWITCHES=<switch;...>]
#         [-DEMULATOR=<emulator;arg;...>] [-DSTRIP=<strip;arg;...>] -P BrandExecutable.cmake
# EMULATOR runs programs built for another host (qemu, wine): davod, and the
# branded davod's own check.
# A copy of TARGET is branded and then moved over TARGET: a running
# executable cannot be opened for writing, so davod brands itself this way.
# davod is given the copy's bare name in the copy's folder, which keeps the
# name short whatever the build folder's path.  STRIP, when given, strips the
# copy before it is branded; any later change to the file (strip, an RPATH
# rewrite) breaks the brand.
cmake_minimum_required(VERSION 3.25)

foreach(var DAVOD TARGET)
  if(NOT ${var})
    message(FATAL_ERROR "BrandExecutable: ${var} not given")
  endif()
endforeach()

get_filename_component(dir "${TARGET}" DIRECTORY)
get_filename_component(name "${TARGET}" NAME)
set(copy_name "${name}.brand")
set(copy "${dir}/${copy_name}")

file(REMOVE "${copy}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${TARGET}" "${copy}"
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "BrandExecutable: cannot copy ${TARGET}")
endif()
if(STRIP)
  execute_process(COMMAND ${STRIP} "${copy}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    file(REMOVE "${copy}")
    message(FATAL_ERROR "BrandExecutable: strip failed on ${TARGET}:\n${err}")
  endif()
endif()

# An unbranded davod fails its own check and so ends a successful run with
# exit code 3; any other brander must pass its check.
get_filename_component(davod_real "${DAVOD}" REALPATH)
get_filename_component(target_real "${TARGET}" REALPATH)
if(davod_real STREQUAL target_real)
  set(expected_codes 0 3)
else()
  set(expected_codes 0)
endif()

execute_process(COMMAND ${EMULATOR} "${DAVOD}" "${copy_name}" ${SWITCHES}
                WORKING_DIRECTORY "${dir}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc IN_LIST expected_codes OR NOT out MATCHES "successfully updated")
  file(REMOVE "${copy}")
  message(FATAL_ERROR "BrandExecutable: davod failed on ${TARGET} (exit code ${rc}):\n${out}")
endif()

# A branded davod passes its own check: no warning, and the help's exit code.
if(davod_real STREQUAL target_real)
  execute_process(COMMAND ${EMULATOR} "${copy}" WORKING_DIRECTORY "${dir}"
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 1 OR out MATCHES "Warning")
    file(REMOVE "${copy}")
    message(FATAL_ERROR "BrandExecutable: branded ${TARGET} fails its own check:\n${out}")
  endif()
endif()

file(RENAME "${copy}" "${TARGET}")
