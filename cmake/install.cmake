# What `cmake --install` puts where (GNUInstallDirs): the public headers, the static and shared
# driver library, the pc98drv command, the CMake package (find_package(pc98drv CONFIG) gives
# pc98drv::pc98drv, the shared library, and pc98drv::pc98drv_static) and pc98drv.pc. Neither the
# package nor the .pc file requires anything: the driver library needs only the C++ runtime.
include(CMakePackageConfigHelpers)

set(PC98DRV_LICENSE "MIT")
set(PC98DRV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pc98drv)

install(FILES
  ${PROJECT_SOURCE_DIR}/include/pc98drv/pc98drv.h
  ${PROJECT_SOURCE_DIR}/include/pc98drv/pc98drv.hpp
  ${PROJECT_BINARY_DIR}/include/pc98drv/version.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pc98drv)

set(PC98DRV_LIBRARIES pc98drv_static)
if(PC98DRV_SHARED)
  list(APPEND PC98DRV_LIBRARIES pc98drv_shared)
endif()
install(TARGETS ${PC98DRV_LIBRARIES} EXPORT pc98drvTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(TARGET pc98drv)
  install(TARGETS pc98drv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${PROJECT_SOURCE_DIR}/man/pc98drv.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(EXPORT pc98drvTargets NAMESPACE pc98drv:: DESTINATION ${PC98DRV_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/pc98drvConfig.cmake.in
  ${PROJECT_BINARY_DIR}/pc98drvConfig.cmake INSTALL_DESTINATION ${PC98DRV_CMAKE_DIR})
# Before 1.0 only the same minor version promises the same interface.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(PC98DRV_COMPATIBILITY SameMinorVersion)
else()
  set(PC98DRV_COMPATIBILITY SameMajorVersion)
endif()
write_basic_package_version_file(${PROJECT_BINARY_DIR}/pc98drvConfigVersion.cmake
  COMPATIBILITY ${PC98DRV_COMPATIBILITY})
install(FILES ${PROJECT_BINARY_DIR}/pc98drvConfig.cmake
  ${PROJECT_BINARY_DIR}/pc98drvConfigVersion.cmake DESTINATION ${PC98DRV_CMAKE_DIR})

# pc98drv.pc finds its prefix from its own place, so the installed tree can be moved.
set(PC98DRV_PC_DIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH PC98DRV_PC_TO_PREFIX /prefix/${PC98DRV_PC_DIR} /prefix)
string(REGEX REPLACE "/$" "" PC98DRV_PC_TO_PREFIX "${PC98DRV_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/pc98drv.pc.in ${PROJECT_BINARY_DIR}/pc98drv.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pc98drv.pc DESTINATION ${PC98DRV_PC_DIR})

# The documents, where the man page and the headers send their readers, laid out in DOCDIR as in
# the source tree, so that their links lead where they lead in the source: the README and its
# neighbours, docs/ with its pictures, the examples the documents walk through (call scripts, the
# embedding examples, the DOS program) and the pictures of the examples in tests/golden/. The
# documents link nothing else (tests/install follows every link in the installed tree).
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/CONTRIBUTING.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tests/golden/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/tests/golden
  FILES_MATCHING PATTERN "*.png")
