# The driver compiled a second time, from the same sources, as 16-bit real-mode code for a 386:
# g++ -m16, freestanding, with the platform layer of PC98DRV_REAL_MODE (far accessors, int 21h,
# int 18h, OUT, CLI/STI). Only where g++ can do it: -m16 needs the 32-bit headers of
# g++-multilib. The objects are linked with the tests' far entry into a flat image, whose sizes
# `realmode_size` holds to one 64 KiB code segment and one 64 KiB data segment.
#
#   PC98DRV_REAL_MODE_AVAILABLE   ON when the real-mode objects are built
#   PC98DRV_REAL_MODE_IMAGE       the flat image: code from offset 0, data at the next paragraph
#   PC98DRV_REAL_MODE_ELF         the same, linked, with its symbols

set(PC98DRV_REAL_MODE_AVAILABLE OFF)
find_program(PC98DRV_REAL_MODE_CXX NAMES g++-12 g++)
find_program(PC98DRV_REAL_MODE_LD NAMES ld.bfd ld)
find_program(PC98DRV_REAL_MODE_OBJCOPY NAMES objcopy)
find_program(NASM nasm)
if(PC98DRV_REAL_MODE_CXX AND PC98DRV_REAL_MODE_LD AND PC98DRV_REAL_MODE_OBJCOPY AND NASM)
  set(probe ${PROJECT_BINARY_DIR}/realmode-objects/probe.cpp)
  file(WRITE ${probe} "#include <array>\n#include <cstdint>\nstd::array<std::uint8_t, 2> a;\n")
  execute_process(COMMAND ${PC98DRV_REAL_MODE_CXX} -m16 -std=c++20 -ffreestanding -fsyntax-only ${probe}
                  RESULT_VARIABLE probe_result OUTPUT_QUIET ERROR_QUIET)
  if(probe_result EQUAL 0)
    set(PC98DRV_REAL_MODE_AVAILABLE ON)
  endif()
endif()
if(NOT PC98DRV_REAL_MODE_AVAILABLE)
  message(STATUS "Real-mode build: off (needs g++ -m16 with g++-multilib, ld, objcopy and nasm)")
  return()
endif()

set(PC98DRV_REAL_MODE_FLAGS
  -m16 -march=i386 -std=c++20 -Os -ffreestanding -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-pic -fno-threadsafe-statics -ffunction-sections
  -fdata-sections -fno-stack-protector -fno-tree-loop-distribute-patterns -DPC98DRV_REAL_MODE=1
  -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion
  -I${PROJECT_SOURCE_DIR}/src -I${PROJECT_SOURCE_DIR}/include -I${PROJECT_BINARY_DIR}/include)
if(PC98DRV_WERROR)
  list(APPEND PC98DRV_REAL_MODE_FLAGS -Werror)
endif()

# Every driver folder; the files of the host build alone (the machine models, the screen as an embedder reads it, the trap dispatcher and the save states) are left out.
set(driver_folders machine driver fonts raster state display shapes text image interact entries realmode)
set(PC98DRV_REAL_MODE_SOURCES)
foreach(folder ${driver_folders})
  file(GLOB folder_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  list(APPEND PC98DRV_REAL_MODE_SOURCES ${folder_sources})
endforeach()
list(FILTER PC98DRV_REAL_MODE_SOURCES EXCLUDE REGEX
     "/src/(machine/(memory|dos|display_bios)|display/screen|entries/(dispatch|save_state))\\.cpp$")
# The host's side of src/realmode/: the linked image's segments for the image builder.
list(FILTER PC98DRV_REAL_MODE_SOURCES EXCLUDE REGEX "/src/realmode/real_mode_image\\.cpp$")

set(rm_dir ${PROJECT_BINARY_DIR}/realmode-objects)
set(rm_objects)
foreach(source ${PC98DRV_REAL_MODE_SOURCES})
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/src ${source})
  string(REPLACE "/" "__" name ${rel})
  set(object ${rm_dir}/${name}.o)
  add_custom_command(
    OUTPUT ${object}
    COMMAND ${PC98DRV_REAL_MODE_CXX} ${PC98DRV_REAL_MODE_FLAGS} -MD -MF ${object}.d -c ${source}
            -o ${object}
    DEPENDS ${source}
    DEPFILE ${object}.d
    COMMENT "Compiling ${rel} for real mode"
    VERBATIM)
  list(APPEND rm_objects ${object})
endforeach()
add_custom_target(pc98drv_realmode_objects ALL DEPENDS ${rm_objects})

set(rm_stub_source ${PROJECT_SOURCE_DIR}/tests/entries/real_mode_stub.asm)
set(rm_stub ${rm_dir}/real_mode_stub.o)
add_custom_command(
  OUTPUT ${rm_stub}
  COMMAND ${NASM} -f elf32 -o ${rm_stub} ${rm_stub_source}
  DEPENDS ${rm_stub_source}
  COMMENT "Assembling the real-mode test entry"
  VERBATIM)

set(rm_script ${PROJECT_SOURCE_DIR}/tests/entries/real_mode_entry.ld)
set(PC98DRV_REAL_MODE_ELF ${rm_dir}/pc98drv_realmode.elf)
set(PC98DRV_REAL_MODE_IMAGE ${rm_dir}/pc98drv_realmode.bin)
add_custom_command(
  OUTPUT ${PC98DRV_REAL_MODE_ELF} ${rm_dir}/pc98drv_realmode.map
  COMMAND ${PC98DRV_REAL_MODE_LD} -m elf_i386 --gc-sections -z noexecstack -T ${rm_script}
          -Map=${rm_dir}/pc98drv_realmode.map -o ${PC98DRV_REAL_MODE_ELF} ${rm_stub} ${rm_objects}
  DEPENDS ${rm_stub} ${rm_objects} ${rm_script}
  COMMENT "Linking the real-mode driver"
  VERBATIM)
add_custom_command(
  OUTPUT ${PC98DRV_REAL_MODE_IMAGE}
  COMMAND ${PC98DRV_REAL_MODE_OBJCOPY} -O binary ${PC98DRV_REAL_MODE_ELF} ${PC98DRV_REAL_MODE_IMAGE}
  DEPENDS ${PC98DRV_REAL_MODE_ELF}
  VERBATIM)
add_custom_target(pc98drv_realmode_image ALL DEPENDS ${PC98DRV_REAL_MODE_IMAGE})
add_dependencies(pc98drv_realmode_image pc98drv_realmode_objects)
