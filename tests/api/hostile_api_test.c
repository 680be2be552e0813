/* The C interface held by an embedder that makes mistakes, and by services and guests that
 * lie: sizes at their limits, services tables cut short, guest copies of the image that are not
 * quite the image, callbacks that call their driver again, DOS answers that cannot be true,
 * data that lies in the planes it is drawn into. Each case through pc98drv.h alone. */
/* CMocka's header needs these before it. */
/* clang-format off */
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

#define MEMORY_SIZE 0x100000u
#define CALLER 0x1000u  /* the test's data: parameter block at 0010h, images from 0100h */
#define IMAGE 0x2000u /* where the test loads the image itself */
#define GUEST_COPY 0x6000u

enum { kOpenGraphics = 0, kCloseGraphics = 1, kGetWorkBuffer = 4, kSetColor = 8 };

static uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (((uint32_t)segment << 4) + offset) & (MEMORY_SIZE - 1);
}

static uint8_t* BuildImage(size_t* size) {
  pc98drv_build_image(NULL, 0, size);
  uint8_t* image = malloc(*size);
  assert_int_equal(pc98drv_build_image(image, *size, size), PC98DRV_OK);
  return image;
}

static void Call(pc98drv_driver* d, const char* name, const uint16_t* words, size_t n) {
  assert_int_equal(pc98drv_call(d, pc98drv_find_entry(name), words, n, NULL), PC98DRV_OK);
}

/* OpenGraphics with its cells in the caller block, then the whole screen as the clip window. */
static void Open(pc98drv_driver* d) {
  const uint16_t open[] = {CALLER, 0x0008, 1, CALLER, 0x000A};
  Call(d, "OpenGraphics", open, 5);
  const uint16_t clip[] = {0, 0, 639, 399};
  Call(d, "SetClipWindow", clip, 4);
}

static uint32_t WorkBufferLinear(pc98drv_driver* d) {
  uint32_t far = 0;
  assert_int_equal(pc98drv_call(d, kGetWorkBuffer, NULL, 0, &far), PC98DRV_OK);
  return Linear((uint16_t)(far >> 16), (uint16_t)far);
}

/* A driver on the built-in models over the test's memory, the image at IMAGE. */
typedef struct Fixture {
  uint8_t* memory;
  pc98drv_driver* driver;
} Fixture;

static int SetUp(void** state) {
  Fixture* f = calloc(1, sizeof *f);
  f->memory = calloc(MEMORY_SIZE, 1);
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  pc98drv_error e = pc98drv_create(f->memory, MEMORY_SIZE, NULL, &f->driver);
  if (e == PC98DRV_OK) e = pc98drv_load_image(f->driver, image, size, IMAGE);
  free(image);
  *state = f;
  return e == PC98DRV_OK ? 0 : -1;
}

static int TearDown(void** state) {
  Fixture* f = *state;
  pc98drv_destroy(f->driver);
  free(f->memory);
  free(f);
  return 0;
}

/* ---- sizes that must not wrap ----------------------------------------------------------- */

/* A turned image may be built only when (lastColumn + 9) x (lastRow + 9) <= 65527, the product
 * taken in full: near FFFFh it wraps 32 bits to a small number, and the turn would walk four
 * thousand million pixels. Refused, it draws nothing and leaves the work buffer alone. */
static void put_image_orients_only_within_the_limit_taken_in_full(void** state) {
  Fixture* f = *state;
  Open(f->driver);
  const uint16_t color[] = {15};
  Call(f->driver, "SetColor", color, 1);
  memset(f->memory + Linear(CALLER, 0x0100), 0xFF, 0x100);
  const struct {
    uint16_t lastColumn, lastRow;
    int turned;
  } cases[] = {
      {68, 842, 1},        /* 77 x 851 = 65527, the limit itself */
      {0, 7272, 0},        /* 9 x 7281 = 65529 */
      {0xFFF0, 0xFFFF, 0}, /* 65529 x 65544, 65480 in 32 bits */
      {0xFFFF, 0xFFF6, 0}, /* 65544 x 65535 */
      {0xFFFF, 0xFFFF, 0},
  };
  uint8_t* planes = malloc(MEMORY_SIZE);
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    for (int orientation = 1; orientation <= 7; orientation += 3) {
      const uint32_t wb = WorkBufferLinear(f->driver);
      memset(f->memory + wb, 0xA5, 16384);
      memcpy(planes, f->memory, MEMORY_SIZE);
      const uint16_t words[] = {
          CALLER, 0x0100, 1, 1, 0, 0, cases[i].lastColumn, cases[i].lastRow, (uint16_t)orientation};
      Call(f->driver, "PutImageRel", words, 9);
      int changed = memcmp(planes, f->memory, MEMORY_SIZE) != 0;
      assert_int_equal(changed, cases[i].turned);
    }
  }
  free(planes);
}

typedef struct Lines {
  char text[4096];
} Lines;

static void Keep(void* user, const char* line, size_t length) {
  Lines* l = user;
  (void)length;
  strncat(l->text, line, sizeof l->text - strlen(l->text) - 2);
  strcat(l->text, "\n");
}

/* The recorder copies what the call reads: a turn past the limit reads nothing, so the image is
 * its address, not 512 MiB of data; within the limit the source's rows are a block. */
static void recorder_copies_only_what_a_turn_reads(void** state) {
  Fixture* f = *state;
  Open(f->driver);
  Lines lines;
  memset(&lines, 0, sizeof lines);
  assert_int_equal(pc98drv_set_recorder(f->driver, Keep, &lines), PC98DRV_OK);
  memset(f->memory + Linear(CALLER, 0x0100), 0x81, 2);
  const uint16_t wrapping[] = {CALLER, 0x0100, 1, 1, 0, 0, 0xFFF0, 0xFFFF, 1};
  Call(f->driver, "PutImageRel", wrapping, 9);
  const uint16_t small[] = {CALLER, 0x0100, 8, 1, 0, 0, 7, 1, 1};
  Call(f->driver, "PutImageRel", small, 9);
  assert_string_equal(lines.text,
                      "PutImageRel 1000:0100 1 1 0 0 -16 -1 1\n"
                      "data image1 0x81 0x81\n"
                      "PutImageRel @image1 8 1 0 0 7 1 1\n");
  pc98drv_set_recorder(f->driver, NULL, NULL);
}

/* ---- the services table ----------------------------------------------------------------- */

typedef struct Counts {
  int allocations, frees;
} Counts;

static pc98drv_dos_result CountAllocate(void* user, uint16_t paragraphs) {
  Counts* c = user;
  pc98drv_dos_result r = {0, (uint16_t)(0x5000 + paragraphs), 0};
  ++c->allocations;
  return r;
}
static pc98drv_dos_result CountFree(void* user, uint16_t segment) {
  Counts* c = user;
  pc98drv_dos_result r = {0, segment, 0};
  ++c->frees;
  return r;
}

/* A table holds whole members: its size is sizeof(pc98drv_services), more for a newer header, or
 * the offset of the first member left out. A size that ends inside a member is refused, so that
 * no half pointer is ever called. */
static void services_size_must_end_on_a_whole_member(void** state) {
  (void)state;
  const size_t allocate = offsetof(pc98drv_services, dos_allocate);
  const size_t freeAt = offsetof(pc98drv_services, dos_free);
  const struct {
    size_t size;
    pc98drv_error created;
    int allocates; /* dos_allocate taken */
  } cases[] = {
      {sizeof(pc98drv_services), PC98DRV_OK, 1},
      {sizeof(pc98drv_services) + 8, PC98DRV_OK, 1}, /* a newer header's table */
      {allocate, PC98DRV_OK, 0},                     /* no callback at all */
      {freeAt, PC98DRV_OK, 1},                       /* dos_allocate alone */
      {allocate + 4, PC98DRV_ERROR_ARGUMENT, 0},     /* half of dos_allocate */
      {freeAt + 1, PC98DRV_ERROR_ARGUMENT, 0},
      {sizeof(pc98drv_services) - 1, PC98DRV_ERROR_ARGUMENT, 0},
      {allocate - 1, PC98DRV_ERROR_ARGUMENT, 0},
      {0, PC98DRV_ERROR_ARGUMENT, 0},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* The members past the size are garbage, as in a caller's smaller struct. */
    union {
      pc98drv_services s;
      unsigned char bytes[sizeof(pc98drv_services) + 8];
    } table;
    memset(&table, 0x5A, sizeof table);
    Counts counts = {0, 0};
    table.s.size = cases[i].size;
    table.s.user = &counts;
    table.s.dos_allocate = CountAllocate;
    if (cases[i].size >= offsetof(pc98drv_services, dos_resize)) table.s.dos_free = CountFree;
    pc98drv_driver* d = NULL;
    assert_int_equal(pc98drv_create(NULL, 0, &table.s, &d), cases[i].created);
    if (d == NULL) continue;
    uint16_t segment = 0;
    const pc98drv_error e = pc98drv_allocate_block(d, 0x10, &segment);
    assert_int_equal(e, cases[i].allocates ? PC98DRV_OK : PC98DRV_ERROR_DOS);
    assert_int_equal(counts.allocations, cases[i].allocates);
    pc98drv_destroy(d);
  }
}

/* ---- one check of the image, for load and attach ------------------------------------------ */

/* Every edit of the image that pc98drv_load_image refuses in a file, pc98drv_attach_image
 * refuses in a guest's copy at GUEST_COPY: a return stub or an entry's code changed, a sign-on
 * byte that is no text, the DriverName segment not relocated; and a copy that runs past 1 MiB. */
static void attach_refuses_what_load_refuses(void** state) {
  Fixture* f = *state;
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  const uint16_t trap0 = 0xDB + 6; /* OpenGraphics: CD F1 00, then its jump E9 rr rr */
  const struct {
    const char* what;
    uint16_t offset; /* in the load image */
    uint8_t byte;
    uint16_t segment;
    pc98drv_error expected;
  } cases[] = {
      {"as built", 0, 0, GUEST_COPY, PC98DRV_OK},
      {"a bare RETF for the stub of 2 bytes", 0x58, 0xCB, GUEST_COPY, PC98DRV_ERROR_BAD_IMAGE},
      {"the stub of 4 bytes removing 6", 0x5C, 0x06, GUEST_COPY, PC98DRV_ERROR_BAD_IMAGE},
      {"an entry's jump moved", (uint16_t)(trap0 + 4), 0xFD, GUEST_COPY, PC98DRV_ERROR_BAD_IMAGE},
      {"an entry trapping with another index", (uint16_t)(trap0 + 2), 7, GUEST_COPY,
       PC98DRV_ERROR_BAD_IMAGE},
      {"a '$' in the sign-on line", 0x20, '$', GUEST_COPY, PC98DRV_ERROR_BAD_IMAGE},
      {"an entry table word", 0x73, 0xE7, GUEST_COPY, PC98DRV_ERROR_BAD_IMAGE},
      {"past 1 MiB", 0, 0, 0xFC00, PC98DRV_ERROR_BAD_IMAGE},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* The file, edited; then what the guest places: its load image, relocated for the segment. */
    uint8_t* file = malloc(size);
    memcpy(file, image, size);
    if (cases[i].offset != 0) file[512 + cases[i].offset] = cases[i].byte;
    const uint32_t at = Linear(cases[i].segment, 0);
    const size_t placed = size - 512 < MEMORY_SIZE - at ? size - 512 : MEMORY_SIZE - at;
    memcpy(f->memory + at, file + 512, placed);
    const uint16_t name = (uint16_t)(cases[i].segment + 875);
    f->memory[at + 5] = (uint8_t)name;
    f->memory[at + 6] = (uint8_t)(name >> 8);

    uint8_t* before = malloc(MEMORY_SIZE);
    memcpy(before, f->memory, MEMORY_SIZE);
    const pc98drv_error attached = pc98drv_attach_image(f->driver, cases[i].segment);
    const pc98drv_error loaded = pc98drv_load_image(f->driver, file, size, cases[i].segment);
    if (attached != cases[i].expected || loaded != cases[i].expected)
      fail_msg("%s: attach %d, load %d", cases[i].what, attached, loaded);
    if (loaded != PC98DRV_OK) assert_memory_equal(before, f->memory, MEMORY_SIZE);
    /* Not relocated: a copy moved from elsewhere is no image of this segment. */
    if (cases[i].expected == PC98DRV_OK) {
      f->memory[at + 5] = (uint8_t)(name + 1);
      assert_int_equal(pc98drv_attach_image(f->driver, cases[i].segment), PC98DRV_ERROR_BAD_IMAGE);
    }
    free(before);
    free(file);
  }
  free(image);
}

/* ---- refusals that change nothing ------------------------------------------------------- */

/* After OpenGraphics and CloseGraphics the built-in arena holds free blocks side by side (the
 * spacer, the work buffer, the empty rest). A request larger than all of them together is
 * refused without joining them: not a byte of the memory changes. A request that fits joins them
 * and is granted from the first. */
static void refused_builtin_allocation_changes_no_memory(void** state) {
  Fixture* f = *state;
  uint16_t first = 0;
  assert_int_equal(pc98drv_allocate_block(f->driver, 1205, &first), PC98DRV_OK);
  Open(f->driver);
  assert_int_equal(pc98drv_call(f->driver, kCloseGraphics, NULL, 0, NULL), PC98DRV_OK);
  uint8_t* before = malloc(MEMORY_SIZE);
  memcpy(before, f->memory, MEMORY_SIZE);
  uint16_t segment = 0x1234;
  assert_int_equal(pc98drv_allocate_block(f->driver, 0xFFFF, &segment), PC98DRV_ERROR_DOS);
  assert_int_equal(segment, 0x1234);
  assert_memory_equal(before, f->memory, MEMORY_SIZE);
  /* All the free memory behind the first block: up to 9FFFh, less its own control block. */
  const uint16_t rest = (uint16_t)(0xA000 - (first + 1205) - 1);
  assert_int_equal(pc98drv_allocate_block(f->driver, (uint16_t)(rest + 1), &segment),
                   PC98DRV_ERROR_DOS);
  assert_memory_equal(before, f->memory, MEMORY_SIZE);
  assert_int_equal(pc98drv_allocate_block(f->driver, rest, &segment), PC98DRV_OK);
  assert_int_equal(segment, first + 1205 + 1);
  free(before);
}

/* ---- callbacks that call their driver again ----------------------------------------------- */

typedef struct Reentry {
  pc98drv_driver* self;
  pc98drv_driver* other;
  uint8_t* image;
  size_t imageSize;
  int calls;     /* callbacks made */
  int refused;   /* calls of `self` from them that returned PC98DRV_ERROR_BUSY */
  int wrong;     /* calls of `self` that returned anything else, or of `other` that failed */
  uint16_t next; /* where the next block is granted */
} Reentry;

/* Every function of its own driver that would change it, from inside a callback. */
static void CallBack(Reentry* r) {
  if (r->self == NULL) return;
  ++r->calls;
  const uint16_t color[] = {3};
  pc98drv_registers regs;
  memset(&regs, 0, sizeof regs);
  uint8_t state[16] = {0};
  uint16_t segment = 0, offset = 0;
  const pc98drv_error busy[] = {
      pc98drv_call(r->self, kSetColor, color, 1, NULL),
      pc98drv_trap(r->self, &regs),
      pc98drv_init_driver(r->self, CALLER, 0x10, NULL),
      pc98drv_allocate_block(r->self, 1, &segment),
      pc98drv_load_image(r->self, r->image, r->imageSize, 0x7000),
      pc98drv_attach_image(r->self, IMAGE),
      pc98drv_restore_state(r->self, state, sizeof state),
      pc98drv_save_state(r->self, state, sizeof state, NULL),
      pc98drv_take_changes(r->self, NULL, NULL, 0),
      pc98drv_set_recorder(r->self, NULL, NULL),
  };
  for (size_t i = 0; i < sizeof busy / sizeof busy[0]; ++i) {
    if (busy[i] == PC98DRV_ERROR_BUSY) {
      ++r->refused;
    } else {
      ++r->wrong;
    }
  }
  /* Reading its own driver, and calling another, are fine: the screen reads both, the caller's
   * palette too, and they see the planes as the call has drawn them so far. */
  if (pc98drv_entry_address(r->self, 0, &segment, &offset) != PC98DRV_OK) ++r->wrong;
  if (pc98drv_memory(r->self, NULL) == NULL) ++r->wrong;
  uint8_t pixel = 0xEE;
  const pc98drv_rect one = {0, 0, 1, 1};
  if (pc98drv_read_screen(r->self, PC98DRV_PIXELS_CODES, &one, &pixel, 1, 0) != PC98DRV_OK)
    ++r->wrong;
  pc98drv_palette palette = {8, {{0}}};
  palette.rgb[0][0] = 0x12, palette.rgb[0][1] = 0x34, palette.rgb[0][2] = 0x56;
  uint8_t rgba[4] = {0};
  if (pc98drv_read_pixels(r->self, PC98DRV_PIXELS_RGBA8888, &palette, &one, rgba, 4, 0) !=
          PC98DRV_OK ||
      (pixel == 0 && (rgba[0] != 0x12 || rgba[1] != 0x34 || rgba[2] != 0x56)))
    ++r->wrong;
  if (r->other != NULL && pc98drv_call(r->other, kSetColor, color, 1, NULL) != PC98DRV_OK)
    ++r->wrong;
}

static pc98drv_dos_result ReenterAllocate(void* user, uint16_t paragraphs) {
  Reentry* re = user;
  pc98drv_dos_result r = {0, re->next, 0};
  CallBack(re);
  if (paragraphs >= 0x8000) {
    r.carry = 1, r.ax = 8, r.bx = 0x4000;
    return r;
  }
  re->next = (uint16_t)(re->next + paragraphs);
  return r;
}
static pc98drv_dos_result ReenterFree(void* user, uint16_t segment) {
  pc98drv_dos_result r = {0, segment, 0};
  CallBack(user);
  return r;
}
static void ReenterBios(void* user, uint8_t ah, uint16_t bx, uint16_t cx, uint16_t ds) {
  (void)ah, (void)bx, (void)cx, (void)ds;
  CallBack(user);
}
static void ReenterFlag(void* user, int enabled) {
  (void)enabled;
  CallBack(user);
}
static void ReenterSink(void* user, const char* line, size_t length) {
  (void)line, (void)length;
  CallBack(user);
}

/* A callback that calls its driver again gets PC98DRV_ERROR_BUSY from all that would change
 * it, and the call it interrupted ends as it would have: OpenGraphics draws the same screen and
 * reports the same work buffer with services and a recorder that call back as without. */
static void callbacks_that_call_their_driver_get_busy(void** state) {
  (void)state;
  Reentry r;
  memset(&r, 0, sizeof r);
  r.next = 0x5000;
  r.image = BuildImage(&r.imageSize);
  uint8_t* memory = calloc(MEMORY_SIZE, 1);
  pc98drv_services s;
  memset(&s, 0, sizeof s);
  s.size = sizeof s;
  s.user = &r;
  s.dos_allocate = ReenterAllocate;
  s.dos_free = ReenterFree;
  s.display_bios = ReenterBios;
  s.interrupt_flag = ReenterFlag;
  assert_int_equal(pc98drv_create(memory, MEMORY_SIZE, &s, &r.self), PC98DRV_OK);
  assert_int_equal(pc98drv_create(NULL, 0, NULL, &r.other), PC98DRV_OK);
  assert_int_equal(pc98drv_load_image(r.self, r.image, r.imageSize, IMAGE), PC98DRV_OK);
  assert_int_equal(pc98drv_load_image(r.other, r.image, r.imageSize, IMAGE), PC98DRV_OK);
  assert_int_equal(pc98drv_set_recorder(r.self, ReenterSink, &r), PC98DRV_OK);
  Open(r.self);
  const uint16_t color[] = {12};
  Call(r.self, "SetColor", color, 1);
  const uint16_t rect[] = {8, 8, 100, 40};
  Call(r.self, "FillRect", rect, 4);
  assert_true(r.calls > 10);
  assert_int_equal(r.wrong, 0);
  assert_string_equal(pc98drv_strerror(PC98DRV_ERROR_BUSY),
                      "called from a callback inside a call of the same driver");
  assert_int_equal(r.refused, 10 * r.calls);
  /* The interrupted calls did their work: the colour is the one set, the rectangle drawn. */
  uint32_t got = 0;
  assert_int_equal(pc98drv_call(r.self, 7, NULL, 0, &got), PC98DRV_OK);
  assert_int_equal(got, 12);
  uint8_t pixel = 0;
  const pc98drv_rect at = {50, 20, 1, 1};
  assert_int_equal(pc98drv_read_screen(r.self, PC98DRV_PIXELS_CODES, &at, &pixel, 1, 0),
                   PC98DRV_OK);
  assert_int_not_equal(pixel, 0);
  /* Outside a callback the driver answers again. */
  assert_int_equal(pc98drv_set_recorder(r.self, NULL, NULL), PC98DRV_OK);
  pc98drv_driver* self = r.self;
  r.self = NULL;
  pc98drv_destroy(self);
  pc98drv_destroy(r.other);
  free(memory);
  free(r.image);
}

/* ---- DOS answers that cannot be true ------------------------------------------------------ */

typedef struct Liar {
  uint16_t segment; /* every block granted here, whatever was asked */
} Liar;

static pc98drv_dos_result LieAllocate(void* user, uint16_t paragraphs) {
  const Liar* l = user;
  pc98drv_dos_result r = {0, l->segment, 0};
  if (paragraphs == 0xFF00) r.carry = 1, r.ax = 8, r.bx = 0x9000; /* the probe fails */
  return r;
}

/* A work buffer granted at FFFFh runs past the 1 MiB: the turn of an image and SaveRect wrap
 * into 00000h on, as the 8086 addresses it, and write nothing else. One
 * granted over the image overwrites its code, after which a trap of an entry there is no entry
 * and pc98drv_call goes on. Every write stays inside the caller's memory. */
static void impossible_dos_answers_stay_inside_the_memory(void** state) {
  (void)state;
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  uint8_t* memory = calloc(MEMORY_SIZE, 1);
  uint8_t* before = malloc(MEMORY_SIZE);
  const uint16_t color[] = {15};
  const uint16_t rect[] = {0, 0, 63, 7};
  for (int overImage = 0; overImage <= 1; ++overImage) {
    memset(memory, 0, MEMORY_SIZE);
    Liar liar = {overImage ? (uint16_t)IMAGE : (uint16_t)0xFFFF};
    pc98drv_services s;
    memset(&s, 0, sizeof s);
    s.size = sizeof s;
    s.user = &liar;
    s.dos_allocate = LieAllocate;
    pc98drv_driver* d = NULL;
    assert_int_equal(pc98drv_create(memory, MEMORY_SIZE, &s, &d), PC98DRV_OK);
    assert_int_equal(pc98drv_load_image(d, image, size, IMAGE), PC98DRV_OK);
    Open(d);
    Call(d, "SetColor", color, 1);
    Call(d, "FillRect", rect, 4);
    if (!overImage) {
      assert_int_equal(WorkBufferLinear(d), 0xFFFF0);
      memcpy(before, memory, MEMORY_SIZE);
      Call(d, "SaveRect", rect, 4); /* 3 planes x 8 rows x 8 bytes of FFh: 16 bytes, then 176 */
      memset(before + 0xFFFF0, 0xFF, 16);
      memset(before, 0xFF, 176);
      assert_memory_equal(before, memory, MEMORY_SIZE);
      /* A quarter turn of 16 x 16 pixels: its 32 bytes from work buffer offset 0 on. */
      memset(memory + Linear(CALLER, 0x0100), 0xFF, 32);
      const uint16_t turn[] = {CALLER, 0x0100, 16, 2, 100, 100, 15, 15, 1};
      Call(d, "PutImageRel", turn, 9);
      assert_int_equal(memory[0xFFFF0], 0xFF);
      assert_int_equal(memory[0x00000], 0xFF); /* byte 16 of the turn */
      assert_int_equal(memory[0x0000F], 0xFF); /* its last */
      assert_int_equal(memory[0x00010], 0x00);
    } else {
      assert_int_equal(WorkBufferLinear(d), (uint32_t)IMAGE << 4);
      Call(d, "SaveRect", rect, 4); /* 3 planes x 8 rows x 8 bytes over the image's head */
      assert_int_equal(memory[Linear(IMAGE, 0x73)], 0xFF);
      pc98drv_registers r;
      memset(&r, 0, sizeof r);
      r.cs = IMAGE, r.ip = 0xDB + 6 + 2, r.ss = CALLER, r.sp = 0x0F00;
      assert_int_equal(pc98drv_trap(d, &r), PC98DRV_ERROR_NOT_AN_ENTRY);
      assert_int_equal(pc98drv_call(d, kSetColor, color, 1, NULL), PC98DRV_OK);
    }
    pc98drv_destroy(d);
  }
  free(before);
  free(memory);
  free(image);
}

static pc98drv_dos_result RefuseWithAx0(void* user, uint16_t paragraphs) {
  pc98drv_dos_result r = {1, 0, 0x9000}; /* every request refused, with AX 0 */
  (void)user, (void)paragraphs;
  return r;
}

/* A refusal whose AX is 0 is a refusal all the same: the status byte says 8, no table is
 * filled at segment 0 and there is no work buffer. */
static void refusal_with_ax_0_is_no_block_at_segment_0(void** state) {
  (void)state;
  uint8_t* memory = calloc(MEMORY_SIZE, 1);
  pc98drv_services s;
  memset(&s, 0, sizeof s);
  s.size = sizeof s;
  s.dos_allocate = RefuseWithAx0;
  pc98drv_driver* d = NULL;
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  assert_int_equal(pc98drv_create(memory, MEMORY_SIZE, &s, &d), PC98DRV_OK);
  assert_int_equal(pc98drv_load_image(d, image, size, IMAGE), PC98DRV_OK);
  memory[Linear(CALLER, 0x000A)] = 0x55;
  const uint16_t open[] = {CALLER, 0x0008, 2, CALLER, 0x000A}; /* a scale table too */
  Call(d, "OpenGraphics", open, 5);
  assert_int_equal(memory[Linear(CALLER, 0x000A)], 8);
  for (uint32_t k = 0; k < 0x400; ++k) assert_int_equal(memory[k], 0);
  assert_int_equal(WorkBufferLinear(d), 0);
  pc98drv_destroy(d);
  free(image);
  free(memory);
}

/* ---- a work buffer anywhere ---------------------------------------------------------------- */

/* The 8086's view of the 1 MiB: SaveRect, RestoreRect and DumpBand as the driver's forward
 * string moves make them, one byte after the other, each byte read and written where its linear
 * address (wrapping at 1 MiB) lies at that moment: in the memory, or in the video buffers of
 * the emulator's own when there are any (the planes back to back, then the text layer). */
#define VIDEO_SIZE (4 * 0x8000 + 0x4000)

typedef struct Model {
  uint8_t* memory;
  uint8_t* video;  /* NULL: the video windows are the memory's own */
  uint32_t buffer; /* the work buffer's linear address */
  uint16_t offset, bytes, rows;
  int valid;
} Model;

static uint8_t* ModelAt(const Model* m, uint32_t linear) {
  linear &= MEMORY_SIZE - 1;
  if (m->video != NULL) {
    if (linear >= 0xA0000 && linear < 0xA4000) return m->video + 4 * 0x8000 + (linear - 0xA0000);
    if (linear >= 0xA8000 && linear < 0xC0000) return m->video + (linear - 0xA8000);
    if (linear >= 0xE0000 && linear < 0xE8000) return m->video + 3 * 0x8000 + (linear - 0xE0000);
  }
  return m->memory + linear;
}

static uint8_t* ModelBuffer(const Model* m, uint32_t at) {
  return ModelAt(m, m->buffer + at);
}

static const uint32_t kPlaneLinear[3] = {0xA8000, 0xB0000, 0xB8000};
static const int kSavedOrder[3] = {2, 1, 0}; /* B800h, B000h, A800h */

static uint8_t* ModelPlane(const Model* m, int k, uint32_t offset) {
  return ModelAt(m, kPlaneLinear[k] + offset);
}

static void ModelSaveRect(Model* m, int x1, int y1, int x2, int y2) {
  x1 &= ~7;
  m->valid = 1;
  m->offset = (uint16_t)(80 * y1 + x1 / 8);
  m->bytes = (uint16_t)(((x2 - x1) >> 3) + 1);
  m->rows = (uint16_t)(y2 - y1 + 1);
  uint32_t at = 0;
  for (int k = 0; k < 3; ++k)
    for (uint32_t r = 0; r < m->rows; ++r)
      for (uint32_t j = 0; j < m->bytes; ++j)
        *ModelBuffer(m, at++) = *ModelPlane(m, kSavedOrder[k], m->offset + 80 * r + j);
}

static void ModelRestoreRect(Model* m) {
  if (!m->valid) return;
  m->valid = 0;
  uint32_t at = 0;
  for (int k = 0; k < 3; ++k)
    for (uint32_t r = 0; r < m->rows; ++r)
      for (uint32_t j = 0; j < m->bytes; ++j)
        *ModelPlane(m, kSavedOrder[k], m->offset + 80 * r + j) = *ModelBuffer(m, at++);
}

static void ModelDumpBand(Model* m, int y, int rows, uint32_t descriptor) {
  const uint16_t words[3] = {0, (uint16_t)(m->buffer >> 4), 80};
  for (int i = 0; i < 3; ++i) {
    m->memory[descriptor + 2 * i] = (uint8_t)words[i];
    m->memory[descriptor + 2 * i + 1] = (uint8_t)(words[i] >> 8);
  }
  for (uint32_t i = 0; i < 80u * rows; ++i) *ModelBuffer(m, i) = 0;
  const int n = y + rows > 400 ? 400 - y : rows;
  for (uint32_t i = 0; i < 80u * n; ++i) {
    const uint32_t at = 80u * y + i;
    *ModelBuffer(m, i) =
        (uint8_t)(*ModelPlane(m, 0, at) | *ModelPlane(m, 1, at) | *ModelPlane(m, 2, at));
  }
}

/* Fresh bytes in the video windows, in every place a work buffer of the cases lies, and in the
 * video buffers. */
static void Scribble(uint8_t* memory, uint8_t* video, uint32_t seed) {
  static const uint32_t ranges[][2] = {{0x00000, 0x04000},
                                       {0x50000, 0x54000},
                                       {0x9F000, 0xC0000},
                                       {0xE0000, 0xE8000},
                                       {0xFFFF0, 0x100000}};
  uint32_t x = seed * 2654435761u + 1;
  for (size_t r = 0; r < sizeof ranges / sizeof ranges[0]; ++r) {
    for (uint32_t at = ranges[r][0]; at < ranges[r][1]; ++at) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      memory[at] = (uint8_t)x;
    }
  }
  for (uint32_t at = 0; at < VIDEO_SIZE; ++at) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    video[at] = (uint8_t)x;
  }
}

static void ExpectSame(const uint8_t* got, const uint8_t* expected, uint32_t size,
                       const char* where, uint16_t segment, int separate, size_t call) {
  for (uint32_t at = 0; at < size; ++at) {
    if (got[at] != expected[at])
      fail_msg("work buffer at %04X%s, call %zu: %s byte %05X is %02X, not %02X", segment,
               separate ? " with video buffers" : "", call, where, at, got[at], expected[at]);
  }
}

/* A work buffer that DOS granted across the edge of a video window (the text layer's, a plane's,
 * two planes'), past the end of the 1 MiB, or over a plane itself saves, restores and dumps as
 * the 8086 addresses it, on the memory's own windows and on video buffers of the emulator's own:
 * every byte of the 1 MiB and of the buffers afterwards is the model's. Over a plane the moves
 * read what they have just written, as a forward move does; full-width rectangles of rows 15 to
 * 24 and 25 to 34 are copied from below and from above the place they go to at A800h. */
static void work_buffer_anywhere_moves_bytes_as_the_8086_does(void** state) {
  (void)state;
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  uint8_t* memory = calloc(MEMORY_SIZE, 1);
  uint8_t* expected = malloc(MEMORY_SIZE);
  uint8_t* video = calloc(VIDEO_SIZE, 1);
  uint8_t* expectedVideo = malloc(VIDEO_SIZE);
  const uint16_t segments[] = {0x5000, 0x9F00, 0xA3F0, 0xA7F0, 0xAE00,
                               0xB7F0, 0xA800, 0xAC00, 0xE7F0, 0xFFFF};
  const uint16_t descriptor = 0x0020; /* in the caller block */
  const struct {
    const char* name;
    int a, b, c, e;
  } calls[] = {
      {"SaveRect", 0, 15, 639, 24}, {"RestoreRect", 0, 0, 0, 0},  {"SaveRect", 0, 25, 639, 34},
      {"RestoreRect", 0, 0, 0, 0},  {"SaveRect", 13, 3, 290, 40}, {"RestoreRect", 0, 0, 0, 0},
      {"DumpBand", 390, 20, 0, 0},  {"DumpBand", 5, 30, 0, 0},
  };
  for (int separate = 0; separate <= 1; ++separate) {
    for (size_t i = 0; i < sizeof segments / sizeof segments[0]; ++i) {
      memset(memory, 0, MEMORY_SIZE);
      Liar liar = {segments[i]};
      pc98drv_services s;
      memset(&s, 0, sizeof s);
      s.size = sizeof s;
      s.user = &liar;
      s.dos_allocate = LieAllocate;
      pc98drv_driver* d = NULL;
      assert_int_equal(pc98drv_create(memory, MEMORY_SIZE, &s, &d), PC98DRV_OK);
      assert_int_equal(pc98drv_load_image(d, image, size, IMAGE), PC98DRV_OK);
      if (separate) {
        pc98drv_video_memory v;
        memset(&v, 0, sizeof v);
        v.size = sizeof v;
        for (int k = 0; k < 4; ++k) v.planes[k] = video + k * 0x8000;
        v.text = video + 4 * 0x8000;
        assert_int_equal(pc98drv_set_video_memory(d, &v), PC98DRV_OK);
      }
      Open(d);
      Model m = {expected, separate ? expectedVideo : NULL, (uint32_t)segments[i] << 4, 0, 0, 0, 0};
      for (size_t k = 0; k < sizeof calls / sizeof calls[0]; ++k) {
        Scribble(memory, video, (uint32_t)(i * 16 + k));
        memcpy(expected, memory, MEMORY_SIZE);
        memcpy(expectedVideo, video, VIDEO_SIZE);
        const char* name = calls[k].name;
        if (strcmp(name, "SaveRect") == 0) {
          const uint16_t words[] = {(uint16_t)calls[k].a, (uint16_t)calls[k].b,
                                    (uint16_t)calls[k].c, (uint16_t)calls[k].e};
          Call(d, name, words, 4);
          ModelSaveRect(&m, calls[k].a, calls[k].b, calls[k].c, calls[k].e);
        } else if (strcmp(name, "RestoreRect") == 0) {
          Call(d, name, NULL, 0);
          ModelRestoreRect(&m);
        } else {
          const uint16_t words[] = {(uint16_t)calls[k].a, (uint16_t)calls[k].b, CALLER, descriptor};
          Call(d, name, words, 4);
          ModelDumpBand(&m, calls[k].a, calls[k].b, Linear(CALLER, descriptor));
        }
        ExpectSame(memory, expected, MEMORY_SIZE, "linear", segments[i], separate, k);
        ExpectSame(video, expectedVideo, VIDEO_SIZE, "video buffer", segments[i], separate, k);
      }
      pc98drv_destroy(d);
    }
  }
  free(expectedVideo);
  free(video);
  free(expected);
  free(memory);
  free(image);
}

/* ---- a scale table at segment 0 ----------------------------------------------------------- */

static pc98drv_dos_result GrantTableAt0(void* user, uint16_t paragraphs) {
  pc98drv_dos_result r = {0, 0x5000, 0};
  (void)user;
  if (paragraphs == 0xFF00) r.carry = 1, r.ax = 8, r.bx = 0x9000; /* the probe fails */
  if (paragraphs == 161) r.ax = 0; /* the scale table of maxScale 2 */
  return r;
}

/* DOS granted the scale table at segment 0: the driver has no table but keeps the size it asked
 * for, and the state it saves then is one it takes back, on itself and on a twin. */
static void state_with_a_scale_table_granted_at_segment_0_restores(void** state) {
  (void)state;
  size_t size = 0;
  uint8_t* image = BuildImage(&size);
  uint8_t* memory = calloc(MEMORY_SIZE, 1);
  pc98drv_services s;
  memset(&s, 0, sizeof s);
  s.size = sizeof s;
  s.dos_allocate = GrantTableAt0;
  pc98drv_driver *d = NULL, *twin = NULL;
  assert_int_equal(pc98drv_create(memory, MEMORY_SIZE, &s, &d), PC98DRV_OK);
  assert_int_equal(pc98drv_load_image(d, image, size, IMAGE), PC98DRV_OK);
  const uint16_t open[] = {CALLER, 0x0008, 2, CALLER, 0x000A};
  Call(d, "OpenGraphics", open, 5);
  assert_int_equal(memory[Linear(CALLER, 0x000A)], 0);
  assert_int_equal(memory[2], 1); /* the table was filled at 0000:0000 */
  const uint16_t two[] = {2};
  Call(d, "SetScale", two, 1);
  uint32_t scale = 0;
  assert_int_equal(pc98drv_call(d, pc98drv_find_entry("GetScale"), NULL, 0, &scale), PC98DRV_OK);
  assert_int_equal(scale, 1); /* no table to build the divisor in */

  const size_t n = pc98drv_state_size();
  uint8_t* saved = malloc(n);
  uint8_t* again = malloc(n);
  assert_int_equal(pc98drv_save_state(d, saved, n, NULL), PC98DRV_OK);
  assert_int_equal(pc98drv_restore_state(d, saved, n), PC98DRV_OK);
  assert_int_equal(pc98drv_create(memory, MEMORY_SIZE, &s, &twin), PC98DRV_OK);
  assert_int_equal(pc98drv_attach_image(twin, IMAGE), PC98DRV_OK);
  assert_int_equal(pc98drv_restore_state(twin, saved, n), PC98DRV_OK);
  assert_int_equal(pc98drv_save_state(twin, again, n, NULL), PC98DRV_OK);
  assert_memory_equal(saved, again, n);
  pc98drv_destroy(twin);
  pc98drv_destroy(d);
  free(again);
  free(saved);
  free(memory);
  free(image);
}

/* ---- recordings of data in video memory --------------------------------------------------- */

/* An image read from a plane and output words aimed at one are recorded by their addresses, so
 * that the replay reads and writes the same planes; data only partly there is marked. */
static void recorder_names_video_memory_by_its_address(void** state) {
  Fixture* f = *state;
  Open(f->driver);
  Lines lines;
  memset(&lines, 0, sizeof lines);
  assert_int_equal(pc98drv_set_recorder(f->driver, Keep, &lines), PC98DRV_OK);
  const uint16_t fromPlane[] = {0xA800, 0x0000, 16, 80, 0, 8, 0, 0, 0};
  Call(f->driver, "PutImageRel", fromPlane, 9);
  const uint16_t limits[] = {0xB000, 0x1000, 0xB000, 0x1002};
  Call(f->driver, "GetScreenLimits", limits, 4);
  /* Four bytes below the text layer, four in it. */
  const uint16_t across[] = {0x9FFF, 0x000C, 2, 4, 0, 0, 0, 0, 0};
  Call(f->driver, "PutImageRel", across, 9);
  assert_string_equal(lines.text,
                      "PutImageRel A800:0000 16 80 0 8 0 0 0\n"
                      "GetScreenLimits B000:1000 B000:1002\n"
                      "data image1 0x00 0x00 0x00 0x00 0x20 0x00 0x20 0x00\n"
                      "PutImageRel @image1 2 4 0 0 0 0 0"
                      "  # data partly in video memory: the replay may differ\n");
  pc98drv_set_recorder(f->driver, NULL, NULL);
}

/* A recording of an image 8,193 bytes wide at divisor 7FFFh, blank so that the planes do not
 * change: its extent passes 2^31 logical units, which is no reason for a warning, and `pc98drv run
 * --strict` replays it as the recorder promises. */
static void WriteLine(void* user, const char* line, size_t length) {
  fwrite(line, 1, length, (FILE*)user);
  fputc('\n', (FILE*)user);
}

static void recording_of_a_wide_image_at_a_large_divisor_replays_strictly(void** state) {
  Fixture* f = *state;
  const char* path = PC98DRV_TEST_OUTPUT "/wide_image.calls";
  FILE* out = fopen(path, "w");
  assert_non_null(out);
  assert_int_equal(pc98drv_set_recorder(f->driver, WriteLine, out), PC98DRV_OK);
  const uint16_t open[] = {CALLER, 0x0008, 0, CALLER, 0x000A}; /* the largest scale table */
  Call(f->driver, "OpenGraphics", open, 5);
  const uint16_t clip[] = {0, 0, 639, 399};
  Call(f->driver, "SetClipWindow", clip, 4);
  const uint16_t scale[] = {0x7FFF};
  Call(f->driver, "SetScale", scale, 1);
  memset(f->memory + Linear(CALLER, 0x0100), 0, 8193);
  const uint16_t image[] = {CALLER, 0x0100, 1, 8193, 100, 100, 0, 0, 0};
  Call(f->driver, "PutImageRel", image, 9);
  assert_int_equal(pc98drv_set_recorder(f->driver, NULL, NULL), PC98DRV_OK);
  fclose(out);
  char command[1024];
  snprintf(command, sizeof command, "'%s' run '%s' --strict >/dev/null", PC98DRV_TOOL, path);
  assert_int_equal(system(command), 0);
}

int main(void) {
  const struct CMUnitTest tests[] = {
      cmocka_unit_test_setup_teardown(put_image_orients_only_within_the_limit_taken_in_full, SetUp,
                                      TearDown),
      cmocka_unit_test_setup_teardown(recorder_copies_only_what_a_turn_reads, SetUp, TearDown),
      cmocka_unit_test(services_size_must_end_on_a_whole_member),
      cmocka_unit_test_setup_teardown(attach_refuses_what_load_refuses, SetUp, TearDown),
      cmocka_unit_test_setup_teardown(refused_builtin_allocation_changes_no_memory, SetUp,
                                      TearDown),
      cmocka_unit_test(callbacks_that_call_their_driver_get_busy),
      cmocka_unit_test(impossible_dos_answers_stay_inside_the_memory),
      cmocka_unit_test(refusal_with_ax_0_is_no_block_at_segment_0),
      cmocka_unit_test(work_buffer_anywhere_moves_bytes_as_the_8086_does),
      cmocka_unit_test(state_with_a_scale_table_granted_at_segment_0_restores),
      cmocka_unit_test_setup_teardown(recorder_names_video_memory_by_its_address, SetUp, TearDown),
      cmocka_unit_test_setup_teardown(recording_of_a_wide_image_at_a_large_divisor_replays_strictly,
                                      SetUp, TearDown),
  };
  return cmocka_run_group_tests(tests, NULL, NULL);
}
