/* SPDX-License-Identifier: MIT */
/*
 * pc98drv.h: the C interface of pc98drv, the PC-9801 640 x 400 16-colour display driver as
 * high-level emulation. C99; compiles as C++ too. Link with -lpc98drv (pkg-config pc98drv).
 *
 * The driver runs on a guest's real-mode memory (1 MiB that the caller owns, or the library's
 * own) and on four platform services: DOS memory and printing (int 21h 48h, 49h, 4Ah, 09h), the
 * display BIOS (int 18h), port output (the mode port 6Ah) and the interrupt flag. An emulator
 * answers them with its own code through pc98drv_services; an embedder without one takes the
 * built-in models. The guest reaches the driver through its image, an ordinary DOS executable:
 * every entry is `int F1h` followed by an index byte, which the emulator hands to pc98drv_trap.
 * An embedder without a CPU calls the entries directly with pc98drv_call.
 *
 * Sections:
 *   errors and version          pc98drv_strerror, pc98drv_version
 *   services and creation       pc98drv_services, pc98drv_create, pc98drv_destroy
 *   guest memory                pc98drv_memory, pc98drv_video_memory, pc98drv_allocate_block
 *   the image                   pc98drv_build_image, pc98drv_image_paragraphs,
 *                               pc98drv_load_image, pc98drv_attach_image, pc98drv_entry_address
 *   calls                       pc98drv_init_driver, pc98drv_trap, pc98drv_call
 *   the entry table             PC98DRV_ENTRY_*, pc98drv_entry_name, pc98drv_find_entry,
 *                               pc98drv_entry_*
 *   the screen                  pc98drv_palette, pc98drv_power_on_palette, pc98drv_read_pixels,
 *                               pc98drv_read_screen, pc98drv_take_changes
 *   save states                 pc98drv_state_size, pc98drv_save_state, pc98drv_restore_state
 *   recording                   pc98drv_set_recorder
 *   the platform trace          pc98drv_trace_event, pc98drv_trace_header, pc98drv_trace_line
 *
 * Threads: a driver is used by one thread at a time (calls on one driver from two threads at
 * once need the caller's lock); callbacks (services and the recorder) run on that thread, inside
 * the call that needs them. Drivers share nothing (the library has no global state), so any
 * number may run side by side, each on its own thread. The functions that take no driver (the
 * entry table, the image, the versions, pc98drv_strerror) may be called from any thread at any
 * time. No call blocks, and none keeps a pointer it was given beyond its return except the guest
 * memory and the services given to pc98drv_create, the buffers given to
 * pc98drv_set_video_memory and the recorder's `user`.
 *
 * Byte order: the guest's memory, the driver image and save states are little-endian, as on the
 * 8086, whatever the host; the library itself is built for little-endian hosts only (its build
 * refuses others). Packed pixel formats are native words (see pc98drv_pixel_format).
 *
 * Versions and the binary interface: before 1.0, a minor version (0.1 to 0.2) may change any
 * part of the interface and the save-state format; the shared library's soname carries the minor
 * version (libpc98drv.so.0.1) and the CMake package accepts only the same minor version, so a
 * program never runs on a library it was not built for. A patch version changes no interface.
 * Within one minor version, and from 1.0 on within one major version, the interface only grows:
 * functions, enum values and constants are added, never changed or removed; a struct with a
 * `size` first grows only at its end, and the other structs never change. The library exports
 * the pc98drv_ functions and nothing else; pc98drv.hpp is header-only over them.
 *
 * Results: every function that can fail returns a pc98drv_error; on failure it has changed
 * nothing, neither guest memory nor the driver, and has written no output argument but the
 * sizes that pc98drv_build_image and pc98drv_save_state report for a buffer too small.
 */
#ifndef PC98DRV_H
#define PC98DRV_H

#include <pc98drv/version.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define PC98DRV_API __attribute__((visibility("default")))
#else
#define PC98DRV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- errors and version ---------------------------------------------------------------- */

typedef enum pc98drv_error {
  PC98DRV_OK = 0,
  PC98DRV_ERROR_ARGUMENT = 1,       /* a null pointer, a value out of range, memory under 1 MiB */
  PC98DRV_ERROR_NO_MEMORY = 2,      /* the library could not allocate its own memory */
  PC98DRV_ERROR_BUFFER_SIZE = 3,    /* the caller's buffer is too small */
  PC98DRV_ERROR_BAD_IMAGE = 4,      /* the bytes, or the memory, hold no image of this driver */
  PC98DRV_ERROR_NO_IMAGE = 5,       /* no image was loaded or attached yet */
  PC98DRV_ERROR_NOT_AN_ENTRY = 6,   /* an index, or a trap address, that is no entry */
  PC98DRV_ERROR_WORD_COUNT = 7,     /* the argument words do not match the entry */
  PC98DRV_ERROR_DOS = 8,            /* DOS refused the request */
  PC98DRV_ERROR_STATE = 9,          /* a saved state that is short, corrupt or none at all */
  PC98DRV_ERROR_STATE_VERSION = 10, /* a saved state of another version of the format */
  PC98DRV_ERROR_STATE_SEGMENT = 11, /* a saved state of a driver whose image lay elsewhere */
  PC98DRV_ERROR_BUSY = 12           /* called from a callback inside a call of the same driver */
} pc98drv_error;

/* A short English text for the code, never NULL; "unknown error" for any other integer passed
 * as a code. */
PC98DRV_API const char* pc98drv_strerror(pc98drv_error error);

/* The library's version, as PC98DRV_MAKE_VERSION packs it; compare with PC98DRV_VERSION of the
 * headers a program was built with. Each pointer may be NULL. */
PC98DRV_API uint32_t pc98drv_version(unsigned* major, unsigned* minor, unsigned* patch);
/* "MAJOR.MINOR.PATCH", the same version. */
PC98DRV_API const char* pc98drv_version_string(void);

/* ---- services and creation ------------------------------------------------------------- */

typedef struct pc98drv_driver pc98drv_driver; /* opaque */

/* What a DOS function hands back in the registers. */
typedef struct pc98drv_dos_result {
  uint16_t carry; /* nonzero when the function failed */
  uint16_t ax;    /* the segment, or the DOS error code when carry is set (7, 8, 9) */
  uint16_t bx;    /* where the function reports one: the largest size it could give */
} pc98drv_dos_result;

/*
 * The platform services of the emulator, as callbacks. Every callback gets `user` first; each
 * may be NULL, which makes that service absent:
 *   dos_allocate, dos_resize  absent: fail with carry, AX 8 (no memory), BX 0
 *   dos_free                  absent: fail with carry, AX 9
 *   every other               absent: nothing happens
 * The driver calls them as the real driver calls the platform, in the same order and with the
 * same inputs: 48h, 49h and 4Ah for its two blocks (pc98drv_call of OpenGraphics, OpenBuffers,
 * ReleaseBuffers, CloseGraphics), 4Ah and 09h in the hand-shake unless the caller's magic is
 * A55Ah, int 18h and port 6Ah when entering and leaving graphics, the interrupt flag around a
 * write-mode switch. Results are examined as the real driver examines them.
 *
 * `size` tells which members the caller's table has: sizeof(pc98drv_services), larger for a
 * table of a newer header (the members this library knows are taken), or the offset of a member
 * for an older one (that member and those after it count as NULL). A size that ends inside a
 * member gives PC98DRV_ERROR_ARGUMENT: no callback is ever called through a part of a pointer.
 *
 * Calling back. Every callback (these and the recorder's sink) runs inside a call of its driver.
 * It may call any other driver, and the functions of its own driver that only read:
 * pc98drv_memory, pc98drv_entry_address, pc98drv_read_pixels, pc98drv_read_screen and the entry
 * table's; a screen read there sees the planes as the call has left them so far. Every other
 * function of the same driver returns PC98DRV_ERROR_BUSY there and does nothing, so no entry
 * runs inside another and nothing is replaced while it is in use. A callback must not destroy
 * its driver.
 *
 * Answers that cannot be true. The driver examines a result only as the real driver does and
 * trusts the rest, but never leaves the memory it was given:
 *   - a granted block is used from segment:0000 for as many paragraphs as were asked (the work
 *     buffer 400h, the scale table its size); a block smaller than asked cannot be seen and is
 *     used whole all the same;
 *   - a block that runs past the end of the 1 MiB (its segment near FFFFh) goes on at 00000h,
 *     and one that runs across the edge of a video window (a work buffer at 9F00h, A7F0h or
 *     AE00h) goes on in the memory beside the edge: the driver reaches such a block byte by
 *     byte through the map of guest addresses, as the 8086 does, in every use (the turn of an
 *     image, the tables of thick lines and arcs, the scale table, SaveRect, RestoreRect,
 *     DumpBand);
 *   - a block over the image, the planes, the caller's stack or another block is used as it is:
 *     the driver's writes land there. Where they overwrite the image's code, pc98drv_trap of the
 *     entries whose trap is gone returns PC98DRV_ERROR_NOT_AN_ENTRY; pc98drv_call goes on. Where
 *     a work buffer lies over a plane (at A800h, say), SaveRect and RestoreRect copy each row as
 *     the driver's forward string move does, one byte after the other from the first: where a
 *     row's source and target overlap, a byte the copy wrote is what it reads further on, as on
 *     the 8086. DumpBand clears the band before it reads the rows, as the driver does, and then
 *     reads what the clear left;
 *   - a success with segment 0 stands for no block, as 0 does in the driver's state: a scale
 *     table is filled there first, and the block is never freed (a state saved then restores
 *     as any other); a refusal (carry set) with AX 0 is a refusal, reported in the status byte
 *     as 8, short of memory;
 *   - the size in BX after a failed 48h places the next block, as on DOS; when it is too small
 *     the request that follows fails in turn.
 */
typedef struct pc98drv_services {
  size_t size; /* sizeof(pc98drv_services), or where an older table ends (see above) */
  void* user;  /* handed to every callback */
  pc98drv_dos_result (*dos_allocate)(void* user, uint16_t paragraphs);                 /* 48h, BX */
  pc98drv_dos_result (*dos_free)(void* user, uint16_t segment);                        /* 49h, ES */
  pc98drv_dos_result (*dos_resize)(void* user, uint16_t segment, uint16_t paragraphs); /* 4Ah */
  /* 09h: print the text at ds:dx up to the '$', which is not printed. */
  void (*dos_print)(void* user, uint16_t ds, uint16_t dx);
  /* int 18h with these inputs; the driver uses AH 40h, 41h, 42h, 43h, 4Ah, 0Ch, 11h, 12h. */
  void (*display_bios)(void* user, uint8_t ah, uint16_t bx, uint16_t cx, uint16_t ds);
  void (*port_out)(void* user, uint16_t port, uint8_t value); /* out dx, al */
  void (*interrupt_flag)(void* user, int enabled);            /* cli (0) and sti (1) */
} pc98drv_services;

/*
 * Makes a driver. `memory` is the guest's real-mode address space, at least 1 MiB, of which the
 * driver uses the first 1 MiB (so a buffer with the 8086 wrap mirrored above it is fine); the
 * caller keeps it alive until pc98drv_destroy and may read and write it at any time between
 * calls. With memory NULL and memory_size 0 the library allocates its own 1 MiB, zeroed.
 * `services` NULL selects the built-in models: a DOS whose memory arena spans segments 0100h to
 * 9FFFh (its first control block is written into the memory now), a display BIOS and port that
 * only keep what was set, an interrupt flag. Otherwise the services are copied and used as
 * given; `services->user` must stay valid.
 * The driver has no image yet: pc98drv_load_image or pc98drv_attach_image gives it one.
 */
PC98DRV_API pc98drv_error pc98drv_create(uint8_t* memory, size_t memory_size,
                                         const pc98drv_services* services, pc98drv_driver** driver);
/* Frees the driver; NULL is allowed. The guest memory is the caller's and stays as it is. */
PC98DRV_API void pc98drv_destroy(pc98drv_driver* driver);

/* ---- guest memory ---------------------------------------------------------------------- */

/* The 1 MiB the driver runs on (the caller's or its own); *size receives 1 MiB (may be NULL). */
PC98DRV_API uint8_t* pc98drv_memory(pc98drv_driver* driver, size_t* size);

/* Video memory kept apart from the 1 MiB, as emulators keep it. */
typedef struct pc98drv_video_memory {
  size_t size;        /* sizeof(pc98drv_video_memory); members beyond it count as NULL */
  uint8_t* planes[4]; /* the graphics planes of A800h, B000h, B800h, E000h: 8000h bytes each */
  uint8_t* text;      /* the text layer of A000h: 4000h bytes, characters at 0000h, attributes
                         at 2000h (A200h); NULL keeps the text layer in the 1 MiB */
} pc98drv_video_memory;

/*
 * Points every access of the driver to the planes (and the text layer) at the caller's
 * buffers instead of the 1 MiB's A000h..A3FFFh, A8000h..BFFFFh, E0000h..E7FFFh; NULL points
 * it back to the 1 MiB. The caller keeps the buffers alive until it re-points or destroys
 * the driver. Far addresses the guest passes that lie in those ranges (an image, a point list,
 * an output word) reach the same buffers, a byte at a time: data that straddles the edge of a
 * window lies partly in the window and partly in the 1 MiB beside it, as the processor sees it.
 * The screen reads and the change report read the same buffers. With separate buffers the
 * driver leaves those ranges of the 1 MiB alone (with the text layer NULL, A0000h..A3FFFh stays
 * in use). The bytes are not copied: the driver draws on whatever the buffers hold. The buffers
 * may overlap one another or lie inside the 1 MiB (a plane that is another's, a window in the
 * guest memory): every access stays inside the buffers and the 1 MiB, each write shows wherever
 * its byte is seen, and a copy between two that overlap runs forward as above.
 * May be called at any time between calls, also before an image is loaded. A NULL plane (or
 * one that `size` does not cover) gives PC98DRV_ERROR_ARGUMENT and changes nothing.
 */
PC98DRV_API pc98drv_error pc98drv_set_video_memory(pc98drv_driver* driver,
                                                   const pc98drv_video_memory* video);

/* Allocates `paragraphs` through the driver's DOS (48h): the built-in arena, or the caller's
 * dos_allocate. On refusal returns PC98DRV_ERROR_DOS; the built-in DOS then has changed
 * nothing, not even by joining free blocks. For embedders that need a block for the image or for
 * their own data. */
PC98DRV_API pc98drv_error pc98drv_allocate_block(pc98drv_driver* driver, uint16_t paragraphs,
                                                 uint16_t* segment);

/* ---- the image ------------------------------------------------------------------------- */

/* Writes the driver image (a DOS MZ executable) into `buffer`. *image_size receives its size,
 * also when the buffer is NULL or too small, which gives PC98DRV_ERROR_BUFFER_SIZE. */
PC98DRV_API pc98drv_error pc98drv_build_image(uint8_t* buffer, size_t size, size_t* image_size);

/* The paragraphs a block must hold to load this image (its load size plus the minimum extra
 * its header asks for); PC98DRV_ERROR_BAD_IMAGE when it is no image of this driver. */
PC98DRV_API pc98drv_error pc98drv_image_paragraphs(const uint8_t* image, size_t size,
                                                   uint16_t* paragraphs);

/* Places the image at segment:0000 with its relocations applied, as DOS's load-overlay service
 * does, and makes it the driver's: a fresh driver state, as after loading. The image is the
 * trap image (pc98drv_build_image, `pc98drv image --trap`); the real-mode image, whose entries
 * are real code, is PC98DRV_ERROR_BAD_IMAGE here, as it is for pc98drv_attach_image. */
PC98DRV_API pc98drv_error pc98drv_load_image(pc98drv_driver* driver, const uint8_t* image,
                                             size_t size, uint16_t segment);

/* Makes the image that the guest loaded itself at segment:0000 the driver's; a fresh driver
 * state. The memory is checked as pc98drv_load_image checks what it places: the head, every
 * return stub, the entry table and every entry's trap and jump exactly as this library builds
 * them (only the sign-on line's wording may differ), the DriverName segment relocated for
 * `segment`, the whole image below 1 MiB. Anything else is PC98DRV_ERROR_BAD_IMAGE. */
PC98DRV_API pc98drv_error pc98drv_attach_image(pc98drv_driver* driver, uint16_t segment);

/* The index that stands for InitDriver where an entry index is expected. */
#define PC98DRV_INIT_DRIVER 255
/* The far address of entry `index` (0..51) in the image's entry table, or of the image's start,
 * which leads to InitDriver, for PC98DRV_INIT_DRIVER: where guest code far-calls. */
PC98DRV_API pc98drv_error pc98drv_entry_address(const pc98drv_driver* driver, int index,
                                                uint16_t* segment, uint16_t* offset);

/* ---- calls ----------------------------------------------------------------------------- */

/* The hand-shake without a CPU: InitDriver with the parameter block at segment:offset, in which
 * the caller has put its magic (word at +6). The driver writes the entry table's address (+2,
 * +4), 13 at +0 and, for A55Ah and A55Bh, the colour count 16 at +8. *resident_paragraphs
 * (may be NULL) receives the resident size, 1205. */
PC98DRV_API pc98drv_error pc98drv_init_driver(pc98drv_driver* driver, uint16_t block_segment,
                                              uint16_t block_offset, uint16_t* resident_paragraphs);

/* The 8086's registers as a CPU emulator holds them; flags with IF at bit 9. */
typedef struct pc98drv_registers {
  uint16_t ax, bx, cx, dx, si, di, bp, sp;
  uint16_t cs, ds, es, ss, ip, flags;
} pc98drv_registers;

/*
 * The emulator's int F1h handler, whole: call it when the guest executes `int F1h`, with the
 * registers at that moment, IP already past the instruction (at the index byte that follows
 * it) and nothing pushed, as CPU emulators report a software interrupt. The driver reads the
 * index byte at CS:IP, checks that the trap is an entry of its image, reads the arguments from
 * SS:SP (the far return address on top), runs the entry on the guest memory and writes back:
 * AX (AL alone for a byte result) and DX for the result, IP past the index byte, and IF in FLAGS
 * as the entry left it. The emulator writes those back into its CPU and resumes; the image's
 * code then removes the arguments with the caller's convention. Nothing else changes. On
 * PC98DRV_ERROR_NOT_AN_ENTRY nothing ran and the registers are unchanged: stop the guest.
 */
PC98DRV_API pc98drv_error pc98drv_trap(pc98drv_driver* driver, pc98drv_registers* registers);

/*
 * Calls entry `index` (0..51) without a CPU. `words` are the entry's arguments as the caller
 * pushes them, first argument first, a far address as two words, segment then offset; there are
 * exactly pc98drv_entry_bytes(index) / 2 of them (words may be NULL when there are none).
 * Strings, point lists and images are read from the guest memory at their far addresses, and
 * outputs are written there. *result (may be NULL) receives DX:AX: a word result in the low 16
 * bits, a byte result in the low 8, a far address as segment << 16 | offset, 0 for none.
 */
PC98DRV_API pc98drv_error pc98drv_call(pc98drv_driver* driver, int index, const uint16_t* words,
                                       size_t word_count, uint32_t* result);

/* ---- the entry table ------------------------------------------------------------------- */

/* Every entry's index, for pc98drv_call and the functions below: PC98DRV_ENTRY_LINE is Line's.
 * The names are the entries' own in capitals, their words joined by underscores. */
/* ---- entry constants, written from the entry table by `make docs`: do not edit ---- */
typedef enum pc98drv_entry {
  PC98DRV_ENTRY_OPEN_GRAPHICS = 0,
  PC98DRV_ENTRY_CLOSE_GRAPHICS = 1,
  PC98DRV_ENTRY_OPEN_BUFFERS = 2,
  PC98DRV_ENTRY_RELEASE_BUFFERS = 3,
  PC98DRV_ENTRY_GET_WORK_BUFFER = 4,
  PC98DRV_ENTRY_SHOW_SIGN_ON = 5,
  PC98DRV_ENTRY_GET_SCREEN_LIMITS = 6,
  PC98DRV_ENTRY_GET_COLOR = 7,
  PC98DRV_ENTRY_SET_COLOR = 8,
  PC98DRV_ENTRY_GET_SCALE = 9,
  PC98DRV_ENTRY_SET_SCALE = 10,
  PC98DRV_ENTRY_SET_CLIP_WINDOW = 11,
  PC98DRV_ENTRY_SET_ORIGIN = 12,
  PC98DRV_ENTRY_SET_CURSOR = 13,
  PC98DRV_ENTRY_SET_CURSOR_STYLE = 14,
  PC98DRV_ENTRY_SAVE_STATE = 15,
  PC98DRV_ENTRY_RESTORE_STATE = 16,
  PC98DRV_ENTRY_DRAW_ARC = 17,
  PC98DRV_ENTRY_NO_OPERATION = 18,
  PC98DRV_ENTRY_BOLD_LINE = 19,
  PC98DRV_ENTRY_BOLD_LINE_REL = 20,
  PC98DRV_ENTRY_DRAW_OVAL = 21,
  PC98DRV_ENTRY_DRAW_OVAL_REL = 22,
  PC98DRV_ENTRY_DASHED_LINE = 23,
  PC98DRV_ENTRY_DASHED_LINE_REL = 24,
  PC98DRV_ENTRY_DOT_GRID = 25,
  PC98DRV_ENTRY_DOT_GRID_AT = 26,
  PC98DRV_ENTRY_PLOT_POINTS = 27,
  PC98DRV_ENTRY_LINE = 28,
  PC98DRV_ENTRY_LINE_REL = 29,
  PC98DRV_ENTRY_MOVE_TO = 30,
  PC98DRV_ENTRY_MOVE_REL = 31,
  PC98DRV_ENTRY_PUT_IMAGE_REL = 32,
  PC98DRV_ENTRY_DRAW_C_TEXT = 33,
  PC98DRV_ENTRY_DRAW_C_TEXT_REL = 34,
  PC98DRV_ENTRY_DRAW_C_TEXT_SIZED = 35,
  PC98DRV_ENTRY_DRAW_C_TEXT_SIZED_REL = 36,
  PC98DRV_ENTRY_DRAW_TEXT = 37,
  PC98DRV_ENTRY_DRAW_TEXT_REL = 38,
  PC98DRV_ENTRY_DRAW_TEXT_SIZED = 39,
  PC98DRV_ENTRY_DRAW_TEXT_SIZED_REL = 40,
  PC98DRV_ENTRY_THICK_LINE = 41,
  PC98DRV_ENTRY_THICK_LINE_REL = 42,
  PC98DRV_ENTRY_ERASE_RECT = 43,
  PC98DRV_ENTRY_FILL_RECT = 44,
  PC98DRV_ENTRY_INVERT_RECT = 45,
  PC98DRV_ENTRY_SET_HIGHLIGHT_XOR_MODE = 46,
  PC98DRV_ENTRY_SET_NORMAL_MODE = 47,
  PC98DRV_ENTRY_SET_XOR_MODE = 48,
  PC98DRV_ENTRY_SAVE_RECT = 49,
  PC98DRV_ENTRY_RESTORE_RECT = 50,
  PC98DRV_ENTRY_DUMP_BAND = 51,
} pc98drv_entry;
#define PC98DRV_ENTRY_COUNT 52
/* int F1h from a guest program outside the image with AX = a marker: a request to an
 * emulator's hook (the DOSBox-X hook answers them). */
#define PC98DRV_MARKER_LINE 0x5044 /* BX = the script line about to run */
#define PC98DRV_MARKER_TIME 0x5054 /* BX = a time mark's number */
#define PC98DRV_MARKER_SAVE 0x5053 /* save the emulator's state into slot BX */
#define PC98DRV_MARKER_LOAD 0x504C /* load it from slot BX */
/* ---- end of the entry constants ---- */

typedef enum pc98drv_argument_kind {
  PC98DRV_ARGUMENT_WORD = 0,         /* a 16-bit value */
  PC98DRV_ARGUMENT_LOW_BYTE = 1,     /* a word of which only the low 8 bits count */
  PC98DRV_ARGUMENT_FAR_DATA = 2,     /* far address of data the entry reads (image, points) */
  PC98DRV_ARGUMENT_FAR_LSTRING = 3,  /* far address of a length-prefixed string */
  PC98DRV_ARGUMENT_FAR_CSTRING = 4,  /* far address of a NUL-terminated string */
  PC98DRV_ARGUMENT_FAR_OUT_BYTE = 5, /* far address of a byte the entry writes (a status) */
  PC98DRV_ARGUMENT_FAR_OUT_WORD = 6, /* far address of a word the entry writes */
  PC98DRV_ARGUMENT_FAR_OUT_BAND = 7  /* far address of a 6-byte band descriptor it writes */
} pc98drv_argument_kind;

typedef enum pc98drv_result_kind {
  PC98DRV_RESULT_NONE = 0,
  PC98DRV_RESULT_WORD = 1,
  PC98DRV_RESULT_BYTE = 2,
  PC98DRV_RESULT_FAR = 3
} pc98drv_result_kind;

/* The entry's name as the entry table spells it ("OpenGraphics"), NULL for no entry. */
PC98DRV_API const char* pc98drv_entry_name(int index);
/* The index of the entry of that name, in any mix of case; -1 when there is none. */
PC98DRV_API int pc98drv_find_entry(const char* name);
/* Its number of arguments (a far address counts once), or -1 for no entry. */
PC98DRV_API int pc98drv_entry_argument_count(int index);
/* The kind of argument `argument` (0 = the first pushed), or -1. */
PC98DRV_API int pc98drv_entry_argument_kind(int index, int argument);
/* The argument bytes the entry removes, or -1. */
PC98DRV_API int pc98drv_entry_bytes(int index);
/* Its result kind (pc98drv_result_kind), or -1. */
PC98DRV_API int pc98drv_entry_result(int index);
/* 1 when the entry may change the screen: it draws, or writes through a far address the caller
 * gave (which may lie in the planes). 0 when it leaves the screen as it was (GetColor, SetColor,
 * MoveTo, the write modes, ...), and for PC98DRV_INIT_DRIVER; -1 for no entry. An emulator that
 * presents a new frame only when the screen changed asks this after a trap. */
PC98DRV_API int pc98drv_entry_changes_screen(int index);

/* ---- the screen ------------------------------------------------------------------------ */

#define PC98DRV_SCREEN_WIDTH 640
#define PC98DRV_SCREEN_HEIGHT 400

/*
 * How a screen read writes each pixel. The low four bits of a format are its bytes a pixel
 * (PC98DRV_PIXEL_BYTES). The packed formats are one native word a pixel, in the host's byte
 * order, so that a frame buffer of uint32_t or uint16_t reads them alike on any host (on a
 * little-endian host XRGB8888 is the bytes B, G, R, 0); the byte formats name their bytes.
 */
typedef enum pc98drv_pixel_format {
  PC98DRV_PIXELS_CODES = 0x01,    /* one byte: the 4-bit code, bit k from plane k */
  PC98DRV_PIXELS_RGB565 = 0x02,   /* a 16-bit word: red in bits 15-11, green 10-5, blue 4-0 */
  PC98DRV_PIXELS_RGBA8888 = 0x04, /* the bytes R, G, B, FFh */
  PC98DRV_PIXELS_XRGB8888 = 0x14, /* a 32-bit word 0x00RRGGBB */
  PC98DRV_PIXELS_BGRA8888 = 0x24, /* the bytes B, G, R, FFh */
  PC98DRV_PIXELS_RGBA = PC98DRV_PIXELS_RGBA8888 /* its first name */
} pc98drv_pixel_format;
#define PC98DRV_PIXEL_BYTES(format) ((size_t)(format)&0x0F)

typedef struct pc98drv_rect {
  int32_t x, y, width, height; /* screen pixels */
} pc98drv_rect;

/*
 * The 16 colours the codes show. With gun_bits 4 each gun is a level 0..15 as the display's
 * palette registers hold it (the guest sets them through ports A8h, AAh, ACh, AEh: code, green,
 * red, blue), shown as level x 17; with gun_bits 8 each is 0..255 as given.
 */
typedef struct pc98drv_palette {
  uint8_t gun_bits;   /* 4 or 8 */
  uint8_t rgb[16][3]; /* code c: red, green, blue */
} pc98drv_palette;

/* The analog palette the display has at power-on, 4 bits a gun: code 0 black, 1-7 at level 7 of
 * the guns their bits select (bit 0 blue, bit 1 red, bit 2 green), 8 grey at level 4, 9-15 at
 * level 15. Never NULL. */
PC98DRV_API const pc98drv_palette* pc98drv_power_on_palette(void);

/*
 * Reads the screen as the display shows it in 16-colour mode: each pixel's code from the four
 * planes (A800h bit 0, B000h bit 1, B800h bit 2, E000h bit 3), written in `format` through
 * `palette` (NULL: the power-on palette; codes ignore it). `area` NULL is the whole screen;
 * otherwise it must lie on the screen (no side negative, x + width <= 640, y + height <= 400,
 * else PC98DRV_ERROR_ARGUMENT: nothing is read from the bytes behind the screen's last row),
 * and a rectangle of pc98drv_take_changes is one. Row r of the area goes to pixels + r *
 * stride; stride 0 means width times the pixel's bytes, and a stride below that is
 * PC98DRV_ERROR_ARGUMENT. `size` must reach the end of the last row, else
 * PC98DRV_ERROR_BUFFER_SIZE (for any stride: the check cannot overflow). A format that is none
 * of pc98drv_pixel_format's (any other integer), a palette whose gun_bits is not 4 or 8, or one
 * with a 4-bit level above 15, is PC98DRV_ERROR_ARGUMENT. It changes nothing, so a callback may
 * call it (see "Calling back").
 */
PC98DRV_API pc98drv_error pc98drv_read_pixels(const pc98drv_driver* driver,
                                              pc98drv_pixel_format format,
                                              const pc98drv_palette* palette,
                                              const pc98drv_rect* area, uint8_t* pixels,
                                              size_t size, size_t stride);

/* pc98drv_read_pixels through the power-on palette, as the library's first versions read. */
PC98DRV_API pc98drv_error pc98drv_read_screen(const pc98drv_driver* driver,
                                              pc98drv_pixel_format format, const pc98drv_rect* area,
                                              uint8_t* pixels, size_t size, size_t stride);

/*
 * What changed on the screen since the previous pc98drv_take_changes, or since pc98drv_create
 * for the first: called after each call it is what that call changed, called once a frame it
 * is what the frame changed, whoever wrote the planes. The driver compares the planes' 32,000
 * shown bytes each with a copy it keeps and then renews the copy, so the answer is exact and
 * costs about one pass over 128,000 bytes, paid only here; drawing pays nothing.
 * *area (may be NULL) receives the smallest rectangle holding every changed plane byte: whole
 * bytes, so x and width are multiples of 8 and byte columns x / 8 to (x + width) / 8 - 1 changed;
 * all zero when nothing changed. `rows` (may be NULL; else rows_size >= 400) receives, for each
 * screen row, 1 when a byte of it changed and 0 otherwise.
 */
PC98DRV_API pc98drv_error pc98drv_take_changes(pc98drv_driver* driver, pc98drv_rect* area,
                                               uint8_t* rows, size_t rows_size);

/* ---- save states ----------------------------------------------------------------------- */

/*
 * The driver keeps its own state in native memory, not in the guest's: the graphics state (clip
 * window, origin, colour, scale, current point, the state SaveState keeps), the device record
 * with the work buffer's address, the colour state with the bound write mode, the text copy
 * buffer, the cursor's save-under with its validity and the scale table's size. An emulator
 * that saves its guest saves this beside it, at the same moment, and restores both together;
 * the guest memory (planes, work buffer, scale table, the image) is not part of a state, nor
 * is video memory given with pc98drv_set_video_memory, nor where it lies: give it again after
 * making a driver anew.
 *
 * A state is pc98drv_state_size() bytes, the same for every driver of this library version;
 * every number in it is little-endian:
 *   0   8  the magic "PC98DRVS"
 *   8   2  the format version, 1
 *   10  2  zero
 *   12  4  the length of the whole state
 *   16     the fields
 *   -4  4  the CRC-32 (as zip and PNG compute it) of every byte before it
 * To continue a saved session: put the guest memory back, make sure the
 * driver has the image at the segment it had when saved (a fresh driver over the restored
 * memory takes it with pc98drv_attach_image), then pc98drv_restore_state.
 */

/* The size of every state, in bytes; a buffer of this size always takes one. */
PC98DRV_API size_t pc98drv_state_size(void);

/* Writes the driver's whole state into `buffer`. *written (may be NULL) receives the state's
 * size, also when the buffer is NULL or too small, which gives PC98DRV_ERROR_BUFFER_SIZE.
 * PC98DRV_ERROR_NO_IMAGE before an image is loaded or attached. Changes nothing in the driver. */
PC98DRV_API pc98drv_error pc98drv_save_state(const pc98drv_driver* driver, uint8_t* buffer,
                                             size_t size, size_t* written);

/*
 * Restores a state that pc98drv_save_state wrote, all or nothing: on any error the driver keeps
 * every bit of its state. Refused:
 *   PC98DRV_ERROR_STATE          fewer bytes than the state's length, no state magic, a wrong
 *                                length or checksum, a field holding a value the driver never
 *                                leaves in it
 *   PC98DRV_ERROR_STATE_VERSION  a state of another format version (an older or newer library)
 *   PC98DRV_ERROR_STATE_SEGMENT  a state of a driver whose image lay at another segment: its far
 *                                addresses belong to another memory layout
 *   PC98DRV_ERROR_NO_IMAGE       the driver has no image yet
 * Bytes after the state's length are ignored. The write mode comes back bound, and the cursor's
 * save-under with its validity, so the next call goes on exactly as the saved driver would have.
 * The change report (pc98drv_take_changes) is not part of a state: after a restore it reports
 * what the restored planes differ in from the ones it last saw.
 */
PC98DRV_API pc98drv_error pc98drv_restore_state(pc98drv_driver* driver, const uint8_t* buffer,
                                                size_t size);

/* ---- recording ------------------------------------------------------------------------- */

/* One line of a call script (docs/call-scripts.md), without its line end: `length` bytes at
 * `line`, followed by a NUL. Valid only during the callback. */
typedef void (*pc98drv_line_sink)(void* user, const char* line, size_t length);

/*
 * Records every entry call from now on as lines of the call-script format, handed to `sink`
 * one by one just before the call runs, so that `pc98drv run` replays the session: calls from
 * pc98drv_trap and pc98drv_call, and the hand-shake (through pc98drv_trap or
 * pc98drv_init_driver) as `init 0xMAGIC`. Far-address arguments are written as the data they
 * point at where the call says how long it is: strings as literals, images and point lists as
 * `data` and `words` blocks, each defined on a line of its own before the first call that uses
 * it and named again by later calls with the same bytes; output cells as `*`; anything else as
 * SSSS:OOOO. Data and output cells that lie in video memory (the planes, the text layer) are
 * written as SSSS:OOOO too: the replay reads and writes the same planes at the same moment, also
 * for an image drawn into the plane it is read from. A call whose data lies only partly in video
 * memory is still recorded, its line ending in a comment that says the replay may differ.
 * Calls refused with an error are not recorded.
 * A recording replays exactly when it starts before the hand-shake, no state was restored in
 * between and only the driver wrote the planes: it holds calls, and a replay starts from a
 * fresh machine.
 * Every pc98drv_set_recorder starts a new recording (its blocks named afresh); sink NULL stops
 * recording. `user` is handed to the sink and must stay valid while it is set. The sink is a
 * callback like the services: from inside it the driver answers PC98DRV_ERROR_BUSY to all but
 * its reading functions (see "Calling back").
 */
PC98DRV_API pc98drv_error pc98drv_set_recorder(pc98drv_driver* driver, pc98drv_line_sink sink,
                                               void* user);

/* ---- the platform trace ---------------------------------------------------------------- */

/*
 * The text of the platform trace that `pc98drv run --trace` writes (docs/call-scripts.md), for
 * an emulator that traces the requests its services answer in the same form: one line for each
 * display BIOS call, port write, DOS request and change of the interrupt flag, with the script
 * line and the entry that caused it.
 */
typedef enum pc98drv_trace_kind {
  PC98DRV_TRACE_DISPLAY_BIOS = 0,  /* int 18h: function, bx, cx (CH counts), segment (DS) */
  PC98DRV_TRACE_PORT_OUT = 1,      /* port, value */
  PC98DRV_TRACE_DOS = 2,           /* int 21h: function, bx, segment, dx, result */
  PC98DRV_TRACE_INTERRUPT_FLAG = 3 /* enabled */
} pc98drv_trace_kind;

typedef struct pc98drv_trace_event {
  int kind;                  /* a pc98drv_trace_kind */
  uint8_t function;          /* AH */
  uint16_t bx, cx, dx;       /* the registers the function reads */
  uint16_t segment;          /* DS of int 18h and of DOS 09h, ES of DOS 49h and 4Ah */
  uint16_t port;             /* the port written */
  uint8_t value;             /* the byte written to it */
  int enabled;               /* the interrupt flag: nonzero after sti, 0 after cli */
  pc98drv_dos_result result; /* what DOS answered (AL for 09h) */
} pc98drv_trace_event;

/* The trace's first line, with its line feed. Never NULL. */
PC98DRV_API const char* pc98drv_trace_header(void);

/*
 * One event's line, "LINE: CALLER: EVENT" and its line feed, into `text` (`size` bytes, always
 * NUL-terminated when size > 0; text may be NULL when size is 0). `caller` names the entry (the
 * table's name, "init" for the hand-shake). Returns the length of the whole line without the NUL,
 * as snprintf does: a return of size or more means the line was cut. 0 for a NULL event or
 * caller, or an unknown kind.
 */
PC98DRV_API size_t pc98drv_trace_line(const pc98drv_trace_event* event, int line,
                                      const char* caller, char* text, size_t size);

#ifdef __cplusplus
}
#endif

#endif /* PC98DRV_H */
