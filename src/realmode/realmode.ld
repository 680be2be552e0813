/* The real-mode image: the code segment from offset 0 (the head first), then the data segment
   at the next paragraph (read-only data, data, zeroed data, then the driver's own stack). Both
   segments are addressed from their own start, so each section's address is its offset in its
   segment; the load addresses lay them out one after the other in the file. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(pc98drv_rm_head)

/* The stack the entries run on, at the top of the data segment. */
PC98DRV_RM_STACK_BYTES = 0x1000;

SECTIONS
{
  .text 0 : AT(0)
  {
    KEEP(*(.text.head))
    *(.text .text.*)
  }
  pc98drv_rm_code_bytes = ALIGN(SIZEOF(.text), 16);
  pc98drv_rm_code_paragraphs = pc98drv_rm_code_bytes >> 4;

  .data 0 : AT(pc98drv_rm_code_bytes)
  {
    /* The driver's name, version text and palette table, at the offsets the head and the
       BIOS calls name (the C++ puts them in this section). */
    KEEP(*(.data.pc98drv_head))
    *(.rodata .rodata.*)
    *(.data .data.*)
    *(.bss .bss.* COMMON)
    . = ALIGN(16);
    . = . + PC98DRV_RM_STACK_BYTES;
    pc98drv_rm_stack_top = .;
  }
  pc98drv_rm_data_bytes = SIZEOF(.data);
  /* Counted from the load segment: the data segment's paragraphs, two spare, and the code's. */
  pc98drv_rm_resident_paragraphs = (pc98drv_rm_data_bytes >> 4) + 2 + pc98drv_rm_code_paragraphs;
  pc98drv_rm_entry_table = pc98drv_rm_head_entry_table;

  /* The code offsets of the words that hold a segment, read by the image builder. */
  .pc98drv_relocs 0 : AT(0x100000) { KEEP(*(.pc98drv_relocs)) }

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.init_array*) *(.ctors*) }

  ASSERT(SIZEOF(.text) <= 0x10000, "the code outgrows its 64 KiB segment")
  ASSERT(SIZEOF(.data) <= 0x10000, "the data outgrows its 64 KiB segment")
}
