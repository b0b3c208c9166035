# Runs a generator and compares its output with the checked-in file.
# usage: cmake -DGENERATOR=... -DCHECKED_IN=... -DOUTPUT=... -P compare_generated.cmake
execute_process(COMMAND ${GENERATOR} ${OUTPUT} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${CHECKED_IN} RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "${CHECKED_IN} is not what ${GENERATOR} writes; rebuild it with the "
                      "target regen_crc32_tables")
endif()
