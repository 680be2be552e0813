/* The C interface from C: every function of pc98drv.h, through a guest memory the test owns,
 * with the built-in models and with the test's own services, under CMocka; save states and
 * the recorder among them. */
/* CMocka's header needs these before it. */
/* clang-format off */
#include <limits.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <cmocka.h>
/* clang-format on */

#include "pc98drv/pc98drv.h"

/* One MiB, the real-mode address space. It has to stay a power of two, because Linear masks with
   MEMORY_SIZE - 1. */
#define MEMORY_SIZE 0x100000u
/* Linear 20000h. The image's 1205 (4B5h) paragraphs end at 24B5h, above the caller's segment and
   below 3000h, where Allocate starts handing out blocks. */
#define IMAGE_SEGMENT 0x2000u
#define CALLER_SEGMENT                                                          \
  0x1000u /* parameter block, output cells and strings at 0100h, stack on top \
           */
#define CALLER_STACK_TOP 0xFFF0u

/* ---- helpers ------------------------------------------------------------------------------ */

static uint32_t Linear(uint16_t segment, uint16_t offset) {
  /* Segment times 16 plus offset, wrapped at 1 MiB: 1000h:0102h gives 10102h, and FFFFh:0010h
     gives 0. */
  return (((uint32_t)segment << 4) + offset) & (MEMORY_SIZE - 1);
}
/* Low byte first. The second offset is cast back to 16 bits, so a word at offset FFFFh has its
   high byte at offset 0 of the same segment. */
static void Store16(uint8_t* m, uint16_t segment, uint16_t offset, uint16_t v) {
  m[Linear(segment, offset)] = (uint8_t)v;
  m[Linear(segment, (uint16_t)(offset + 1))] = (uint8_t)(v >> 8);
}
/* The counterpart of Store16. With segment 0 it also reads words from an ordinary byte array, as
   state_save_checks_its_buffer does with a saved state. */
static uint16_t Load16(const uint8_t* m, uint16_t segment, uint16_t offset) {
  return (uint16_t)(m[Linear(segment, offset)] | m[Linear(segment, (uint16_t)(offset + 1))] << 8);
}

/* The first call passes no buffer and learns the size through `size`, although it returns an
   error; the second builds into a block of exactly that size. The caller frees the result. */
static uint8_t* BuildImage(size_t* size) {
  assert_int_equal(pc98drv_build_image(NULL, 0, size), PC98DRV_ERROR_BUFFER_SIZE);
  uint8_t* image = malloc(*size);
  assert_non_null(image);
  assert_int_equal(pc98drv_build_image(image, *size, size), PC98DRV_OK);
  return image;
}

/* The test's own platform: a log of every service call, and a DOS that hands out blocks from
 * 3000h upwards and reports 8000h paragraphs as its largest free block. */
typedef struct Platform {
  /* Notes in call order, each followed by one space. Setting log[0] to 0 starts a fresh log, since
     Note appends at the terminator. */
  char log[4096];
  /* The segment that the next successful Allocate returns. Nothing lowers it, so a freed segment
     is not handed out again. */
  uint16_t next;
  /* Borrowed from the Fixture, so that Print can read the text a DS:DX pair points to. */
  const uint8_t* memory;
} Platform;

/* Each strncat gets the room left less one byte for the terminator, so a full log drops further
   text instead of overflowing. The added space is why the expected logs end in one. */
static void Note(Platform* p, const char* text) {
  strncat(p->log, text, sizeof p->log - strlen(p->log) - 1);
  strncat(p->log, " ", sizeof p->log - strlen(p->log) - 1);
}

/* Requests of 8000h paragraphs or more fail with carry set, error 8 in AX and the largest free
   size in BX; smaller ones return `next` in AX. There is no upper limit on the sum of the blocks. */
static pc98drv_dos_result Allocate(void* user, uint16_t paragraphs) {
  Platform* p = user;
  char text[32];
  snprintf(text, sizeof text, "alloc:%04X", paragraphs);
  Note(p, text);
  pc98drv_dos_result r = {1, 8, 0x8000};
  if (paragraphs >= 0x8000) return r;
  r.carry = 0;
  r.ax = p->next;
  r.bx = 0;
  /* One paragraph more than asked, as a DOS control block would take: after 7BFEh paragraphs at
     3000h the next block is at ABFFh. */
  p->next = (uint16_t)(p->next + paragraphs + 1);
  return r;
}
/* Reports success for whatever segment it is given and changes nothing but the log, so a wrong
   free shows only when a test compares the log. */
static pc98drv_dos_result Free(void* user, uint16_t segment) {
  Platform* p = user;
  char text[32];
  snprintf(text, sizeof text, "free:%04X", segment);
  Note(p, text);
  pc98drv_dos_result r = {0, 0, 0};
  return r;
}
/* Succeeds for every size and returns the segment in AX. The segment is logged in hexadecimal but
   the paragraphs in decimal, hence "resize:2000:1205" in the hand-shake test. */
static pc98drv_dos_result Resize(void* user, uint16_t segment, uint16_t paragraphs) {
  char text[32];
  snprintf(text, sizeof text, "resize:%04X:%u", segment, paragraphs);
  Note(user, text);
  pc98drv_dos_result r = {0, segment, 0};
  return r;
}
/* Reads the text as DOS function 09h would, up to '$', but also stops at a carriage return, so the
   line end stays out of the log. */
static void Print(void* user, uint16_t ds, uint16_t dx) {
  Platform* p = user;
  char text[96] = "print:";
  size_t n = strlen(text);
  /* The bound keeps one byte for the terminator: a text without an end mark is cut at 95
     characters, "print:" included. */
  for (uint16_t i = 0; n + 1 < sizeof text; ++i) {
    const uint8_t c = p->memory[Linear(ds, (uint16_t)(dx + i))];
    if (c == '$' || c == '\r') break;
    /* Spaces separate the notes in the log, so those inside the text become underscores. */
    text[n++] = c == ' ' ? '_' : (char)c;
  }
  text[n] = 0;
  Note(p, text);
}
/* Only AH and CH are logged, CH being the high byte of CX: "bios:42:C0" is function 42h with CH =
   C0h. A change in BX or DS would not show. */
static void Bios(void* user, uint8_t ah, uint16_t bx, uint16_t cx, uint16_t ds) {
  (void)bx, (void)ds;
  char text[32];
  snprintf(text, sizeof text, "bios:%02X:%02X", ah, cx >> 8);
  Note(user, text);
}
/* Two digits are a minimum, so a port above FFh would still be logged in full. */
static void Port(void* user, uint16_t port, uint8_t value) {
  char text[32];
  snprintf(text, sizeof text, "out:%02X:%02X", port, value);
  Note(user, text);
}
/* The notes are the CPU's mnemonics, so a write mode switch appears in the log as "cli sti ". */
static void Interrupts(void* user, int enabled) {
  Note(user, enabled ? "sti" : "cli");
}

/* One per test, passed through CMocka's state pointer. The memory belongs to the fixture and the
   driver works in it, so it has to outlive the driver. Under SetUpBuiltIn `platform` stays zeroed
   and unused. */
typedef struct Fixture {
  uint8_t* memory;
  Platform platform;
  pc98drv_driver* driver;
} Fixture;

/* Zeroing first leaves each member that is not set below at NULL. `user` comes back as the first
   argument of the callbacks, so the Platform must live as long as the driver that gets this
   struct. */
static pc98drv_services Services(Platform* p) {
  pc98drv_services s;
  memset(&s, 0, sizeof s);
  /* Tells the library how much of the struct this caller knows; a smaller size hides the members
     beyond it, as absent_services_answer_as_a_platform_without_them shows. */
  s.size = sizeof s;
  s.user = p;
  s.dos_allocate = Allocate;
  s.dos_free = Free;
  s.dos_resize = Resize;
  s.dos_print = Print;
  s.display_bios = Bios;
  s.port_out = Port;
  s.interrupt_flag = Interrupts;
  return s;
}

/* A driver over the test's memory and services, the image loaded at IMAGE_SEGMENT. */
static int SetUpCallbacks(void** state) {
  Fixture* f = calloc(1, sizeof *f);
  f->memory = calloc(MEMORY_SIZE, 1);
  /* Above the loaded image and the caller's segment, so that blocks handed out by Allocate do not
     overlap either. */
  f->platform.next = 0x3000;
  f->platform.memory = f->memory;
  const pc98drv_services s = Services(&f->platform);
  /* A non-zero return makes CMocka report the setup as failed and leave the test out. */
  if (pc98drv_create(f->memory, MEMORY_SIZE, &s, &f->driver) != PC98DRV_OK) return -1;
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  const pc98drv_error e = pc98drv_load_image(f->driver, image, size, IMAGE_SEGMENT);
  /* Loading has placed the image in guest memory, so the file's bytes are no longer needed,
     whether it succeeded or not. */
  free(image);
  *state = f;
  return e == PC98DRV_OK ? 0 : -1;
}

/* A driver with the built-in models over the test's memory; image in a block of its DOS. */
static int SetUpBuiltIn(void** state) {
  Fixture* f = calloc(1, sizeof *f);
  f->memory = calloc(MEMORY_SIZE, 1);
  if (pc98drv_create(f->memory, MEMORY_SIZE, NULL, &f->driver) != PC98DRV_OK) return -1;
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  uint16_t paragraphs = 0, segment = 0;
  /* The order is forced: the image tells how many paragraphs to ask for, and the allocation tells
     where to load. Each step runs only if the one before succeeded, and the image is freed on
     every path from here. */
  pc98drv_error e = pc98drv_image_paragraphs(image, size, &paragraphs);
  if (e == PC98DRV_OK) e = pc98drv_allocate_block(f->driver, paragraphs, &segment);
  if (e == PC98DRV_OK) e = pc98drv_load_image(f->driver, image, size, segment);
  free(image);
  *state = f;
  return e == PC98DRV_OK ? 0 : -1;
}

/* The driver goes first, because it was created over f->memory; that memory was the fixture's own
   and is freed here, not by pc98drv_destroy. */
static int TearDown(void** state) {
  Fixture* f = *state;
  pc98drv_destroy(f->driver);
  free(f->memory);
  free(f);
  return 0;
}

/* OpenGraphics with cells at CALLER_SEGMENT:0100 (segment word) and :0102 (status). */
static void Open(pc98drv_driver* d, uint16_t maxScale) {
  /* Three arguments in five words: a far pointer takes two, segment first. The second pointer
     names a byte cell, the first a word cell. */
  const uint16_t words[] = {CALLER_SEGMENT, 0x0100, maxScale, CALLER_SEGMENT, 0x0102};
  /* Seeded with a value other than 0, so a call that leaves the result unwritten fails the check
     below. */
  uint32_t result = 99;
  assert_int_equal(pc98drv_call(d, PC98DRV_ENTRY_OPEN_GRAPHICS, words, 5, &result), PC98DRV_OK);
  /* Only the function result is checked here. The status byte is left to the caller: without DOS
     memory it is 8 while this result is still 0. */
  assert_int_equal(result, 0);
}

/* The casts wrap negative arguments to 16 bits: -5 is passed as FFFBh. An unknown name gives index
   -1, which pc98drv_call refuses, so a misspelt entry fails the test instead of passing unnoticed. */
static void Call4(pc98drv_driver* d, const char* name, int a, int b, int c, int e) {
  const uint16_t words[] = {(uint16_t)a, (uint16_t)b, (uint16_t)c, (uint16_t)e};
  assert_int_equal(pc98drv_call(d, pc98drv_find_entry(name), words, 4, NULL), PC98DRV_OK);
}
static void Call1(pc98drv_driver* d, const char* name, int a) {
  const uint16_t words[] = {(uint16_t)a};
  assert_int_equal(pc98drv_call(d, pc98drv_find_entry(name), words, 1, NULL), PC98DRV_OK);
}
static void Call3(pc98drv_driver* d, const char* name, int a, int b, int c) {
  const uint16_t words[] = {(uint16_t)a, (uint16_t)b, (uint16_t)c};
  assert_int_equal(pc98drv_call(d, pc98drv_find_entry(name), words, 3, NULL), PC98DRV_OK);
}
/* NULL is accepted as the word array because the count is 0; with a count of 1 it is
   PC98DRV_ERROR_ARGUMENT. */
static void Call0(pc98drv_driver* d, const char* name) {
  assert_int_equal(pc98drv_call(d, pc98drv_find_entry(name), NULL, 0, NULL), PC98DRV_OK);
}

/* ---- errors, version, entry table ---------------------------------------------------------- */

static void error_texts_and_version(void** state) {
  (void)state;
  assert_string_equal(pc98drv_strerror(PC98DRV_OK), "no error");
  assert_string_equal(pc98drv_strerror(PC98DRV_ERROR_WORD_COUNT),
                      "wrong number of argument words for the entry");
  /* Any other integer, also those outside the range of the enum's values. */
  const int unknown[] = {PC98DRV_ERROR_BUSY + 1, 16, 99, 1234, -1, INT_MAX, INT_MIN};
  /* The cast lets integers that name no error reach the function, as a C caller could pass them. */
  for (size_t i = 0; i < sizeof unknown / sizeof unknown[0]; ++i)
    assert_string_equal(pc98drv_strerror((pc98drv_error)unknown[i]), "unknown error");
  /* Relies on the codes being contiguous with PC98DRV_ERROR_BUSY last. A code inserted without a
     text fails here; one added after BUSY with a text makes the BUSY + 1 case above fail. */
  for (int e = PC98DRV_OK; e <= PC98DRV_ERROR_BUSY; ++e)
    assert_string_not_equal(pc98drv_strerror((pc98drv_error)e), "unknown error");

  /* Seeded with 99 so that a part left unwritten shows. */
  unsigned major = 99, minor = 99, patch = 99;
  assert_int_equal(pc98drv_version(&major, &minor, &patch), PC98DRV_VERSION);
  assert_int_equal(major, PC98DRV_VERSION_MAJOR);
  assert_int_equal(minor, PC98DRV_VERSION_MINOR);
  assert_int_equal(patch, PC98DRV_VERSION_PATCH);
  /* Each output may be left out; the packed number is still returned. */
  assert_int_equal(pc98drv_version(NULL, NULL, NULL), PC98DRV_VERSION);
  assert_string_equal(pc98drv_version_string(), PC98DRV_VERSION_STRING);
#if PC98DRV_VERSION < PC98DRV_MAKE_VERSION(0, 1, 0)
#error the version macros do not order
#endif
}

static void entry_table_describes_every_entry(void** state) {
  (void)state;
  /* Literal indices pin the order of the table: 0 to 51 are entries, and the values just outside,
     52 and -1, have no name. */
  assert_string_equal(pc98drv_entry_name(0), "OpenGraphics");
  assert_string_equal(pc98drv_entry_name(51), "DumpBand");
  assert_null(pc98drv_entry_name(52));
  assert_null(pc98drv_entry_name(-1));
  /* The search ignores case, so "fillRECT" finds entry 44. */
  assert_int_equal(pc98drv_find_entry("fillRECT"), 44);
  assert_int_equal(pc98drv_find_entry("NoSuchEntry"), -1);
  assert_int_equal(pc98drv_find_entry(NULL), -1);

  /* PutImageRel: far image, six words, a low byte; 18 bytes; no result. */
  assert_int_equal(pc98drv_entry_argument_count(32), 8);
  assert_int_equal(pc98drv_entry_argument_kind(32, 0), PC98DRV_ARGUMENT_FAR_DATA);
  assert_int_equal(pc98drv_entry_argument_kind(32, 1), PC98DRV_ARGUMENT_WORD);
  assert_int_equal(pc98drv_entry_argument_kind(32, 7), PC98DRV_ARGUMENT_LOW_BYTE);
  assert_int_equal(pc98drv_entry_argument_kind(32, 8), -1);
  /* The far pointer takes 4 bytes and each of the other seven arguments 2, the low byte included,
     since it is pushed as a whole word: 4 + 7 * 2 = 18. */
  assert_int_equal(pc98drv_entry_bytes(32), 18);
  assert_int_equal(pc98drv_entry_result(32), PC98DRV_RESULT_NONE);
  /* The kinds of the other far arguments and the other results. */
  assert_int_equal(pc98drv_entry_argument_kind(0, 0), PC98DRV_ARGUMENT_FAR_OUT_WORD);
  /* The index counts arguments, not words. The far pointer that Open passes as words 3 and 4 is
     argument 2. */
  assert_int_equal(pc98drv_entry_argument_kind(0, 2), PC98DRV_ARGUMENT_FAR_OUT_BYTE);
  assert_int_equal(pc98drv_entry_argument_kind(33, 1), PC98DRV_ARGUMENT_FAR_CSTRING);
  assert_int_equal(pc98drv_entry_argument_kind(37, 0), PC98DRV_ARGUMENT_FAR_LSTRING);
  assert_int_equal(pc98drv_entry_argument_kind(51, 2), PC98DRV_ARGUMENT_FAR_OUT_BAND);
  assert_int_equal(pc98drv_entry_result(0), PC98DRV_RESULT_WORD);
  assert_int_equal(pc98drv_entry_result(PC98DRV_ENTRY_GET_COLOR), PC98DRV_RESULT_BYTE);
  assert_int_equal(pc98drv_entry_result(PC98DRV_ENTRY_GET_WORK_BUFFER), PC98DRV_RESULT_FAR);
  assert_int_equal(pc98drv_entry_argument_count(1), 0);
  /* An index outside the table gives -1 rather than 0, because 0 is a proper count, as for entry 1
     above. */
  assert_int_equal(pc98drv_entry_argument_count(52), -1);
  assert_int_equal(pc98drv_entry_bytes(-1), -1);
  assert_int_equal(pc98drv_entry_result(99), -1);
  /* Whether an entry may change the screen: drawing ones and those with a far output do. */
  assert_int_equal(pc98drv_entry_changes_screen(PC98DRV_ENTRY_LINE), 1);
  /* GetScreenLimits draws nothing, but it stores two words at addresses chosen by the caller, and
     those may lie in the planes. */
  assert_int_equal(pc98drv_entry_changes_screen(PC98DRV_ENTRY_GET_SCREEN_LIMITS), 1);
  assert_int_equal(pc98drv_entry_changes_screen(PC98DRV_ENTRY_SET_COLOR), 0);
  assert_int_equal(pc98drv_entry_changes_screen(PC98DRV_ENTRY_GET_WORK_BUFFER), 0);
  assert_int_equal(pc98drv_entry_changes_screen(PC98DRV_INIT_DRIVER), 0);
  assert_int_equal(pc98drv_entry_changes_screen(52), -1);
  assert_int_equal(pc98drv_entry_changes_screen(-1), -1);
  /* A check on the table as a whole: changing the argument size of a single entry moves the sum
     away from 312. */
  int total = 0;
  for (int i = 0; i < PC98DRV_ENTRY_COUNT; ++i) total += pc98drv_entry_bytes(i);
  assert_int_equal(total, 312);
}

/* ---- creation, memory and the image --------------------------------------------------------- */

static void create_checks_its_arguments(void** state) {
  (void)state;
  uint8_t* small = calloc(MEMORY_SIZE - 1, 1);
  /* A recognisable pointer that is not used as a driver. It lets the check below tell an output
     left alone from one set to NULL. */
  pc98drv_driver* d = (pc98drv_driver*)small;
  assert_int_equal(pc98drv_create(small, MEMORY_SIZE - 1, NULL, &d), PC98DRV_ERROR_ARGUMENT);
  assert_ptr_equal(d, (pc98drv_driver*)small); /* untouched on failure */
  /* NULL memory asks for the driver's own megabyte only together with size 0; with any other size,
     here the full one, it is an error. */
  assert_int_equal(pc98drv_create(NULL, MEMORY_SIZE, NULL, &d), PC98DRV_ERROR_ARGUMENT);
  assert_int_equal(pc98drv_create(NULL, 0, NULL, NULL), PC98DRV_ERROR_ARGUMENT);
  pc98drv_services s;
  memset(&s, 0, sizeof s);
  /* Well below offsetof(pc98drv_services, dos_allocate), a size that
     absent_services_answer_as_a_platform_without_them shows to be accepted. */
  s.size = 1;
  assert_int_equal(pc98drv_create(NULL, 0, &s, &d), PC98DRV_ERROR_ARGUMENT);
  free(small);
  /* Destroying NULL has to return quietly, like free(NULL). */
  pc98drv_destroy(NULL);
}

static void own_memory_and_builtin_dos(void** state) {
  (void)state;
  pc98drv_driver* d = NULL;
  /* NULL memory with size 0 makes the driver provide its own, and NULL services select the
     built-in models. */
  assert_int_equal(pc98drv_create(NULL, 0, NULL, &d), PC98DRV_OK);
  size_t size = 0;
  uint8_t* m = pc98drv_memory(d, &size);
  assert_non_null(m);
  assert_int_equal(size, MEMORY_SIZE);
  assert_null(pc98drv_memory(NULL, NULL));
  /* The built-in arena's first control block: 'Z', free, up to 9FFFh. */
  assert_int_equal(m[0x1000], 'Z');
  /* The control block lies at segment 0100h, linear 1000h. Its size word at offset 3 counts the
     paragraphs after the block itself: A000h - 0100h - 1 = 9EFFh. */
  assert_int_equal(Load16(m, 0x0100, 3), 0xA000 - 0x0100 - 1);
  uint16_t segment = 0;
  assert_int_equal(pc98drv_allocate_block(d, 0x100, &segment), PC98DRV_OK);
  /* The first block begins one paragraph after its control block at 0100h. */
  assert_int_equal(segment, 0x0101);
  /* F000h paragraphs are more than the whole arena of 9EFFh. The next check shows that a failed
     request leaves the output at its former value. */
  assert_int_equal(pc98drv_allocate_block(d, 0xF000, &segment), PC98DRV_ERROR_DOS);
  assert_int_equal(segment, 0x0101);
  assert_int_equal(pc98drv_allocate_block(d, 1, NULL), PC98DRV_ERROR_ARGUMENT);
  /* No image yet. */
  uint16_t offset = 0;
  assert_int_equal(pc98drv_entry_address(d, 0, &segment, &offset), PC98DRV_ERROR_NO_IMAGE);
  assert_int_equal(pc98drv_call(d, 1, NULL, 0, NULL), PC98DRV_ERROR_NO_IMAGE);
  assert_int_equal(pc98drv_init_driver(d, 0x1000, 0, NULL), PC98DRV_ERROR_NO_IMAGE);
  pc98drv_registers r;
  memset(&r, 0, sizeof r);
  /* Registers full of zeros point at no entry's trap either, so this result shows that the missing
     image is reported first. */
  assert_int_equal(pc98drv_trap(d, &r), PC98DRV_ERROR_NO_IMAGE);
  pc98drv_destroy(d);
}

static void image_is_built_measured_loaded_and_attached(void** state) {
  Fixture* f = *state;
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  uint8_t tooSmall[16];
  size_t reported = 0;
  /* The size is reported with a buffer that is too small just as it is with none. */
  assert_int_equal(pc98drv_build_image(tooSmall, sizeof tooSmall, &reported),
                   PC98DRV_ERROR_BUFFER_SIZE);
  assert_int_equal(reported, size);
  assert_int_equal(image[0], 'M');
  assert_int_equal(image[1], 'Z');
  uint16_t paragraphs = 0;
  assert_int_equal(pc98drv_image_paragraphs(image, size, &paragraphs), PC98DRV_OK);
  assert_int_equal(paragraphs, 1205); /* 1203 paragraphs of load image, 2 more asked */

  /* Not an image: nothing loaded, memory unchanged. */
  uint8_t junk[600];
  /* 4Dh is 'M', so the junk agrees with a real image in its first byte and differs from the second
     on. */
  memset(junk, 0x4D, sizeof junk);
  assert_int_equal(pc98drv_image_paragraphs(junk, sizeof junk, &paragraphs),
                   PC98DRV_ERROR_BAD_IMAGE);
  assert_int_equal(pc98drv_load_image(f->driver, junk, sizeof junk, 0x5000),
                   PC98DRV_ERROR_BAD_IMAGE);
  /* The byte is still the zero from calloc: the file was judged before anything was stored at
     5000h. */
  assert_int_equal(f->memory[Linear(0x5000, 0)], 0);
  assert_int_equal(pc98drv_attach_image(f->driver, 0x5000), PC98DRV_ERROR_BAD_IMAGE);

  /* Entry addresses come from the image's entry table; InitDriver through offset 0. */
  uint16_t segment = 0, offset = 0;
  assert_int_equal(pc98drv_entry_address(f->driver, 0, &segment, &offset), PC98DRV_OK);
  assert_int_equal(segment, IMAGE_SEGMENT);
  /* The entry table starts at offset 73h of the image with one word per entry, so the word there
     is the offset of entry 0. */
  assert_int_equal(offset, Load16(f->memory, IMAGE_SEGMENT, 0x73));
  assert_int_equal(pc98drv_entry_address(f->driver, PC98DRV_INIT_DRIVER, &segment, &offset),
                   PC98DRV_OK);
  assert_int_equal(offset, 0);
  assert_int_equal(pc98drv_entry_address(f->driver, 52, &segment, &offset),
                   PC98DRV_ERROR_NOT_AN_ENTRY);

  /* The guest loads a copy itself at 6000h; the driver takes it after checking it. */
  memcpy(f->memory + 0x60000, f->memory + Linear(IMAGE_SEGMENT, 0), 19248);
  /* The copied bytes still hold a segment relocated for IMAGE_SEGMENT. This puts in the value a
     load at 6000h would have given: 6000h + 875 = 636Bh. */
  Store16(f->memory, 0x6000, 3 + 2, 0x6000 + 875); /* DriverName's segment, relocated */
  assert_int_equal(pc98drv_attach_image(f->driver, 0x6000), PC98DRV_OK);
  assert_int_equal(pc98drv_entry_address(f->driver, 28, &segment, &offset), PC98DRV_OK);
  assert_int_equal(segment, 0x6000);
  /* A trap is the two bytes of int F1h followed by the entry's index, hence offset + 2. Entry 28
     now claims to be 27. */
  f->memory[Linear(0x6000, offset) + 2] = 27; /* a trap whose index byte is wrong */
  assert_int_equal(pc98drv_attach_image(f->driver, 0x6000), PC98DRV_ERROR_BAD_IMAGE);
  free(image);
}

/* ---- the services and the hand-shake -------------------------------------------------------- */

static void services_are_asked_in_the_drivers_order(void** state) {
  Fixture* f = *state;
  Open(f->driver, 1);
  /* The probe for FF00h paragraphs fails and reports 8000h. The spacer is that figure less 400h
     for the buffer and 2 more: 7BFEh. The buffer is then allocated above the spacer, and freeing
     the spacer at 3000h leaves it at the upper end. */
  assert_string_equal(f->platform.log,
                      /* the work buffer at the top of memory: probe, spacer, block, free */
                      "alloc:FF00 alloc:7BFE alloc:0400 free:3000 "
                      "cli sti " /* OpenBuffers selects the normal mode */
                      "bios:41:00 bios:12:00 bios:40:00 bios:42:C0 bios:43:00 bios:4A:06 "
                      "out:6A:01 cli sti ");
  /* The spacer took 3000h and moved `next` on by 7BFEh + 1, so the buffer's segment is ABFFh. */
  assert_int_equal(Load16(f->memory, CALLER_SEGMENT, 0x0100), 0x3000 + 0x7BFE + 1);
  assert_int_equal(f->memory[Linear(CALLER_SEGMENT, 0x0102)], 0);

  /* Empties the log, so that the next comparison covers CloseGraphics alone. */
  f->platform.log[0] = 0;
  assert_int_equal(pc98drv_call(f->driver, pc98drv_find_entry("CloseGraphics"), NULL, 0, NULL),
                   PC98DRV_OK);
  /* ABFFh is the work buffer from the open above. It is the one block still held, since the spacer
     has already been returned. */
  assert_string_equal(f->platform.log, "bios:12:00 bios:0C:00 bios:11:00 free:ABFF ");
}

static void handshake_writes_the_block_and_prints_for_a_loud_caller(void** state) {
  Fixture* f = *state;
  /* The word at offset 6 of the caller's block decides whether DOS is asked for anything: A55Bh
     here brings a resize and a print, A55Ah further down brings neither. */
  Store16(f->memory, CALLER_SEGMENT, 0x10 + 6, 0xA55B);
  uint16_t resident = 0;
  assert_int_equal(pc98drv_init_driver(f->driver, CALLER_SEGMENT, 0x10, &resident), PC98DRV_OK);
  /* The same figure that pc98drv_image_paragraphs gives for the image file, and the one passed to
     the resize below. */
  assert_int_equal(resident, 1205);
  assert_int_equal(Load16(f->memory, CALLER_SEGMENT, 0x10), 13);
  /* The words at offsets 2 and 4 of the block form the far address of the entry table: 73h within
     IMAGE_SEGMENT. */
  assert_int_equal(Load16(f->memory, CALLER_SEGMENT, 0x12), 0x73);
  assert_int_equal(Load16(f->memory, CALLER_SEGMENT, 0x14), IMAGE_SEGMENT);
  assert_int_equal(Load16(f->memory, CALLER_SEGMENT, 0x18), 16);
  assert_string_equal(f->platform.log,
                      "resize:2000:1205 print:pc98drv:_a_high-level_display_driver_for_the_PC-9801,"
                      "_640_x_400_in_16_colours ");
  /* A quiet caller: nothing asked of DOS. */
  f->platform.log[0] = 0;
  Store16(f->memory, CALLER_SEGMENT, 0x10 + 6, 0xA55A);
  /* The resident size may be left out by passing NULL. */
  assert_int_equal(pc98drv_init_driver(f->driver, CALLER_SEGMENT, 0x10, NULL), PC98DRV_OK);
  assert_string_equal(f->platform.log, "");
  assert_int_equal(pc98drv_init_driver(NULL, 0, 0, NULL), PC98DRV_ERROR_ARGUMENT);
}

static void absent_services_answer_as_a_platform_without_them(void** state) {
  (void)state;
  uint8_t* memory = calloc(MEMORY_SIZE, 1);
  pc98drv_services s;
  memset(&s, 0, sizeof s);
  s.size = offsetof(pc98drv_services, dos_allocate); /* an old caller: no callbacks at all */
  pc98drv_driver* d = NULL;
  assert_int_equal(pc98drv_create(memory, MEMORY_SIZE, &s, &d), PC98DRV_OK);
  uint16_t segment = 0;
  /* Even one paragraph is refused, because there is no dos_allocate to ask. */
  assert_int_equal(pc98drv_allocate_block(d, 1, &segment), PC98DRV_ERROR_DOS);
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  assert_int_equal(pc98drv_load_image(d, image, size, IMAGE_SEGMENT), PC98DRV_OK);
  /* No memory: status 8 and no work buffer, but graphics still opens. */
  Open(d, 1);
  assert_int_equal(memory[Linear(CALLER_SEGMENT, 0x0102)], 8);
  /* Seeded with 1, so the 0 expected below must have been written by the call. */
  uint32_t result = 1;
  assert_int_equal(pc98drv_call(d, PC98DRV_ENTRY_GET_WORK_BUFFER, NULL, 0, &result), PC98DRV_OK);
  assert_int_equal(result, 0);
  free(image);
  pc98drv_destroy(d);
  free(memory);
}

/* ---- calls by index and through the trap ---------------------------------------------------- */

static void call_checks_index_and_words_and_returns_each_result_kind(void** state) {
  Fixture* f = *state;
  Open(f->driver, 1);
  /* The high byte 01h must be ignored: SetColor takes the low byte of its word, and GetColor then
     returns 5. */
  const uint16_t color = 0x0105;
  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_SET_COLOR, &color, 1, NULL), PC98DRV_OK);
  /* All bits set, so the comparison with 5 also shows that a byte result clears the upper 24 bits. */
  uint32_t result = 0xFFFFFFFFu;
  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_GET_COLOR, NULL, 0, &result), PC98DRV_OK);
  assert_int_equal(result, 5);
  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_GET_WORK_BUFFER, NULL, 0, &result),
                   PC98DRV_OK);
  /* A far result carries the segment in its high word and the offset in its low word; the work
     buffer's offset is 0. */
  assert_int_equal(result, (uint32_t)Load16(f->memory, CALLER_SEGMENT, 0x0100) << 16);

  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_SET_COLOR, NULL, 0, NULL),
                   PC98DRV_ERROR_WORD_COUNT);
  /* The array holds a single word although the count says 2, so the count has to be refused before
     the words are read. */
  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_SET_COLOR, &color, 2, NULL),
                   PC98DRV_ERROR_WORD_COUNT);
  /* The count is right this time, which leaves the NULL array as the error. */
  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_SET_COLOR, NULL, 1, NULL),
                   PC98DRV_ERROR_ARGUMENT);
  assert_int_equal(pc98drv_call(f->driver, 52, NULL, 0, NULL), PC98DRV_ERROR_NOT_AN_ENTRY);
  assert_int_equal(pc98drv_call(f->driver, -1, NULL, 0, NULL), PC98DRV_ERROR_NOT_AN_ENTRY);
  assert_int_equal(pc98drv_call(NULL, 1, NULL, 0, NULL), PC98DRV_ERROR_ARGUMENT);
}

/* The guest's side of a far call: arguments and the return address pushed on the caller's stack,
 * the registers as the CPU has them inside the int F1h of entry `index`. */
static pc98drv_registers AtTrap(Fixture* f, int index, const uint16_t* words, int count) {
  /* Builds the stack downwards in the order a Pascal caller pushes: the first word ends up
     highest, the last one next to the return address. With two words they go to FFEEh and FFECh,
     and SP ends at FFE8h. */
  uint16_t sp = CALLER_STACK_TOP;
  for (int i = 0; i < count; ++i) {
    sp = (uint16_t)(sp - 2);
    Store16(f->memory, CALLER_SEGMENT, sp, words[i]);
  }
  /* Room for the far return address, offset in the lower word and segment in the upper, as a far
     call leaves it. */
  sp = (uint16_t)(sp - 4);
  Store16(f->memory, CALLER_SEGMENT, sp, 0x0000); /* return offset */
  Store16(f->memory, CALLER_SEGMENT, (uint16_t)(sp + 2), CALLER_SEGMENT);
  uint16_t cs = 0, entry = 0;
  assert_int_equal(pc98drv_entry_address(f->driver, index, &cs, &entry), PC98DRV_OK);
  if (index == PC98DRV_INIT_DRIVER) entry = 0xDB; /* where the jump at offset 0 leads */
  pc98drv_registers r;
  memset(&r, 0, sizeof r);
  /* AX, BX, DX and DS get recognisable values, so a test can tell a register that was kept from
     one that was overwritten. */
  r.ax = 0xAB00;
  r.bx = 0x1111;
  r.dx = 0x2222;
  r.cs = cs;
  /* Inside the interrupt IP is already past the two-byte int instruction and so points at the
     index byte. */
  r.ip = (uint16_t)(entry + 2);
  r.ss = CALLER_SEGMENT;
  r.sp = sp;
  r.ds = 0x3333;
  /* Bit 9 (0200h) is the interrupt flag, clear here; bit 1 reads as set on the x86. */
  r.flags = 0x0002; /* interrupts masked on entry */
  return r;
}

static void trap_runs_the_entry_and_hands_back_the_registers(void** state) {
  Fixture* f = *state;
  const uint16_t open[] = {CALLER_SEGMENT, 0x0100, 1, CALLER_SEGMENT, 0x0102};
  pc98drv_registers r = AtTrap(f, PC98DRV_ENTRY_OPEN_GRAPHICS, open, 5);
  assert_int_equal(pc98drv_trap(f->driver, &r), PC98DRV_OK);
  assert_int_equal(r.ax, 0);
  assert_int_equal(r.flags, 0x0202); /* the mode switch left interrupts enabled */
  assert_int_equal(f->memory[Linear(CALLER_SEGMENT, 0x0102)], 0);

  const uint16_t color = 9;
  r = AtTrap(f, PC98DRV_ENTRY_SET_COLOR, &color, 1);
  /* AtTrap leaves IP at the index byte. It is kept here because the trap changes `r` in place. */
  const uint16_t ip = r.ip;
  assert_int_equal(pc98drv_trap(f->driver, &r), PC98DRV_OK);
  assert_int_equal(r.ip, ip + 1); /* past the index byte */
  assert_int_equal(r.ax, 0xAB00); /* no result: AX as it was */
  assert_int_equal(r.bx, 0x1111);
  assert_int_equal(r.ds, 0x3333);
  assert_int_equal(r.flags, 0x0002); /* no mode switch: IF as the guest had it */

  r = AtTrap(f, PC98DRV_ENTRY_GET_COLOR, NULL, 0);
  assert_int_equal(pc98drv_trap(f->driver, &r), PC98DRV_OK);
  assert_int_equal(r.ax, 0xAB09); /* a byte result changes AL only */

  r = AtTrap(f, PC98DRV_ENTRY_GET_WORK_BUFFER, NULL, 0);
  assert_int_equal(pc98drv_trap(f->driver, &r), PC98DRV_OK);
  /* A far result comes back in DX:AX, the segment in DX and the offset, 0, in AX. */
  assert_int_equal(r.dx, Load16(f->memory, CALLER_SEGMENT, 0x0100));
  assert_int_equal(r.ax, 0);

  r = AtTrap(f, PC98DRV_ENTRY_SET_XOR_MODE, NULL, 0);
  /* This time the guest has interrupts enabled. The mode switch masks and unmasks them, and the
     flags come back unchanged. */
  r.flags = 0x0202;
  f->platform.log[0] = 0;
  assert_int_equal(pc98drv_trap(f->driver, &r), PC98DRV_OK);
  assert_string_equal(f->platform.log, "cli sti ");
  assert_int_equal(r.flags, 0x0202);

  /* The quiet caller's word, so the hand-shake asks nothing of DOS. */
  Store16(f->memory, CALLER_SEGMENT, 0x10 + 6, 0xA55A);
  const uint16_t block[] = {CALLER_SEGMENT, 0x10};
  r = AtTrap(f, PC98DRV_INIT_DRIVER, block, 2);
  assert_int_equal(pc98drv_trap(f->driver, &r), PC98DRV_OK);
  /* The resident paragraphs come back in AX, where a direct call returns them through a pointer. */
  assert_int_equal(r.ax, 1205);
  assert_int_equal(Load16(f->memory, CALLER_SEGMENT, 0x14), IMAGE_SEGMENT);
}

static void trap_elsewhere_than_an_entry_changes_nothing(void** state) {
  Fixture* f = *state;
  /* Both calls write to the same stack cells, which does no harm: only the registers are kept, and
     SetColor's trap is refused before its missing argument could matter. */
  const pc98drv_registers getColor = AtTrap(f, PC98DRV_ENTRY_GET_COLOR, NULL, 0);
  const pc98drv_registers setColor = AtTrap(f, PC98DRV_ENTRY_SET_COLOR, NULL, 0);
  /* The caller's own `int F1h` with an entry's index byte after it. */
  f->memory[Linear(CALLER_SEGMENT, 0x0100)] = 0xCD;
  f->memory[Linear(CALLER_SEGMENT, 0x0101)] = 0xF1;
  f->memory[Linear(CALLER_SEGMENT, 0x0102)] = PC98DRV_ENTRY_GET_COLOR;
  /* SetColor's trap with GetColor's index byte: an image changed under the driver. */
  f->memory[Linear(setColor.cs, setColor.ip)] = PC98DRV_ENTRY_GET_COLOR;
  /* Case 1 needs no change of registers, because the index byte in memory has been altered; the
     other three get an address that is no entry's index byte. */
  pc98drv_registers cases[4] = {getColor, setColor, getColor, getColor};
  cases[0].cs = CALLER_SEGMENT;
  cases[0].ip = 0x0102;
  cases[2].ip = (uint16_t)(getColor.ip + 1);          /* the jump's opcode as an index byte */
  cases[3].ip = 0x0073 + 2 * PC98DRV_ENTRY_GET_COLOR; /* an entry table word */
  for (int i = 0; i < 4; ++i) {
    const pc98drv_registers before = cases[i];
    assert_int_equal(pc98drv_trap(f->driver, &cases[i]), PC98DRV_ERROR_NOT_AN_ENTRY);
    /* A refusal must leave the registers byte for byte as they were, IP included. */
    assert_memory_equal(&before, &cases[i], sizeof before);
  }
  /* The same trap reached through another segment:offset pair is the entry. */
  pc98drv_registers alias = getColor;
  /* One segment less and 16 bytes more name the same linear address, so the trap has to be
     recognised by where it lies, not by its segment:offset pair. */
  alias.cs = (uint16_t)(getColor.cs - 1);
  alias.ip = (uint16_t)(getColor.ip + 16);
  assert_int_equal(pc98drv_trap(f->driver, &alias), PC98DRV_OK);
  /* IP moves past the index byte within the caller's own pair: 16 for the alias and 1 for the
     byte. */
  assert_int_equal(alias.ip, getColor.ip + 17);
  assert_int_equal(pc98drv_trap(f->driver, NULL), PC98DRV_ERROR_ARGUMENT);
}

/* ---- the screen ----------------------------------------------------------------------------- */

static void screen_reads_as_codes_and_rgba(void** state) {
  Fixture* f = *state;
  Open(f->driver, 1);
  Call4(f->driver, "SetClipWindow", 0, 0, 639, 399);
  Call1(f->driver, "SetColor", 12); /* code 10: bright red */
  /* Both corners are filled: columns 2 to 4 of rows 1 and 2. In the area read below, which starts
     at x = 1, these are positions 1 to 3. */
  Call4(f->driver, "FillRect", 2, 1, 4, 2);
  Call1(f->driver, "SetColor", 7); /* code 8: grey */
  /* Overlaps the red block at (4, 2) only. In the normal mode the planes are combined by OR, so
     that pixel stays 10, while (5, 2) becomes 8. */
  Call4(f->driver, "FillRect", 4, 2, 5, 2);

  uint8_t codes[4 * 8];
  /* Left, top, width and height, not two corners: columns 1 to 6 and rows 0 to 3. */
  const pc98drv_rect area = {1, 0, 6, 4};
  assert_int_equal(
      pc98drv_read_screen(f->driver, PC98DRV_PIXELS_CODES, &area, codes, sizeof codes, 8),
      PC98DRV_OK);
  static const uint8_t expected[4][6] = {
      {0, 0, 0, 0, 0, 0}, {0, 10, 10, 10, 0, 0}, {0, 10, 10, 10, 8, 0}, {0, 0, 0, 0, 0, 0}};
  /* Rows are 8 bytes apart but only 6 wide. The 2 bytes between them are not set by anything here,
     so they are left out of the comparison. */
  for (int y = 0; y < 4; ++y) assert_memory_equal(codes + 8 * y, expected[y], 6);

  uint8_t rgba[2 * 4];
  const pc98drv_rect two = {4, 2, 2, 1};
  /* Stride 0 means rows packed without a gap. */
  assert_int_equal(pc98drv_read_screen(f->driver, PC98DRV_PIXELS_RGBA, &two, rgba, sizeof rgba, 0),
                   PC98DRV_OK);
  /* (4, 2) is 10 | 8 = 10 under OR: grey's one plane is one of bright red's two. */
  static const uint8_t expectedRgba[8] = {0xFF, 0x00, 0x00, 0xFF, 0x44, 0x44, 0x44, 0xFF};
  assert_memory_equal(rgba, expectedRgba, sizeof expectedRgba);

  uint8_t* whole = malloc(640 * 400);
  assert_int_equal(pc98drv_read_screen(f->driver, PC98DRV_PIXELS_CODES, NULL, whole, 640 * 400, 0),
                   PC98DRV_OK);
  /* With no area the whole screen is read, and packed rows put pixel (x, y) at 640 * y + x: this
     is (2, 1) in the red block, the next one (5, 2) in grey. */
  assert_int_equal(whole[1 * 640 + 2], 10);
  assert_int_equal(whole[2 * 640 + 5], 8);
  assert_int_equal(
      pc98drv_read_screen(f->driver, PC98DRV_PIXELS_CODES, NULL, whole, 640 * 400 - 1, 0),
      PC98DRV_ERROR_BUFFER_SIZE);
  free(whole);
  /* 635 + 6 = 641, one column too many. The area is refused as a whole, not cut to the screen. */
  const pc98drv_rect off = {635, 0, 6, 1};
  assert_int_equal(
      pc98drv_read_screen(f->driver, PC98DRV_PIXELS_CODES, &off, codes, sizeof codes, 0),
      PC98DRV_ERROR_ARGUMENT);
  assert_int_equal(
      pc98drv_read_screen(f->driver, (pc98drv_pixel_format)3, &area, codes, sizeof codes, 8),
      PC98DRV_ERROR_ARGUMENT);
  assert_int_equal(
      pc98drv_read_screen(f->driver, PC98DRV_PIXELS_CODES, &area, codes, sizeof codes, 5),
      PC98DRV_ERROR_ARGUMENT); /* a stride shorter than a row */
}

/* Sets pixel (x, y) to `code` in the four planes of the flat memory, A800h holding bit 0. */
static void PutCode(uint8_t* memory, int x, int y, int code) {
  /* Plane k holds bit k of the code, so code 10 (1010b) sets the pixel in B000h and E000h and
     clears it in the other two. */
  static const uint16_t planes[4] = {0xA800, 0xB000, 0xB800, 0xE000};
  for (int k = 0; k < 4; ++k) {
    /* 80 bytes a row and 8 pixels a byte, the leftmost in bit 7: pixel (13, 2) is byte 161, mask
       04h. */
    uint8_t* byte = memory + Linear(planes[k], (uint16_t)(80 * y + x / 8));
    const uint8_t bit = (uint8_t)(0x80 >> (x % 8));
    *byte = (uint8_t)((code >> k & 1) ? *byte | bit : *byte & ~bit);
  }
}

/* A 4 x 2 picture at the top left: codes 0 1 2 4 above 8 9 10 15. */
static const pc98drv_rect kPicture = {0, 0, 4, 2};
/* Writes the planes directly, so the pixel tests need no call to OpenGraphics. The codes include
   each plane on its own (1, 2, 4, 8) and several combined. */
static void PutPicture(uint8_t* memory) {
  static const int codes[2][4] = {{0, 1, 2, 4}, {8, 9, 10, 15}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) PutCode(memory, x, y, codes[y][x]);
}

static void pixels_in_every_format_through_the_power_on_palette(void** state) {
  Fixture* f = *state;
  PutPicture(f->memory);
  static const uint8_t codes[8] = {0, 1, 2, 4, 8, 9, 10, 15};
  static const uint8_t rgba[32] = {0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x77, 0xFF, 0x77, 0x00, 0x00,
                                   0xFF, 0x00, 0x77, 0x00, 0xFF, 0x44, 0x44, 0x44, 0xFF, 0x00, 0x00,
                                   0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  static const uint8_t bgra[32] = {0x00, 0x00, 0x00, 0xFF, 0x77, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x77,
                                   0xFF, 0x00, 0x77, 0x00, 0xFF, 0x44, 0x44, 0x44, 0xFF, 0xFF, 0x00,
                                   0x00, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  /* The packed formats are native words. */
  static const uint32_t xrgb[8] = {0x000000, 0x000077, 0x770000, 0x007700,
                                   0x444444, 0x0000FF, 0xFF0000, 0xFFFFFF};
  /* Each gun keeps its top bits. Level 7 is 77h, giving 0Eh in five bits and 1Dh in six: blue
     000Eh, red 7000h, green 03A0h. */
  static const uint16_t rgb565[8] = {0x0000, 0x000E, 0x7000, 0x03A0,
                                     0x4228, 0x001F, 0xF800, 0xFFFF};
  const struct {
    pc98drv_pixel_format format;
    /* Compared as raw bytes. The packed formats are listed as arrays of words, so their byte order
       follows the host, as the output's does. */
    const void* expected;
  } cases[] = {{PC98DRV_PIXELS_CODES, codes},   {PC98DRV_PIXELS_RGBA8888, rgba},
               {PC98DRV_PIXELS_BGRA8888, bgra}, {PC98DRV_PIXELS_XRGB8888, xrgb},
               {PC98DRV_PIXELS_RGB565, rgb565}, {PC98DRV_PIXELS_RGBA, rgba}};
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* Eight pixels of 1, 2 or 4 bytes: 32 bytes at most, which is what `out` holds. */
    const size_t bytes = 8 * PC98DRV_PIXEL_BYTES(cases[i].format);
    uint8_t out[32];
    memset(out, 0xEE, sizeof out);
    assert_int_equal(
        pc98drv_read_pixels(f->driver, cases[i].format, NULL, &kPicture, out, bytes, 0),
        PC98DRV_OK);
    assert_memory_equal(out, cases[i].expected, bytes);
    memset(out, 0xEE, sizeof out);
    /* The same bytes are expected from pc98drv_read_screen, which takes no palette, as from
       pc98drv_read_pixels with a NULL one. */
    assert_int_equal(pc98drv_read_screen(f->driver, cases[i].format, &kPicture, out, bytes, 0),
                     PC98DRV_OK);
    assert_memory_equal(out, cases[i].expected, bytes);
  }
  /* The exported palette is the one these colours came from, 4 bits a gun. */
  const pc98drv_palette* p = pc98drv_power_on_palette();
  /* Levels run from 0 to 15 and are shown times 17, so 7 becomes 77h and 15 becomes FFh in the
     tables above. */
  assert_int_equal(p->gun_bits, 4);
  static const uint8_t grey[3] = {4, 4, 4}, brightRed[3] = {15, 0, 0}, blue[3] = {0, 0, 7};
  assert_memory_equal(p->rgb[8], grey, 3);
  assert_memory_equal(p->rgb[10], brightRed, 3);
  assert_memory_equal(p->rgb[1], blue, 3);
}

static void pixels_through_a_callers_palette_of_either_depth(void** state) {
  Fixture* f = *state;
  PutPicture(f->memory);
  pc98drv_palette four = {4, {{0}}}, eight = {8, {{0}}};
  for (int c = 0; c < 16; ++c) {
    /* Each gun follows its own formula, so swapped guns or a wrong code would show. Code 9 has
       levels 9, 6 and 4, which read as 99h, 66h and 44h. */
    four.rgb[c][0] = (uint8_t)c, four.rgb[c][1] = (uint8_t)(15 - c),
    four.rgb[c][2] = (uint8_t)(c / 2);
    /* Levels of 8 bits are taken as they are: code 15 gives F0h, F0h and 0Fh. */
    eight.rgb[c][0] = (uint8_t)(16 * c), eight.rgb[c][1] = (uint8_t)(255 - c),
    eight.rgb[c][2] = (uint8_t)c;
  }
  uint8_t out[32];
  /* 4 bits a gun show as the level times 17: codes 0 1 2 4, then 8 9 10 15. */
  static const uint8_t fromFour[32] = {0x00, 0xFF, 0x00, 0xFF, 0x11, 0xEE, 0x00, 0xFF,
                                       0x22, 0xDD, 0x11, 0xFF, 0x44, 0xBB, 0x22, 0xFF,
                                       0x88, 0x77, 0x44, 0xFF, 0x99, 0x66, 0x44, 0xFF,
                                       0xAA, 0x55, 0x55, 0xFF, 0xFF, 0x00, 0x77, 0xFF};
  assert_int_equal(
      pc98drv_read_pixels(f->driver, PC98DRV_PIXELS_RGBA8888, &four, &kPicture, out, sizeof out, 0),
      PC98DRV_OK);
  assert_memory_equal(out, fromFour, sizeof fromFour);
  static const uint8_t fromEight[32] = {0x00, 0xFF, 0x00, 0xFF, 0x10, 0xFE, 0x01, 0xFF,
                                        0x20, 0xFD, 0x02, 0xFF, 0x40, 0xFB, 0x04, 0xFF,
                                        0x80, 0xF7, 0x08, 0xFF, 0x90, 0xF6, 0x09, 0xFF,
                                        0xA0, 0xF5, 0x0A, 0xFF, 0xF0, 0xF0, 0x0F, 0xFF};
  assert_int_equal(pc98drv_read_pixels(f->driver, PC98DRV_PIXELS_RGBA8888, &eight, &kPicture, out,
                                       sizeof out, 0),
                   PC98DRV_OK);
  assert_memory_equal(out, fromEight, sizeof fromEight);
  /* Codes are the codes whatever the palette. */
  uint8_t codes[8];
  assert_int_equal(pc98drv_read_pixels(f->driver, PC98DRV_PIXELS_CODES, &eight, &kPicture, codes,
                                       sizeof codes, 0),
                   PC98DRV_OK);
  assert_int_equal(codes[7], 15);

  /* No such palettes: a 4-bit level above 15, another depth. Nothing is written. */
  pc98drv_palette bad = four;
  /* Code 3 does not occur in the picture, so a refusal shows that the whole palette is checked,
     not just the colours in use. */
  bad.rgb[3][2] = 16;
  pc98drv_palette deep = eight;
  deep.gun_bits = 6;
  const pc98drv_palette* refused[] = {&bad, &deep};
  for (size_t i = 0; i < 2; ++i) {
    memset(out, 0xEE, sizeof out);
    assert_int_equal(pc98drv_read_pixels(f->driver, PC98DRV_PIXELS_XRGB8888, refused[i], &kPicture,
                                         out, sizeof out, 0),
                     PC98DRV_ERROR_ARGUMENT);
    for (size_t k = 0; k < sizeof out; ++k) assert_int_equal(out[k], 0xEE);
  }
}

static void pixels_keep_to_the_area_the_stride_and_the_size(void** state) {
  Fixture* f = *state;
  /* Across a plane byte's edge, and the screen's bottom right corner. */
  PutCode(f->memory, 7, 0, 3);
  /* Pixels 7 and 8 are the last of plane byte 0 and the first of byte 1. The area read next begins
     at x = 6, in the middle of a byte. */
  PutCode(f->memory, 8, 0, 12);
  PutCode(f->memory, 636, 398, 6);
  PutCode(f->memory, 639, 399, 15);
  uint8_t codes[4];
  const pc98drv_rect edge = {6, 0, 4, 1};
  assert_int_equal(
      pc98drv_read_pixels(f->driver, PC98DRV_PIXELS_CODES, NULL, &edge, codes, sizeof codes, 0),
      PC98DRV_OK);
  static const uint8_t edgeCodes[4] = {0, 3, 12, 0};
  assert_memory_equal(codes, edgeCodes, 4);

  /* Two rows of four RGB565 pixels, 10 bytes apart: the 2 bytes between stay as they were. */
  const pc98drv_rect corner = {636, 398, 4, 2};
  uint8_t out[20];
  memset(out, 0xEE, sizeof out);
  assert_int_equal(
      pc98drv_read_pixels(f->driver, PC98DRV_PIXELS_RGB565, NULL, &corner, out, 18, 10),
      PC98DRV_OK);
  uint16_t words[4];
  memcpy(words, out, 8);
  /* 7000h for red and 03A0h for green, each at level 7, with no blue. */
  assert_int_equal(words[0], 0x73A0); /* code 6: red and green at level 7 */
  assert_int_equal(words[1], 0);
  assert_int_equal(out[8], 0xEE);
  assert_int_equal(out[9], 0xEE);
  memcpy(words, out + 10, 8);
  /* Pixel (639, 399), code 15, is the fourth of the second row, which starts 10 bytes in. */
  assert_int_equal(words[3], 0xFFFF);
  assert_int_equal(out[18], 0xEE);

  /* Buffers that end before the last row, however the stride would wrap the end's sum. Nothing is
   * written. */
  const struct {
    pc98drv_rect area;
    /* Codes take one byte each, so the first case needs 10 + 4 = 14 bytes. In the second, SIZE_MAX
       - 1 + 4 would wrap to 2 and seem to fit in 16; in the third, twice the stride would wrap to
       0. */
    size_t size, stride;
    pc98drv_error expected;
  } cases[] = {
      {{636, 398, 4, 2}, 13, 10, PC98DRV_ERROR_BUFFER_SIZE},           /* one byte short */
      {{0, 0, 4, 2}, 16, SIZE_MAX - 1, PC98DRV_ERROR_BUFFER_SIZE},     /* stride + 4 wraps */
      {{0, 0, 4, 3}, 16, SIZE_MAX / 2 + 1, PC98DRV_ERROR_BUFFER_SIZE}, /* 2 x stride wraps */
      {{0, 0, 4, 1}, 3, SIZE_MAX, PC98DRV_ERROR_BUFFER_SIZE},
      {{0, 0, 4, 1}, 4, SIZE_MAX, PC98DRV_OK},       /* one row: the stride is never stepped */
      {{0, 0, 0, 5}, 0, 0, PC98DRV_OK},              /* nothing to write */
      {{0, 0, 4, 2}, 16, 3, PC98DRV_ERROR_ARGUMENT}, /* rows overlap */
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    uint8_t buffer[20];
    memset(buffer, 0xEE, sizeof buffer);
    assert_int_equal(pc98drv_read_pixels(f->driver, PC98DRV_PIXELS_CODES, NULL, &cases[i].area,
                                         buffer, cases[i].size, cases[i].stride),
                     cases[i].expected);
    if (cases[i].expected != PC98DRV_OK)
      for (size_t k = 0; k < sizeof buffer; ++k) assert_int_equal(buffer[k], 0xEE);
  }
}

/* Areas that leave the screen by a row or a column, and formats that are none of the listed
 * ones (among them values beyond the enum's range), are refused by both reads with a buffer
 * large enough for any of them: nothing is read from the bytes behind the screen, nothing
 * written. */
static void screen_reads_refuse_areas_off_the_screen_and_unlisted_formats(void** state) {
  Fixture* f = *state;
  /* Room for 641 x 401 pixels of 4 bytes, so the size of the buffer cannot be the reason for a
     refusal. */
  const size_t size = 641u * 401u * 4u;
  uint8_t* buffer = malloc(size);
  /* Some areas start on the screen and end one row or column beyond it, others start outside.
     INT32_MAX with width 1 would overflow a sum of x and width kept in 32 signed bits. */
  const pc98drv_rect areas[] = {
      {0, 1, 640, 400}, {1, 0, 640, 400}, {0, 0, 640, 401}, {0, 0, 641, 1},
      {0, 399, 1, 2},   {639, 0, 2, 1},   {-1, 0, 1, 1},    {0, -1, 1, 1},
      {0, 400, 1, 1},   {640, 0, 1, 1},   {0, 0, -1, 1},    {INT32_MAX, 0, 1, 1},
  };
  for (size_t i = 0; i < sizeof areas / sizeof areas[0]; ++i) {
    memset(buffer, 0xEE, size);
    assert_int_equal(
        pc98drv_read_pixels(f->driver, PC98DRV_PIXELS_CODES, NULL, &areas[i], buffer, size, 0),
        PC98DRV_ERROR_ARGUMENT);
    assert_int_equal(pc98drv_read_screen(f->driver, PC98DRV_PIXELS_RGBA, &areas[i], buffer, size,
                                         0),
                     PC98DRV_ERROR_ARGUMENT);
    for (size_t k = 0; k < size; ++k) assert_int_equal(buffer[k], 0xEE);
  }
  const int formats[] = {0, 3, 0x11, 0x34, 0x44, 99, 0x100, -1, INT_MAX, INT_MIN};
  for (size_t i = 0; i < sizeof formats / sizeof formats[0]; ++i) {
    const pc98drv_pixel_format format = (pc98drv_pixel_format)formats[i];
    memset(buffer, 0xEE, size);
    /* With no palette and no area both take their defaults, which leaves the format as the only
       fault. */
    assert_int_equal(pc98drv_read_pixels(f->driver, format, NULL, NULL, buffer, size, 0),
                     PC98DRV_ERROR_ARGUMENT);
    assert_int_equal(pc98drv_read_screen(f->driver, format, NULL, buffer, size, 0),
                     PC98DRV_ERROR_ARGUMENT);
    for (size_t k = 0; k < size; ++k) assert_int_equal(buffer[k], 0xEE);
  }
  free(buffer);
}

static void changes_are_the_bytes_that_differ_since_the_last_look(void** state) {
  Fixture* f = *state;
  Open(f->driver, 1);
  Call4(f->driver, "SetClipWindow", 0, 0, 639, 399);
  pc98drv_rect area;
  /* One byte for each screen row, set to 1 where the row changed and to 0 elsewhere. */
  uint8_t rows[400];
  /* The first look takes in whatever changed up to here. The second, with nothing in between, has
     to report an empty area. */
  assert_int_equal(pc98drv_take_changes(f->driver, &area, rows, sizeof rows), PC98DRV_OK);
  assert_int_equal(pc98drv_take_changes(f->driver, &area, rows, sizeof rows), PC98DRV_OK);
  assert_int_equal(area.width, 0);
  assert_int_equal(area.height, 0);

  Call1(f->driver, "SetColor", 1);
  Call4(f->driver, "FillRect", 13, 20, 30, 21); /* byte columns 1..3 of rows 20, 21 */
  Call4(f->driver, "Line", 100, 50, 100, 50);   /* byte column 12 of row 50 */
  assert_int_equal(pc98drv_take_changes(f->driver, &area, rows, sizeof rows), PC98DRV_OK);
  /* One box around both drawings, in whole bytes: columns 1 to 12 are x 8 to 103, and rows 20 to
     50 make 31. */
  assert_int_equal(area.x, 8);
  assert_int_equal(area.width, 8 * 12);
  assert_int_equal(area.y, 20);
  assert_int_equal(area.height, 31);
  /* The rows tell more than the box: 22 to 49 lie inside it but did not change. */
  for (int y = 0; y < 400; ++y) assert_int_equal(rows[y], y == 20 || y == 21 || y == 50);

  /* Drawn and undone between two looks: nothing changed. */
  const int xor = pc98drv_find_entry("SetXorMode");
  assert_int_equal(pc98drv_call(f->driver, xor, NULL, 0, NULL), PC98DRV_OK);
  /* Two XOR fills of the same area cancel out. The planes are compared by content, so the drawing
     calls themselves do not count as changes. */
  Call4(f->driver, "FillRect", 0, 0, 639, 399);
  Call4(f->driver, "FillRect", 0, 0, 639, 399);
  assert_int_equal(pc98drv_take_changes(f->driver, &area, NULL, 0), PC98DRV_OK);
  assert_int_equal(area.width, 0);
  /* Whoever writes the planes: a byte of the guest's own on row 399, column 79. */
  f->memory[Linear(0xE000, 399 * 80 + 79)] = 1;
  assert_int_equal(pc98drv_take_changes(f->driver, &area, NULL, 0), PC98DRV_OK);
  /* Byte column 79 begins at x = 79 * 8 = 632. The write came through no driver call and is found
     all the same. */
  assert_int_equal(area.x, 632);
  assert_int_equal(area.y, 399);
  assert_int_equal(area.width, 8);
  assert_int_equal(area.height, 1);
  /* One byte short of the 400 rows. The area may be NULL, as the rows may be in the calls above. */
  assert_int_equal(pc98drv_take_changes(f->driver, NULL, rows, 399), PC98DRV_ERROR_BUFFER_SIZE);
  assert_int_equal(pc98drv_take_changes(NULL, NULL, NULL, 0), PC98DRV_ERROR_ARGUMENT);
}

static void two_drivers_run_side_by_side(void** state) {
  Fixture* f = *state; /* built-in models over the test's memory */
  pc98drv_driver* other = NULL;
  assert_int_equal(pc98drv_create(NULL, 0, NULL, &other), PC98DRV_OK);
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  /* Loaded at a fixed segment in the second driver's own memory; the two address spaces are
     separate, so the segments cannot clash. */
  assert_int_equal(pc98drv_load_image(other, image, size, IMAGE_SEGMENT), PC98DRV_OK);
  Open(f->driver, 1);
  Open(other, 1);
  Call1(f->driver, "SetColor", 3);
  Call1(other, "SetColor", 6);
  uint32_t a = 0, b = 0;
  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_GET_COLOR, NULL, 0, &a), PC98DRV_OK);
  assert_int_equal(pc98drv_call(other, PC98DRV_ENTRY_GET_COLOR, NULL, 0, &b), PC98DRV_OK);
  /* Each driver reports the colour set on it, although the other was set in between. */
  assert_int_equal(a, 3);
  assert_int_equal(b, 6);
  assert_ptr_not_equal(pc98drv_memory(other, NULL), pc98drv_memory(f->driver, NULL));
  /* A driver created over the caller's memory hands back that very pointer, not a copy. */
  assert_ptr_equal(pc98drv_memory(f->driver, NULL), f->memory);
  free(image);
  pc98drv_destroy(other);
}

/* ---- save states ---------------------------------------------------------------------------- */

/* The driver's state, which the caller frees. */
static uint8_t* SaveState(const pc98drv_driver* d) {
  /* The size is asked without a driver, so it is the same for each of them, and states can be
     compared over their full length. */
  uint8_t* state = malloc(pc98drv_state_size());
  size_t written = 0;
  assert_int_equal(pc98drv_save_state(d, state, pc98drv_state_size(), &written), PC98DRV_OK);
  assert_int_equal(written, pc98drv_state_size());
  return state;
}

/* Saves afresh and compares all bytes. That works because saving the same state twice gives the
   same bytes. */
static void AssertStateIs(const pc98drv_driver* d, const uint8_t* expected) {
  uint8_t* now = SaveState(d);
  assert_memory_equal(now, expected, pc98drv_state_size());
  free(now);
}

/* The whole screen, one code per byte, so that pixel (x, y) is at 640 * y + x. The caller frees
   it. */
static uint8_t* Screen(const pc98drv_driver* d) {
  uint8_t* codes = malloc(640 * 400);
  assert_int_equal(pc98drv_read_screen(d, PC98DRV_PIXELS_CODES, NULL, codes, 640 * 400, 0),
                   PC98DRV_OK);
  return codes;
}

/* What the session draws after the save, on the saved driver and on the restored one. */
static void DrawMore(pc98drv_driver* d) {
  Call3(d, "SetCursor", 0, 0, 0); /* takes the arrow off with the bytes it covered */
  Call4(d, "Line", 90, 50, 140, 50);
  Call4(d, "FillRect", 200, 100, 300, 180);
}

static void state_continues_on_a_second_driver_over_the_restored_memory(void** state) {
  Fixture* f = *state; /* built-in models over the test's memory */
  Open(f->driver, 1);
  Call4(f->driver, "SetClipWindow", 0, 0, 639, 399);
  Call1(f->driver, "SetColor", 4); /* code 2 */
  Call4(f->driver, "FillRect", 96, 40, 127, 63);
  /* Comes before SetColor, because the colour map is applied when the colour is set: under this
     one index 3 becomes 15. */
  Call0(f->driver, "SetHighlightXorMode");
  Call1(f->driver, "SetColor", 3);           /* 15 under the highlight map */
  Call3(f->driver, "SetCursor", 1, 101, 45); /* an arrow over the block, off a byte boundary */

  /* Save: the guest memory is the emulator's own; the driver's state goes beside it. */
  const size_t size = pc98drv_state_size();
  /* Taken together with the copy of the memory and before DrawMore, so that both halves describe
     the same moment. */
  uint8_t* saved = SaveState(f->driver);
  /* The copy carries the screen planes, the image and the DOS blocks, all of which lie in guest
     memory; the state holds what the driver keeps outside it. */
  uint8_t* ram = malloc(MEMORY_SIZE);
  memcpy(ram, f->memory, MEMORY_SIZE);
  uint16_t segment = 0, offset = 0;
  /* The built-in DOS chose the image's segment, so it is asked for here. The second driver must
     attach the image at the same place. */
  assert_int_equal(pc98drv_entry_address(f->driver, PC98DRV_INIT_DRIVER, &segment, &offset),
                   PC98DRV_OK);
  DrawMore(f->driver);
  uint8_t* expected = Screen(f->driver);

  /* A second driver over the restored RAM, with the image the RAM holds, given the state. */
  uint8_t* memory = calloc(MEMORY_SIZE, 1);
  pc98drv_driver* second = NULL;
  assert_int_equal(pc98drv_create(memory, MEMORY_SIZE, NULL, &second), PC98DRV_OK);
  /* Copied after the driver was created, so the saved contents replace whatever creation wrote
     there. */
  memcpy(memory, ram, MEMORY_SIZE);
  /* The image already lies in the memory, but the driver has not been told of it; the state is
     accepted only after the attach. */
  assert_int_equal(pc98drv_restore_state(second, saved, size), PC98DRV_ERROR_NO_IMAGE);
  assert_int_equal(pc98drv_attach_image(second, segment), PC98DRV_OK);
  assert_int_equal(pc98drv_restore_state(second, saved, size), PC98DRV_OK);
  /* Checked before drawing, so a field lost in the restore is found even if it would not affect
     the picture. */
  AssertStateIs(second, saved);
  DrawMore(second);
  uint8_t* actual = Screen(second);
  assert_memory_equal(actual, expected, 640 * 400);
  /* Still XOR in colour 15: the line crosses the block as F ^ 2 and is F beside it; the arrow
   * went off with the bytes under it, the block's code 2. */
  assert_int_equal(actual[50 * 640 + 100], 0xD);
  assert_int_equal(actual[50 * 640 + 90], 0xF);
  /* Pixel (102, 46) lay in the cursor's cell at (101, 45) and shows the block again once the
     cursor is taken off. */
  assert_int_equal(actual[46 * 640 + 102], 2);
  uint8_t* first = SaveState(f->driver);
  /* After the same calls on both sides the two drivers must agree in their whole state, not only
     on the screen. */
  AssertStateIs(second, first);
  free(first);
  free(actual);
  free(expected);
  free(ram);
  free(saved);
  pc98drv_destroy(second);
  free(memory);
}

static void state_save_checks_its_buffer(void** state) {
  Fixture* f = *state;
  const size_t size = pc98drv_state_size();
  uint8_t* buffer = calloc(size + 1, 1);
  size_t written = 0;
  /* No buffer at all is the way to ask for the size: an error is returned, but the size is
     reported. */
  assert_int_equal(pc98drv_save_state(f->driver, NULL, 0, &written), PC98DRV_ERROR_BUFFER_SIZE);
  assert_int_equal(written, size);
  written = 0;
  assert_int_equal(pc98drv_save_state(f->driver, buffer, size - 1, &written),
                   PC98DRV_ERROR_BUFFER_SIZE);
  assert_int_equal(written, size);
  assert_int_equal(buffer[0], 0); /* nothing written */
  /* A guard just past the state's last byte; the larger buffer must not be filled beyond the
     state. */
  buffer[size] = 0xEE;
  assert_int_equal(pc98drv_save_state(f->driver, buffer, size + 1, NULL), PC98DRV_OK);
  /* The state begins with eight letters, followed by the version as a word, low byte first, at
     offset 8. */
  assert_memory_equal(buffer, "PC98DRVS", 8);
  assert_int_equal(Load16(buffer, 0, 8), 1);
  assert_int_equal(buffer[size], 0xEE); /* the state's own bytes only */
  assert_int_equal(pc98drv_save_state(NULL, buffer, size, NULL), PC98DRV_ERROR_ARGUMENT);
  assert_int_equal(pc98drv_restore_state(NULL, buffer, size), PC98DRV_ERROR_ARGUMENT);
  assert_int_equal(pc98drv_restore_state(f->driver, NULL, size), PC98DRV_ERROR_ARGUMENT);

  pc98drv_driver* unbound = NULL;
  assert_int_equal(pc98drv_create(NULL, 0, NULL, &unbound), PC98DRV_OK);
  /* A driver with no image has nothing to save. The buffer is large enough, so the image is the
     only thing missing. */
  assert_int_equal(pc98drv_save_state(unbound, buffer, size, NULL), PC98DRV_ERROR_NO_IMAGE);
  pc98drv_destroy(unbound);
  free(buffer);
}

/* CRC-32 as zip computes it: what a state's last four bytes hold over the bytes before them. */
static uint32_t Crc32(const uint8_t* bytes, size_t n) {
  /* The reflected form, one bit at a time: start with all bits set, shift right, invert at the
     end. The ASCII digits 123456789 give CBF43926h. */
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= bytes[i];
    for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}
/* Renews the checksum after a deliberate edit, low byte first in the last four bytes. Without it
   an edited state would be refused for its checksum, and the check of the field itself would not
   be reached. */
static void Sign(uint8_t* state, size_t size) {
  const uint32_t sum = Crc32(state, size - 4);
  for (int k = 0; k < 4; ++k) state[size - 4 + k] = (uint8_t)(sum >> (8 * k));
}

static void state_refusals_leave_the_driver_as_it_was(void** state) {
  Fixture* f = *state;
  Open(f->driver, 1);
  Call1(f->driver, "SetColor", 5);
  const size_t size = pc98drv_state_size();
  /* Normal mode and colour 5. The driver is then moved to XOR and colour 9, so that a refused
     restore which still changed something would show against `before`. */
  uint8_t* good = SaveState(f->driver);
  Call0(f->driver, "SetXorMode");
  Call1(f->driver, "SetColor", 9);
  uint8_t* before = SaveState(f->driver);
  assert_memory_not_equal(good, before, size);
  /* The 64 spare bytes are for the longer states built further down. */
  uint8_t* bad = malloc(size + 64);

  /* Truncated anywhere, from nothing to one byte short. */
  for (size_t n = 0; n < size; ++n)
    assert_int_equal(pc98drv_restore_state(f->driver, good, n), PC98DRV_ERROR_STATE);
  /* One comparison after the loop is enough: none of the prefixes may be accepted, and a change
     made by any of them would still show. */
  AssertStateIs(f->driver, before);

  /* Every bit flipped in turn: the version's are another version, the rest corrupt. */
  for (size_t i = 0; i < size; ++i) {
    for (int bit = 0; bit < 8; ++bit) {
      memcpy(bad, good, size);
      bad[i] ^= (uint8_t)(1u << bit);
      const pc98drv_error e = pc98drv_restore_state(f->driver, bad, size);
      /* Bytes 8 and 9 are the version. They are judged before the checksum, which no longer
         matches either, so a state of another version is reported as such and not as corrupt. */
      assert_int_equal(e, i == 8 || i == 9 ? PC98DRV_ERROR_STATE_VERSION : PC98DRV_ERROR_STATE);
    }
  }
  AssertStateIs(f->driver, before);

  /* Well-formed but for a field: a write mode that is neither OR nor XOR, correctly signed. The
   * write mode is the one byte that SetXorMode changes from the first state. */
  size_t mode = 0;
  uint8_t* xorOnly = NULL;
  {
    /* With the colour back at 5 the driver differs from `good` in the write mode alone, which is
       how the position of that byte is found without knowing the layout. */
    Call1(f->driver, "SetColor", 5);
    xorOnly = SaveState(f->driver); /* XOR mode, colour 5: differs from `good` in the mode */
    int differing = 0;
    /* Leaves out the 16 bytes at the front and the checksum at the end, which differs as soon as
       any other byte does. */
    for (size_t i = 16; i < size - 4; ++i) {
      if (xorOnly[i] != good[i]) {
        mode = i;
        ++differing;
      }
    }
    assert_int_equal(differing, 1);
    /* Colour 9 again, so the driver matches `before` for the comparison further down. */
    Call1(f->driver, "SetColor", 9);
  }
  memcpy(bad, good, size);
  bad[mode] = 0x7F;
  /* With a matching checksum, the value 7Fh itself has to be what is refused. */
  Sign(bad, size);
  assert_int_equal(pc98drv_restore_state(f->driver, bad, size), PC98DRV_ERROR_STATE);

  /* A future version, signed, longer, with its bytes all there. */
  memcpy(bad, good, size);
  memset(bad + size, 0xA5, 64);
  Store16(bad, 0, 8, 2);
  /* Offset 12 holds the total length, low byte first. It has to include the 64 added bytes for the
     state to be complete. */
  bad[12] = (uint8_t)(size + 64);
  bad[13] = (uint8_t)((size + 64) >> 8);
  Sign(bad, size + 64);
  /* Length and checksum are right, so only the version number stands against it. */
  assert_int_equal(pc98drv_restore_state(f->driver, bad, size + 64), PC98DRV_ERROR_STATE_VERSION);
  /* No state at all. */
  memcpy(bad, good, size);
  bad[7] = 'X';
  /* Signed again, so the changed eighth letter is the one thing wrong. */
  Sign(bad, size);
  assert_int_equal(pc98drv_restore_state(f->driver, bad, size), PC98DRV_ERROR_STATE);
  AssertStateIs(f->driver, before);
  uint32_t color = 0;
  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_GET_COLOR, NULL, 0, &color), PC98DRV_OK);
  assert_int_equal(color, 9);

  /* A driver whose image lies elsewhere refuses it; the good state, with bytes after it, is
   * taken where it was saved. */
  pc98drv_driver* moved = NULL;
  assert_int_equal(pc98drv_create(NULL, 0, NULL, &moved), PC98DRV_OK);
  size_t imageSize = 0;
  uint8_t* image = BuildImage(&imageSize);
  /* 100h paragraphs above the segment under which `good` was saved. */
  assert_int_equal(pc98drv_load_image(moved, image, imageSize, IMAGE_SEGMENT + 0x100), PC98DRV_OK);
  assert_int_equal(pc98drv_restore_state(moved, good, size), PC98DRV_ERROR_STATE_SEGMENT);
  memcpy(bad, good, size);
  memset(bad + size, 0xA5, 64);
  /* The bytes behind the state are ignored, because the state carries its own length; the same 64
     bytes counted in the length above were part of it. */
  assert_int_equal(pc98drv_restore_state(f->driver, bad, size + 64), PC98DRV_OK);
  AssertStateIs(f->driver, good);
  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_GET_COLOR, NULL, 0, &color), PC98DRV_OK);
  assert_int_equal(color, 5);
  free(image);
  pc98drv_destroy(moved);
  free(xorOnly);
  free(bad);
  free(before);
  free(good);
}

/* ---- recording ------------------------------------------------------------------------------ */

typedef struct Recording {
  char text[2048];
  int bad; /* a line not followed by its NUL */
} Recording;

/* Each line has to arrive NUL-terminated and with its true length. It comes without a newline,
   which is added here; a full buffer cuts the text instead of overflowing. */
static void Record(void* user, const char* line, size_t length) {
  Recording* r = user;
  if (line[length] != 0 || strlen(line) != length) r->bad = 1;
  strncat(r->text, line, sizeof r->text - strlen(r->text) - 1);
  strncat(r->text, "\n", sizeof r->text - strlen(r->text) - 1);
}

static void recorder_hands_each_call_to_its_sink_as_a_script_line(void** state) {
  Fixture* f = *state;
  Recording recording;
  memset(&recording, 0, sizeof recording);
  assert_int_equal(pc98drv_set_recorder(f->driver, Record, &recording), PC98DRV_OK);

  /* The quiet caller's word; the recorder writes it into the "init" line. */
  Store16(f->memory, CALLER_SEGMENT, 0x10 + 6, 0xA55A);
  assert_int_equal(pc98drv_init_driver(f->driver, CALLER_SEGMENT, 0x10, NULL), PC98DRV_OK);
  Open(f->driver, 2);
  Call1(f->driver, "SetColor", 12);
  /* Passed as FFFBh but recorded as -5: words are written as signed numbers. */
  Call4(f->driver, "Line", -5, 0, 639, 399);
  /* A string and a point list where the caller put them, then the same list again. */
  memcpy(f->memory + Linear(CALLER_SEGMENT, 0x0200),
         "\x03"
         "A\"b",
         4);
  /* The string's far address, then x and y. The recorder writes the string's characters in place
     of the address, with the quotation mark escaped. */
  const uint16_t text[] = {CALLER_SEGMENT, 0x0200, 10, 20};
  assert_int_equal(pc98drv_call(f->driver, pc98drv_find_entry("DrawText"), text, 4, NULL),
                   PC98DRV_OK);
  const uint16_t points[] = {100, 100, 5, 5, (uint16_t)-7, 3};
  for (int i = 0; i < 6; ++i)
    Store16(f->memory, CALLER_SEGMENT, (uint16_t)(0x0300 + 2 * i), points[i]);
  /* The count of points, then the far address of the list: 3 points are the 6 words stored above. */
  const uint16_t plot[] = {3, CALLER_SEGMENT, 0x0300};
  const int plotPoints = pc98drv_find_entry("PlotPoints");
  assert_int_equal(pc98drv_call(f->driver, plotPoints, plot, 3, NULL), PC98DRV_OK);
  /* The list is unchanged, so the second call refers to points1 and defines no new block. */
  assert_int_equal(pc98drv_call(f->driver, plotPoints, plot, 3, NULL), PC98DRV_OK);
  /* Through the trap as well; a refused call is no line. */
  const uint16_t color = 9;
  pc98drv_registers r = AtTrap(f, PC98DRV_ENTRY_SET_COLOR, &color, 1);
  assert_int_equal(pc98drv_trap(f->driver, &r), PC98DRV_OK);
  /* Refused for its word count, so it must leave no line after the trap's "SetColor 9". */
  assert_int_equal(pc98drv_call(f->driver, PC98DRV_ENTRY_SET_COLOR, NULL, 0, NULL),
                   PC98DRV_ERROR_WORD_COUNT);
  assert_string_equal(recording.text,
                      "init 0xA55A\n"
                      "OpenGraphics * 2 *\n"
                      "SetColor 12\n"
                      "Line -5 0 639 399\n"
                      "DrawText \"A\\\"b\" 10 20\n"
                      "words points1 100 100 5 5 -7 3\n"
                      "PlotPoints 3 @points1\n"
                      "PlotPoints 3 @points1\n"
                      "SetColor 9\n");
  assert_false(recording.bad);

  /* Stopped: nothing more. Set again: a new recording, its blocks defined afresh. */
  assert_int_equal(pc98drv_set_recorder(f->driver, NULL, NULL), PC98DRV_OK);
  /* Neither this call nor the next may reach the sink while no recorder is set. */
  Call1(f->driver, "SetColor", 1);
  assert_int_equal(pc98drv_call(f->driver, plotPoints, plot, 3, NULL), PC98DRV_OK);
  memset(&recording, 0, sizeof recording);
  assert_int_equal(pc98drv_set_recorder(f->driver, Record, &recording), PC98DRV_OK);
  assert_int_equal(pc98drv_call(f->driver, plotPoints, plot, 3, NULL), PC98DRV_OK);
  /* The block's number starts again at 1 and its words are written out once more, so the new
     recording can be read without the first. */
  assert_string_equal(recording.text,
                      "words points1 100 100 5 5 -7 3\n"
                      "PlotPoints 3 @points1\n");
  assert_int_equal(pc98drv_set_recorder(NULL, Record, &recording), PC98DRV_ERROR_ARGUMENT);
}

/* The platform trace's lines as `run --trace` writes them, from the events an emulator's services
 * see: each kind with the registers its functions read. */
static void trace_lines_are_those_of_run(void** state) {
  (void)state;
  static const struct {
    /* The initialisers are positional: kind, AH, BX, CX, DX, segment, port, value, interrupt flag,
       then the DOS result as carry, AX and BX. The segment is shown as DS or ES, depending on the
       function. */
    pc98drv_trace_event event;
    const char* line;
  } cases[] = {
      {{PC98DRV_TRACE_DISPLAY_BIOS, 0x40, 0, 0, 0, 0, 0, 0, 0, {0, 0, 0}},
       "7: init: int 18h AH=40\n"},
      {{PC98DRV_TRACE_DISPLAY_BIOS, 0x42, 0, 0xC012, 0, 0, 0, 0, 0, {0, 0, 0}},
       "7: init: int 18h AH=42 CH=C0\n"},
      {{PC98DRV_TRACE_DISPLAY_BIOS, 0x43, 0x0040, 0, 0, 0x1234, 0, 0, 0, {0, 0, 0}},
       "7: init: int 18h AH=43 DS:BX=1234:0040\n"},
      {{PC98DRV_TRACE_PORT_OUT, 0, 0, 0, 0, 0, 0x6A, 0x01, 0, {0, 0, 0}},
       "7: init: out 6Ah, 01h\n"},
      {{PC98DRV_TRACE_PORT_OUT, 0, 0, 0, 0, 0, 0x1A6, 0xFF, 0, {0, 0, 0}},
       "7: init: out 01A6h, FFh\n"},
      {{PC98DRV_TRACE_DOS, 0x48, 0x0400, 0, 0, 0, 0, 0, 0, {1, 8, 0x0123}},
       "7: init: int 21h AH=48 BX=0400 -> CF=1 AX=0008 BX=0123\n"},
      {{PC98DRV_TRACE_DOS, 0x49, 0, 0, 0, 0x2000, 0, 0, 0, {0, 0x2000, 0}},
       "7: init: int 21h AH=49 ES=2000 -> CF=0 AX=2000\n"},
      {{PC98DRV_TRACE_DOS, 0x09, 0, 0, 0x0007, 0x3000, 0, 0, 0, {0, 0x0924, 0}},
       "7: init: int 21h AH=09 DS:DX=3000:0007 -> AL=24\n"},
      {{PC98DRV_TRACE_INTERRUPT_FLAG, 0, 0, 0, 0, 0, 0, 0, 1, {0, 0, 0}}, "7: init: sti\n"},
  };
  char text[80];
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* The 7 and "init" are the caller's own number and label, and open each line. */
    const size_t n = pc98drv_trace_line(&cases[i].event, 7, "init", text, sizeof text);
    assert_string_equal(text, cases[i].line);
    /* The length counts the newline but not the terminator. */
    assert_int_equal(n, strlen(cases[i].line));
  }
  assert_string_equal(pc98drv_trace_header(), "# pc98drv platform trace, format 1\n");
  /* Cut to the buffer, the whole length still told; nothing for no event or an unknown kind. */
  char small[6];
  assert_int_equal(pc98drv_trace_line(&cases[0].event, 7, "init", small, sizeof small),
                   strlen(cases[0].line));
  /* Six bytes hold five characters and the terminator, while the returned length is still that of
     the uncut line. */
  assert_string_equal(small, "7: in");
  /* With no buffer the call only measures the line. */
  assert_int_equal(pc98drv_trace_line(&cases[0].event, 7, "init", NULL, 0), strlen(cases[0].line));
  assert_int_equal(pc98drv_trace_line(NULL, 7, "init", text, sizeof text), 0);
  pc98drv_trace_event unknown = cases[0].event;
  /* A number that stands for none of the four kinds used above; no line is made and 0 is returned. */
  unknown.kind = 9;
  assert_int_equal(pc98drv_trace_line(&unknown, 7, "init", text, sizeof text), 0);
}

int main(void) {
  /* CMocka runs setup and teardown around each test, so no driver outlives the test it was made
     for. Tests that compare the service log or stage a trap use SetUpCallbacks; those on pixels,
     changes and states use SetUpBuiltIn; tests without a fixture create what they need. */
  const struct CMUnitTest tests[] = {
      cmocka_unit_test(error_texts_and_version),
      cmocka_unit_test(trace_lines_are_those_of_run),
      cmocka_unit_test(entry_table_describes_every_entry),
      cmocka_unit_test(create_checks_its_arguments),
      cmocka_unit_test(own_memory_and_builtin_dos),
      cmocka_unit_test_setup_teardown(image_is_built_measured_loaded_and_attached, SetUpCallbacks,
                                      TearDown),
      cmocka_unit_test_setup_teardown(services_are_asked_in_the_drivers_order, SetUpCallbacks,
                                      TearDown),
      cmocka_unit_test_setup_teardown(handshake_writes_the_block_and_prints_for_a_loud_caller,
                                      SetUpCallbacks, TearDown),
      cmocka_unit_test(absent_services_answer_as_a_platform_without_them),
      cmocka_unit_test_setup_teardown(call_checks_index_and_words_and_returns_each_result_kind,
                                      SetUpCallbacks, TearDown),
      cmocka_unit_test_setup_teardown(trap_runs_the_entry_and_hands_back_the_registers,
                                      SetUpCallbacks, TearDown),
      cmocka_unit_test_setup_teardown(trap_elsewhere_than_an_entry_changes_nothing, SetUpCallbacks,
                                      TearDown),
      cmocka_unit_test_setup_teardown(screen_reads_as_codes_and_rgba, SetUpBuiltIn, TearDown),
      cmocka_unit_test_setup_teardown(pixels_in_every_format_through_the_power_on_palette,
                                      SetUpBuiltIn, TearDown),
      cmocka_unit_test_setup_teardown(pixels_through_a_callers_palette_of_either_depth,
                                      SetUpBuiltIn, TearDown),
      cmocka_unit_test_setup_teardown(pixels_keep_to_the_area_the_stride_and_the_size, SetUpBuiltIn,
                                      TearDown),
      cmocka_unit_test_setup_teardown(screen_reads_refuse_areas_off_the_screen_and_unlisted_formats,
                                      SetUpBuiltIn, TearDown),
      cmocka_unit_test_setup_teardown(changes_are_the_bytes_that_differ_since_the_last_look,
                                      SetUpBuiltIn, TearDown),
      cmocka_unit_test_setup_teardown(two_drivers_run_side_by_side, SetUpBuiltIn, TearDown),
      cmocka_unit_test_setup_teardown(state_continues_on_a_second_driver_over_the_restored_memory,
                                      SetUpBuiltIn, TearDown),
      cmocka_unit_test_setup_teardown(state_save_checks_its_buffer, SetUpBuiltIn, TearDown),
      cmocka_unit_test_setup_teardown(state_refusals_leave_the_driver_as_it_was, SetUpBuiltIn,
                                      TearDown),
      cmocka_unit_test_setup_teardown(recorder_hands_each_call_to_its_sink_as_a_script_line,
                                      SetUpCallbacks, TearDown),
  };
  /* The return value is the number of failed tests, so the process ends with 0 only when all have
     passed. */
  return cmocka_run_group_tests(tests, NULL, NULL);
}
