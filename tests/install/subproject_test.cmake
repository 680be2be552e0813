# Builds tests/install/subproject, which takes in the source tree with add_subdirectory, and
# runs its program. cmake -DSOURCE_DIR=... -DWORK_DIR=... -P subproject_test.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "${line}\nfailed (${rc}):\n${out}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/subproject -B ${WORK_DIR}
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=${C_COMPILER}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DPC98DRV_SOURCE=${SOURCE_DIR})
# The outer project asked for no tools: the driver library alone, without libpng, giflib or Unicorn.
file(STRINGS ${WORK_DIR}/CMakeCache.txt found REGEX "^(UNICORN|PNG|GIF)_")
if(found)
  message(FATAL_ERROR "add_subdirectory looked for the tools' dependencies: ${found}")
endif()
run(${CMAKE_COMMAND} --build ${WORK_DIR} -j4)
run(${WORK_DIR}/embed)
run(${WORK_DIR}/embed_static)
