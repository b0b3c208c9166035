# Writes a protected target's signature array header with hdrgen; run by the
# custom command of morvex_protect.
#   cmake -DHDRGEN=<hdrgen> -DDIR=<folder> -DCHECK=<function> -DUSER_SIZE=<n>
#         [-DSIGNATURE=<text>] [-DEMULATOR=<emulator|arg|...>] -P MorvexHeader.cmake
# hdrgen's report is shown only when it fails.
cmake_minimum_required(VERSION 3.25)

foreach(var HDRGEN DIR CHECK USER_SIZE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MorvexHeader.cmake: -D${var}= is missing")
  endif()
endforeach()

set(args "")
if(DEFINED SIGNATURE)
  set(args "${SIGNATURE}")
endif()
list(APPEND args "/c=${CHECK}" "/o=morvex_sig.h")
if(USER_SIZE GREATER 0)
  list(APPEND args "/us=${USER_SIZE}")
endif()
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(COMMAND ${emulator} "${HDRGEN}" ${args}
                WORKING_DIRECTORY "${DIR}"
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc STREQUAL "0")
  message(FATAL_ERROR "hdrgen failed in ${DIR} (exit code ${rc}):\n${out}")
endif()
