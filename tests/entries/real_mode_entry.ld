/* The real-mode driver as one flat image: the code segment from offset 0, then, at the next
   paragraph, the data segment, again from offset 0 (its own segment: DS = SS = ES). Every
   address the code uses is an offset in one of the two. The data segment starts with the
   driver's texts and palette table, at the offsets its head gives them, and ends with the
   stack of the far-entry stubs. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(pc98drv_rm_call)
SECTIONS
{
  .text 0 : AT(0) {
    KEEP(*(.text.pc98drv_stub))
    *(.text .text.*)
  }
  pc98drv_rm_code_bytes = SIZEOF(.text);
  pc98drv_rm_code_paragraphs = (SIZEOF(.text) + 15) / 16;
  .data 0 : AT(pc98drv_rm_code_paragraphs * 16) {
    KEEP(*(.data.pc98drv_head))
    *(.rodata .rodata.*)
    *(.data .data.*)
    *(.bss .bss.* COMMON)
    *(.pc98drv_stack)
    . = ALIGN(16);
  }
  pc98drv_rm_data_bytes = SIZEOF(.data);
  pc98drv_rm_resident_paragraphs = pc98drv_rm_code_paragraphs + SIZEOF(.data) / 16;
  PROVIDE(pc98drv_rm_entry_table = 0);
  /* Static constructors are kept apart, to be seen: the size check refuses an image that has
     any (nothing would run them). */
  .init_array 0 : AT(0x200000) { KEEP(*(.init_array* .ctors* .preinit_array*)) }
  /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}
