# Installs the build into a temporary prefix and uses it as a user would, from outside the tree.
# cmake -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK_DIR=... -DC_COMPILER=... -DCXX_COMPILER=...
#       -DVERSION=... -DPYTHON=... -P install_test.cmake
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    string(REPLACE ";" " " line "${ARGN}")
    message(FATAL_ERROR "${line}\nfailed (${rc}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

# The layout. The library directory is the one GNUInstallDirs chose for this prefix.
file(GLOB_RECURSE pcfiles RELATIVE ${prefix} ${prefix}/*/pc98drv.pc)
list(LENGTH pcfiles count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one pc98drv.pc, found: ${pcfiles}")
endif()
get_filename_component(libdir ${pcfiles} DIRECTORY)
get_filename_component(libdir ${libdir} DIRECTORY)
string(REGEX MATCH "^[0-9]+\\.[0-9]+" soversion ${VERSION})
if(VERSION MATCHES "^0\\.")
  set(soname libpc98drv.so.${soversion})
else()
  string(REGEX MATCH "^[0-9]+" soversion ${VERSION})
  set(soname libpc98drv.so.${soversion})
endif()
foreach(file
    bin/pc98drv
    include/pc98drv/pc98drv.h include/pc98drv/pc98drv.hpp include/pc98drv/version.h
    ${libdir}/libpc98drv.a ${libdir}/libpc98drv.so ${libdir}/${soname}
    ${libdir}/libpc98drv.so.${VERSION}
    ${libdir}/cmake/pc98drv/pc98drvConfig.cmake ${libdir}/cmake/pc98drv/pc98drvConfigVersion.cmake
    share/doc/pc98drv/LICENSE share/doc/pc98drv/README.md share/doc/pc98drv/docs/embedding.md
    share/doc/pc98drv/docs/entries.md share/doc/pc98drv/docs/call-scripts.md
    share/doc/pc98drv/docs/first-script.md share/doc/pc98drv/docs/save-states.md
    share/doc/pc98drv/docs/dos-program.md
    # The worked examples the embedding guide and the DOS page walk through.
    share/doc/pc98drv/examples/tiny_emulator.c share/doc/pc98drv/examples/embed.cpp
    share/doc/pc98drv/examples/save_state.c share/doc/pc98drv/examples/save_state.cpp
    share/doc/pc98drv/examples/dos/draw.asm)
  if(NOT EXISTS ${prefix}/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
# Every link of the installed documents leads to a file (and a heading) of the installed tree.
run(${PYTHON} ${SOURCE_DIR}/tests/install/check_links.py ${prefix}/share/doc/pc98drv)

# Only the public headers, each opening with its licence.
file(GLOB_RECURSE headers RELATIVE ${prefix}/include ${prefix}/include/*)
list(SORT headers)
if(NOT headers STREQUAL "pc98drv/pc98drv.h;pc98drv/pc98drv.hpp;pc98drv/version.h")
  message(FATAL_ERROR "installed headers are not the public ones: ${headers}")
endif()
foreach(header ${headers})
  file(STRINGS ${prefix}/include/${header} first LIMIT_COUNT 1)
  if(NOT first MATCHES "SPDX-License-Identifier: MIT")
    message(FATAL_ERROR "${header} does not open with its licence: ${first}")
  endif()
endforeach()

# The driver library stands on the C++ runtime alone: no libpng, no Unicorn, no Requires.
run(readelf -d ${prefix}/${libdir}/libpc98drv.so)
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*" needed "${run_output}")
if(needed MATCHES "png|unicorn")
  message(FATAL_ERROR "the installed driver library needs libpng or Unicorn: ${needed}")
endif()
if(NOT run_output MATCHES "Library soname: \\[${soname}\\]")
  message(FATAL_ERROR "the library's soname is not ${soname}")
endif()
# It exports the C functions of pc98drv.h and nothing else: no C++ symbol, no weak template
# copies of the C++ runtime's.
run(nm -D --defined-only ${prefix}/${libdir}/libpc98drv.so)
string(REGEX MATCHALL "[^\n]+" lines "${run_output}")
set(exported)
foreach(line ${lines})
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] " "" symbol "${line}")
  string(REGEX REPLACE "@.*" "" symbol "${symbol}")
  list(APPEND exported ${symbol})
endforeach()
file(READ ${prefix}/include/pc98drv/pc98drv.h header)
string(REGEX MATCHALL "PC98DRV_API[^(;]*[ *](pc98drv_[a-z0-9_]+)\\(" declarations "${header}")
set(declared)
foreach(d ${declarations})
  string(REGEX REPLACE ".*[ *](pc98drv_[a-z0-9_]+)\\($" "\\1" name "${d}")
  list(APPEND declared ${name})
endforeach()
list(SORT exported)
list(REMOVE_DUPLICATES exported)
list(SORT declared)
if(NOT exported STREQUAL declared)
  message(FATAL_ERROR "the shared library exports other symbols than pc98drv.h declares:\n"
                      "exported: ${exported}\ndeclared: ${declared}")
endif()

file(READ ${prefix}/${pcfiles} pc)
if(pc MATCHES "Requires")
  message(FATAL_ERROR "pc98drv.pc requires other packages:\n${pc}")
endif()
file(READ ${prefix}/${libdir}/cmake/pc98drv/pc98drvConfig.cmake config)
if(config MATCHES "find_dependency")
  message(FATAL_ERROR "the CMake package finds dependencies")
endif()

# The consumers are built from the examples as installed, beside the documents that explain them.
set(examples ${prefix}/share/doc/pc98drv/examples)

# (a) A C++ program through find_package, on the shared and on the static library.
run(${CMAKE_COMMAND} -S ${SOURCE_DIR}/tests/install/consumer -B ${WORK_DIR}/consumer
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
    -DCMAKE_PREFIX_PATH=${prefix} -DEXAMPLES_DIR=${examples})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/consumer)
run(${WORK_DIR}/consumer/embed_shared)
run(${WORK_DIR}/consumer/embed_static)

# (b) The C emulator through pkg-config, compiled as a C99 program with nothing but the
# installed files and Unicorn.
set(ENV{PKG_CONFIG_PATH} ${prefix}/${libdir}/pkgconfig)
run(pkg-config --modversion pc98drv)
string(STRIP "${run_output}" modversion)
if(NOT modversion STREQUAL VERSION)
  message(FATAL_ERROR "pkg-config reports ${modversion}, the project is ${VERSION}")
endif()
run(pkg-config --cflags pc98drv unicorn)
separate_arguments(cflags UNIX_COMMAND "${run_output}")
run(pkg-config --libs pc98drv unicorn)
separate_arguments(libs UNIX_COMMAND "${run_output}")
run(pkg-config --variable=libdir pc98drv)
string(STRIP "${run_output}" pclibdir)
run(${C_COMPILER} -std=c99 -Wall -Wextra -Werror ${cflags}
    ${examples}/tiny_emulator.c -o ${WORK_DIR}/tiny_emulator ${libs}
    -Wl,-rpath,${pclibdir})
run(readelf -d ${WORK_DIR}/tiny_emulator)
if(NOT run_output MATCHES "NEEDED[^\n]*${soname}")
  message(FATAL_ERROR "the C emulator does not use the installed shared library")
endif()

# Its planes equal those of the installed command on the showcase.
set(script ${examples}/showcase.calls)
run(${prefix}/bin/pc98drv run ${script} --planes ${WORK_DIR}/expected.planes)
run(${WORK_DIR}/tiny_emulator ${script} ${WORK_DIR}/actual.planes)
message(STATUS "tiny_emulator: ${run_output}")
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK_DIR}/expected.planes
                ${WORK_DIR}/actual.planes RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the C emulator's planes differ from those of pc98drv run --planes")
endif()
