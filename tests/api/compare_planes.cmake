# Plays SCRIPT with `TOOL run --planes` and with EMULATOR, and fails unless both planes files
# are the same bytes. cmake -DTOOL=... -DEMULATOR=... -DSCRIPT=... -DOUT=dir -P compare_planes.cmake
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} run ${SCRIPT} --planes ${OUT}/expected.planes
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pc98drv run failed: ${rc}")
endif()
execute_process(COMMAND ${EMULATOR} ${SCRIPT} ${OUT}/actual.planes
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
message(STATUS "${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${EMULATOR} failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/expected.planes ${OUT}/actual.planes
  RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the planes differ from those of pc98drv run")
endif()
