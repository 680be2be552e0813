# The real-mode image: the driver's C++ compiled for a 386 in real mode (g++ -m16, freestanding),
# src/realmode/head.asm with the far entry stubs written from the entry table, linked by
# src/realmode/realmode.ld into a code and a data segment, which the image builder puts into an
# MZ executable. The segments and the code offsets of their segment words are embedded in the
# library pc98drv_realmode (src/realmode/real_mode_image.cpp).
# The driver's objects come from cmake/realmode_objects.cmake (rm_objects).
if(NOT PC98DRV_REAL_MODE_AVAILABLE)
  message(FATAL_ERROR "The real-mode image needs g++ -m16 (g++-multilib), ld, objcopy and nasm: "
                      "scripts/install-deps.sh installs them")
endif()
set(PC98DRV_RM_DIR ${PROJECT_BINARY_DIR}/realmode)

add_executable(write_real_mode_stubs tools/write_real_mode_stubs.cpp)
target_link_libraries(write_real_mode_stubs PRIVATE pc98drv_static)
add_custom_command(OUTPUT ${PC98DRV_RM_DIR}/entry_stubs.inc
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PC98DRV_RM_DIR}
  COMMAND write_real_mode_stubs ${PC98DRV_RM_DIR}/entry_stubs.inc
  DEPENDS write_real_mode_stubs COMMENT "Writing the real-mode entry stubs" VERBATIM)
add_custom_command(OUTPUT ${PC98DRV_RM_DIR}/head.o
  COMMAND ${NASM} -f elf32 -I${PC98DRV_RM_DIR}/ -I${PROJECT_SOURCE_DIR}/src/entries/
          -o ${PC98DRV_RM_DIR}/head.o
          ${PROJECT_SOURCE_DIR}/src/realmode/head.asm
  DEPENDS ${PROJECT_SOURCE_DIR}/src/realmode/head.asm ${PC98DRV_RM_DIR}/entry_stubs.inc
          ${PROJECT_SOURCE_DIR}/src/entries/entries.inc
  COMMENT "Assembling the real-mode head and entry stubs" VERBATIM)

set(PC98DRV_RM_OBJECTS ${PC98DRV_RM_DIR}/head.o ${rm_objects})

set(PC98DRV_RM_ELF ${PC98DRV_RM_DIR}/pc98drv_rm.elf)
set(PC98DRV_RM_LDS ${PROJECT_SOURCE_DIR}/src/realmode/realmode.ld)
add_custom_command(OUTPUT ${PC98DRV_RM_DIR}/code.bin ${PC98DRV_RM_DIR}/data.bin
                          ${PC98DRV_RM_DIR}/relocs.bin
  COMMAND ${PC98DRV_REAL_MODE_LD} -m elf_i386 --gc-sections -T ${PC98DRV_RM_LDS}
          -Map=${PC98DRV_RM_DIR}/pc98drv_rm.map -o ${PC98DRV_RM_ELF} ${PC98DRV_RM_OBJECTS}
  COMMAND ${PC98DRV_REAL_MODE_OBJCOPY} -O binary -j .text ${PC98DRV_RM_ELF} ${PC98DRV_RM_DIR}/code.bin
  COMMAND ${PC98DRV_REAL_MODE_OBJCOPY} -O binary -j .data ${PC98DRV_RM_ELF} ${PC98DRV_RM_DIR}/data.bin
  COMMAND ${PC98DRV_REAL_MODE_OBJCOPY} -O binary -j .pc98drv_relocs ${PC98DRV_RM_ELF}
          ${PC98DRV_RM_DIR}/relocs.bin
  DEPENDS ${PC98DRV_RM_OBJECTS} ${PC98DRV_RM_LDS}
  COMMENT "Linking the real-mode driver" VERBATIM)

set(PC98DRV_RM_HEADERS)
foreach(part IN ITEMS code data relocs)
  set(header ${PC98DRV_RM_DIR}/real_mode_${part}.h)
  add_custom_command(OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${PC98DRV_RM_DIR}/${part}.bin -DOUTPUT=${header}
            -DNAME=kRealMode_${part} -P ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake
    DEPENDS ${PC98DRV_RM_DIR}/${part}.bin ${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake VERBATIM)
  list(APPEND PC98DRV_RM_HEADERS ${header})
endforeach()

add_library(pc98drv_realmode STATIC ${PROJECT_SOURCE_DIR}/src/realmode/real_mode_image.cpp
            ${PC98DRV_RM_HEADERS})
target_include_directories(pc98drv_realmode PRIVATE ${PC98DRV_RM_DIR})
target_compile_options(pc98drv_realmode PRIVATE ${PC98DRV_SOURCE_WARNINGS})
target_link_libraries(pc98drv_realmode PUBLIC pc98drv_static)
