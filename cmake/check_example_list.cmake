# Checks that the example list is exactly what the generator makes with its default settings.
# Called with -DGENERATOR=<program> -DEXAMPLE=<list> -DSCRATCH=<file>.
execute_process(COMMAND ${GENERATOR} OUTPUT_FILE ${SCRATCH} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "generator failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${SCRATCH} ${EXAMPLE}
                RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${EXAMPLE} is not what the generator makes")
endif()
