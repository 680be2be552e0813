# Plays SCRIPT with `TOOL run --planes` and with EMULATOR, and fails unless both planes files
# are the same bytes. cmake -DTOOL=... -DEMULATOR=... -DSCRIPT=... -DOUT=dir -P compare_planes.cmake
# With -DRECORD=ON the emulator also records the calls its driver received, and the recording
# played by `TOOL run` must give the same planes again. With -DVRAM=ON the emulator keeps the
# planes and the text layer apart from its 1 MiB (--vram).
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${TOOL} run ${SCRIPT} --planes ${OUT}/expected.planes
  RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pc98drv run failed: ${rc}")
endif()
set(recording)
if(RECORD)
  set(recording ${OUT}/recording.calls)
endif()
set(vram)
if(VRAM)
  set(vram --vram)
endif()
execute_process(COMMAND ${EMULATOR} ${vram} ${SCRIPT} ${OUT}/actual.planes ${recording}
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
if(RECORD)
  execute_process(COMMAND ${TOOL} run ${recording} --planes ${OUT}/replayed.planes
    RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pc98drv run of the recording failed: ${rc}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/expected.planes
    ${OUT}/replayed.planes RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "the recording replays to other planes")
  endif()
endif()
