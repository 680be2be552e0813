/* SPDX-License-Identifier: MIT */
/*
 * tiny_emulator: a very small PC-98 emulator that embeds pc98drv as high-level emulation, as a
 * C program does through the C interface. It owns the guest's 1 MiB, runs 8086 guest code on
 * Unicorn, hands the driver's trap (int F1h) to pc98drv_trap and answers DOS (int 21h), the
 * display BIOS (int 18h) and port output with its own small service code, for the guest and,
 * through the callbacks, for the driver alike.
 *
 * The guest program it runs is made from a call script (docs/call-scripts.md: numbers, `*` output
 * cells, string literals and the `data` and `words` blocks named by `@NAME`; no `init`, no
 * `@workbuffer` and no literal addresses): per statement the arguments pushed and a far call to
 * the entry, after a greeting through DOS and the driver's hand-shake; a `hlt` at the end.
 *
 *   tiny_emulator [--vram] SCRIPT PLANES [RECORDING]
 *       play SCRIPT, write the four planes (as `run --planes`) and, when asked, the calls the
 *       driver received as a call script that `pc98drv run` replays (pc98drv_set_recorder);
 *       with --vram the planes and the text layer live in a buffer of their own, outside the
 *       1 MiB, as emulators keep video memory (pc98drv_set_video_memory)
 *
 * Build: cc tiny_emulator.c $(pkg-config --cflags --libs pc98drv unicorn)
 */
#define _POSIX_C_SOURCE 200112L

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unicorn/unicorn.h>

#include "pc98drv/pc98drv.h"

#define MEMORY_SIZE 0x100000u
#define MIRROR_SIZE 0x10000u /* the first 64 KiB again above 1 MiB: the 8086's wrap */
#define CALLER_PARAGRAPHS 0x1000u
#define PARAM_BLOCK 0x0000u
#define DATA_START 0x0010u /* output cells, strings, blocks and the greeting */
#define CODE_START 0x1000u
#define STACK_TOP 0xFFFEu

/* ---- the emulator's own DOS: memory blocks and printing ---------------------------------- */

#define MAX_BLOCKS 64

typedef struct Block {
  uint16_t segment, paragraphs; /* the block; its header paragraph lies just below it */
  int used;
} Block;

typedef struct Dos {
  Block blocks[MAX_BLOCKS]; /* in address order, covering the arena */
  int count;
} Dos;

static void DosInit(Dos* dos, uint16_t first, uint16_t end) {
  dos->count = 1;
  dos->blocks[0].segment = (uint16_t)(first + 1);
  dos->blocks[0].paragraphs = (uint16_t)(end - first - 1);
  dos->blocks[0].used = 0;
}

static void DosMerge(Dos* dos) {
  for (int i = 0; i + 1 < dos->count;) {
    Block* a = &dos->blocks[i];
    const Block* b = &dos->blocks[i + 1];
    if (!a->used && !b->used) {
      a->paragraphs = (uint16_t)(a->paragraphs + b->paragraphs + 1);
      memmove(&dos->blocks[i + 1], &dos->blocks[i + 2], sizeof(Block) * (dos->count - i - 2));
      --dos->count;
    } else {
      ++i;
    }
  }
}

/* 48h, first fit: the new block takes the low end of the first free block big enough. */
static pc98drv_dos_result DosAllocate(Dos* dos, uint16_t paragraphs) {
  pc98drv_dos_result r = {1, 8, 0};
  DosMerge(dos);
  for (int i = 0; i < dos->count; ++i) {
    Block* b = &dos->blocks[i];
    if (b->used) continue;
    if (b->paragraphs >= paragraphs) {
      if (b->paragraphs != paragraphs && dos->count < MAX_BLOCKS) {
        memmove(&dos->blocks[i + 2], &dos->blocks[i + 1], sizeof(Block) * (dos->count - i - 1));
        Block* rest = &dos->blocks[i + 1];
        rest->segment = (uint16_t)(b->segment + paragraphs + 1);
        rest->paragraphs = (uint16_t)(b->paragraphs - paragraphs - 1);
        rest->used = 0;
        b->paragraphs = paragraphs;
        ++dos->count;
      }
      b->used = 1;
      r.carry = 0;
      r.ax = b->segment;
      r.bx = 0;
      return r;
    }
    if (b->paragraphs > r.bx) r.bx = b->paragraphs;
  }
  return r;
}

static int DosFind(const Dos* dos, uint16_t segment) {
  for (int i = 0; i < dos->count; ++i)
    if (dos->blocks[i].segment == segment && dos->blocks[i].used) return i;
  return -1;
}

static pc98drv_dos_result DosFree(Dos* dos, uint16_t segment) {
  pc98drv_dos_result r = {1, 9, 0};
  const int i = DosFind(dos, segment);
  if (i < 0) return r;
  dos->blocks[i].used = 0;
  r.carry = 0;
  r.ax = 0;
  return r;
}

/* 4Ah in place: shrinking gives the rest back; growing only into a free block behind. */
static pc98drv_dos_result DosResize(Dos* dos, uint16_t segment, uint16_t paragraphs) {
  pc98drv_dos_result r = {1, 9, 0};
  const int i = DosFind(dos, segment);
  if (i < 0) return r;
  Block* b = &dos->blocks[i];
  const Block* next = i + 1 < dos->count ? &dos->blocks[i + 1] : NULL;
  const uint32_t reach = b->paragraphs + (next != NULL && !next->used ? next->paragraphs + 1u : 0u);
  if (paragraphs > reach) {
    r.ax = 8;
    r.bx = (uint16_t)reach;
    return r;
  }
  if (next != NULL && !next->used) {
    b->paragraphs = (uint16_t)reach;
    memmove(&dos->blocks[i + 1], &dos->blocks[i + 2], sizeof(Block) * (dos->count - i - 2));
    --dos->count;
  }
  if (paragraphs < b->paragraphs && dos->count < MAX_BLOCKS) {
    memmove(&dos->blocks[i + 2], &dos->blocks[i + 1], sizeof(Block) * (dos->count - i - 1));
    Block* rest = &dos->blocks[i + 1];
    rest->segment = (uint16_t)(segment + paragraphs + 1);
    rest->paragraphs = (uint16_t)(b->paragraphs - paragraphs - 1);
    rest->used = 0;
    b->paragraphs = paragraphs;
    ++dos->count;
  }
  r.carry = 0;
  r.ax = segment;
  return r;
}

/* ---- the machine ---------------------------------------------------------------------------- */

/* Video memory of its own (--vram): the planes of A800h, B000h, B800h, E000h, then the text
 * layer of A000h, and where the CPU finds each window. */
#define PLANE_SIZE 0x8000u
#define TEXT_SIZE 0x4000u
#define VRAM_SIZE (4u * PLANE_SIZE + TEXT_SIZE)

typedef struct Window {
  uint32_t linear, size, vram; /* guest address, bytes, offset in the buffer */
} Window;

static const Window kWindows[5] = {{0xA0000, TEXT_SIZE, 4 * PLANE_SIZE},
                                   {0xA8000, PLANE_SIZE, 0},
                                   {0xB0000, PLANE_SIZE, PLANE_SIZE},
                                   {0xB8000, PLANE_SIZE, 2 * PLANE_SIZE},
                                   {0xE0000, PLANE_SIZE, 3 * PLANE_SIZE}};

typedef struct Machine {
  uint8_t* ram;  /* the guest's 1 MiB, page-aligned, mapped into Unicorn */
  uint8_t* vram; /* with --vram: the planes and the text layer, page-aligned; else NULL */
  uc_engine* uc;
  pc98drv_driver* driver;
  Dos dos;
  int graphics_shown;  /* int 18h 40h / 41h */
  int sixteen_colours; /* port 6Ah, switch 0 */
  int interrupts_on;   /* the interrupt flag as the driver last set it */
  pc98drv_palette palette; /* the analog palette registers, 4 bits a gun */
  uint8_t palette_code;    /* port A8h: the code ports AAh, ACh and AEh set */
  unsigned traps;
  FILE* recording; /* where the recorder's lines go, or NULL */
  char failure[160];
} Machine;

static uint32_t Linear(uint16_t segment, uint16_t offset) {
  return (((uint32_t)segment << 4) + offset) & (MEMORY_SIZE - 1);
}

static void Fail(Machine* m, const char* why) {
  if (m->failure[0] == 0) snprintf(m->failure, sizeof m->failure, "%s", why);
  uc_emu_stop(m->uc);
}

static void Print(Machine* m, uint16_t ds, uint16_t dx) {
  for (uint16_t i = 0; i < 0xFFFF; ++i) {
    const uint8_t c = m->ram[Linear(ds, (uint16_t)(dx + i))];
    if (c == '$') break;
    putchar(c);
  }
}

static void DisplayBios(Machine* m, uint8_t ah) {
  if (ah == 0x40) m->graphics_shown = 1;
  if (ah == 0x41) m->graphics_shown = 0;
}

static void PortOut(Machine* m, uint16_t port, uint8_t value) {
  /* Port 6Ah: bits 7-3 clear select a switch by bits 2-1 and set it to bit 0. */
  if (port == 0x6A && (value & 0xF8) == 0 && ((value >> 1) & 3) == 0)
    m->sixteen_colours = value & 1;
  /* The analog palette: A8h selects a code, AAh, ACh and AEh set its green, red and blue. */
  if (port == 0xA8) m->palette_code = value & 0x0F;
  if (port == 0xAA) m->palette.rgb[m->palette_code][1] = value & 0x0F;
  if (port == 0xAC) m->palette.rgb[m->palette_code][0] = value & 0x0F;
  if (port == 0xAE) m->palette.rgb[m->palette_code][2] = value & 0x0F;
}

/* This machine's display at power-on: its own levels, a little brighter than the library's. */
static void PaletteInit(pc98drv_palette* p) {
  p->gun_bits = 4;
  for (int code = 0; code < 16; ++code) {
    const int level = code == 0 ? 0 : code == 8 ? 6 : code < 8 ? 10 : 15;
    const int guns = code == 8 ? 7 : code & 7; /* bit 0 blue, bit 1 red, bit 2 green */
    p->rgb[code][0] = (uint8_t)((guns >> 1 & 1) * level);
    p->rgb[code][1] = (uint8_t)((guns >> 2 & 1) * level);
    p->rgb[code][2] = (uint8_t)((guns & 1) * level);
  }
}

/* The same service code answers the driver, through these callbacks ... */

static pc98drv_dos_result OnDosAllocate(void* user, uint16_t paragraphs) {
  return DosAllocate(&((Machine*)user)->dos, paragraphs);
}
static pc98drv_dos_result OnDosFree(void* user, uint16_t segment) {
  return DosFree(&((Machine*)user)->dos, segment);
}
static pc98drv_dos_result OnDosResize(void* user, uint16_t segment, uint16_t paragraphs) {
  return DosResize(&((Machine*)user)->dos, segment, paragraphs);
}
static void OnDosPrint(void* user, uint16_t ds, uint16_t dx) {
  Print(user, ds, dx);
}
static void OnDisplayBios(void* user, uint8_t ah, uint16_t bx, uint16_t cx, uint16_t ds) {
  (void)bx, (void)cx, (void)ds;
  DisplayBios(user, ah);
}
static void OnPortOut(void* user, uint16_t port, uint8_t value) {
  PortOut(user, port, value);
}
static void OnInterruptFlag(void* user, int enabled) {
  ((Machine*)user)->interrupts_on = enabled;
}

/* ... and the guest, through the CPU's hooks. */

static uint16_t Reg(uc_engine* uc, int id) {
  uint16_t v = 0;
  uc_reg_read(uc, id, &v);
  return v;
}
static void SetReg(uc_engine* uc, int id, uint16_t v) {
  uc_reg_write(uc, id, &v);
}

static void Trap(Machine* m) {
  pc98drv_registers r;
  r.ax = Reg(m->uc, UC_X86_REG_AX), r.bx = Reg(m->uc, UC_X86_REG_BX);
  r.cx = Reg(m->uc, UC_X86_REG_CX), r.dx = Reg(m->uc, UC_X86_REG_DX);
  r.si = Reg(m->uc, UC_X86_REG_SI), r.di = Reg(m->uc, UC_X86_REG_DI);
  r.bp = Reg(m->uc, UC_X86_REG_BP), r.sp = Reg(m->uc, UC_X86_REG_SP);
  r.cs = Reg(m->uc, UC_X86_REG_CS), r.ds = Reg(m->uc, UC_X86_REG_DS);
  r.es = Reg(m->uc, UC_X86_REG_ES), r.ss = Reg(m->uc, UC_X86_REG_SS);
  r.ip = Reg(m->uc, UC_X86_REG_IP), r.flags = Reg(m->uc, UC_X86_REG_FLAGS);
  const pc98drv_error e = pc98drv_trap(m->driver, &r);
  if (e != PC98DRV_OK) {
    char why[96];
    snprintf(why, sizeof why, "int F1h at %04X:%04X: %s", r.cs, (uint16_t)(r.ip - 2),
             pc98drv_strerror(e));
    Fail(m, why);
    return;
  }
  ++m->traps;
  SetReg(m->uc, UC_X86_REG_AX, r.ax);
  SetReg(m->uc, UC_X86_REG_DX, r.dx);
  SetReg(m->uc, UC_X86_REG_IP, r.ip);
  SetReg(m->uc, UC_X86_REG_FLAGS, r.flags);
}

static void GuestDos(Machine* m) {
  const uint16_t ax = Reg(m->uc, UC_X86_REG_AX);
  pc98drv_dos_result r = {0, ax, 0};
  switch (ax >> 8) {
    case 0x48:
      r = DosAllocate(&m->dos, Reg(m->uc, UC_X86_REG_BX));
      break;
    case 0x49:
      r = DosFree(&m->dos, Reg(m->uc, UC_X86_REG_ES));
      break;
    case 0x4A:
      r = DosResize(&m->dos, Reg(m->uc, UC_X86_REG_ES), Reg(m->uc, UC_X86_REG_BX));
      break;
    case 0x09:
      Print(m, Reg(m->uc, UC_X86_REG_DS), Reg(m->uc, UC_X86_REG_DX));
      r.ax = (uint16_t)((ax & 0xFF00) | '$');
      break;
    default:
      Fail(m, "unknown DOS function");
      return;
  }
  /* No interrupt frame: the carry goes straight into the caller's flags. */
  const uint16_t flags = Reg(m->uc, UC_X86_REG_FLAGS);
  SetReg(m->uc, UC_X86_REG_FLAGS, (uint16_t)(r.carry ? flags | 1 : flags & ~1));
  SetReg(m->uc, UC_X86_REG_AX, r.ax);
  if (r.carry) SetReg(m->uc, UC_X86_REG_BX, r.bx);
}

static void OnInterrupt(uc_engine* uc, uint32_t vector, void* user) {
  Machine* m = user;
  (void)uc;
  if (m->failure[0] != 0) return;
  if (vector == 0xF1) {
    Trap(m);
  } else if (vector == 0x21) {
    GuestDos(m);
  } else if (vector == 0x18) {
    DisplayBios(m, (uint8_t)(Reg(m->uc, UC_X86_REG_AX) >> 8));
  } else {
    Fail(m, "unknown interrupt");
  }
}

static void OnOut(uc_engine* uc, uint32_t port, int size, uint32_t value, void* user) {
  (void)uc;
  PortOut(user, (uint16_t)port, (uint8_t)value);
  if (size == 2) PortOut(user, (uint16_t)(port + 1), (uint8_t)(value >> 8));
}

/* ---- the guest program ----------------------------------------------------------------------- */

#define MAX_SCRIPT_BLOCKS 64
#define MAX_NAME 32

typedef struct ScriptBlock {
  char name[MAX_NAME];
  uint16_t offset; /* in the caller block */
} ScriptBlock;

typedef struct Program {
  uint8_t* ram;
  uint16_t segment; /* the caller block */
  uint16_t code;    /* next code byte */
  uint16_t data;    /* next data byte */
  ScriptBlock blocks[MAX_SCRIPT_BLOCKS];
  int blockCount;
} Program;

/* One token of a line: a word, or a string literal with its escapes resolved. */
typedef struct Token {
  char text[MAX_NAME * 2];
  uint8_t bytes[256];
  int length;  /* of bytes */
  int literal; /* a string literal */
} Token;

static int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* Reads the token at *at, moving *at past it; 0 at the end of the line (or at a comment), -1 for
 * a token this example cannot read. */
static int NextToken(const char** at, Token* t) {
  const char* s = *at;
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n' || *s == ',') ++s;
  if (*s == 0 || *s == '#') return *at = s, 0;
  t->length = 0;
  t->literal = *s == '"';
  if (!t->literal) {
    size_t n = 0;
    while (*s != 0 && *s != ' ' && *s != '\t' && *s != '\r' && *s != '\n' && *s != ',' &&
           *s != '#') {
      if (n + 1 >= sizeof t->text) return -1;
      t->text[n++] = *s++;
    }
    t->text[n] = 0;
    return *at = s, 1;
  }
  static const char kEscapes[] = "\\\\\"\"n\nr\rt\t0"; /* pairs: escape letter, byte */
  for (++s; *s != '"'; ++s) {
    if (*s == 0 || t->length == (int)sizeof t->bytes) return -1;
    char c = *s;
    if (c == '\\') {
      ++s;
      if (*s == 'x' && HexValue(s[1]) >= 0 && HexValue(s[2]) >= 0) {
        c = (char)(HexValue(s[1]) << 4 | HexValue(s[2]));
        s += 2;
      } else {
        const char* e = strchr(kEscapes, *s);
        if (*s == 0 || e == NULL || (e - kEscapes) % 2 != 0) return -1;
        c = e[1];
      }
    }
    t->bytes[t->length++] = (uint8_t)c;
  }
  *at = s + 1;
  strcpy(t->text, "\"");
  return 1;
}

static void Emit(Program* p, uint8_t byte) {
  p->ram[Linear(p->segment, p->code)] = byte;
  p->code = (uint16_t)(p->code + 1);
}
static void EmitWord(Program* p, uint16_t word) {
  Emit(p, (uint8_t)word);
  Emit(p, (uint8_t)(word >> 8));
}
static void EmitPush(Program* p, uint16_t word) {
  Emit(p, 0xB8); /* mov ax, word */
  EmitWord(p, word);
  Emit(p, 0x50); /* push ax */
}
static void EmitCallFar(Program* p, uint16_t segment, uint16_t offset) {
  Emit(p, 0x9A); /* call far segment:offset */
  EmitWord(p, offset);
  EmitWord(p, segment);
}

static int ParseNumber(const char* token, uint16_t* value) {
  char* end = NULL;
  errno = 0;
  const long v =
      strncmp(token, "0x", 2) == 0 ? strtol(token + 2, &end, 16) : strtol(token, &end, 10);
  if (errno != 0 || *end != 0 || end == token || v < -32768 || v > 65535) return 0;
  *value = (uint16_t)v;
  return 1;
}

/* Bytes placed in the data area, each run starting on an even offset; 0 when they do not fit. */
static int Place(Program* p, const uint8_t* bytes, int length, uint16_t* offset) {
  if ((uint32_t)p->data + (uint32_t)length + 16u > CODE_START) return 0;
  *offset = p->data;
  memcpy(p->ram + Linear(p->segment, p->data), bytes, (size_t)length);
  p->data = (uint16_t)((p->data + length + 1) & ~1);
  return 1;
}

/* `data NAME byte...` or `words NAME word...`: the block placed, its name kept for `@NAME`. */
static int CompileBlock(Program* p, const char* line, int words, int number) {
  Token name, item;
  uint8_t bytes[4096];
  int length = 0;
  if (NextToken(&line, &name) != 1 || name.literal || p->blockCount == MAX_SCRIPT_BLOCKS ||
      strlen(name.text) >= MAX_NAME) {
    return fprintf(stderr, "line %d: a block this example cannot keep\n", number), 0;
  }
  for (int r; (r = NextToken(&line, &item)) != 0;) {
    uint16_t value = 0;
    if (r > 0 && item.literal && !words && length + item.length <= (int)sizeof bytes) {
      memcpy(bytes + length, item.bytes, (size_t)item.length);
      length += item.length;
    } else if (r > 0 && !item.literal && ParseNumber(item.text, &value) &&
               length + 2 <= (int)sizeof bytes) {
      bytes[length++] = (uint8_t)value;
      if (words) bytes[length++] = (uint8_t)(value >> 8);
    } else {
      return fprintf(stderr, "line %d: an item this example cannot read\n", number), 0;
    }
  }
  ScriptBlock* b = &p->blocks[p->blockCount++];
  strcpy(b->name, name.text);
  if (!Place(p, bytes, length, &b->offset)) {
    return fprintf(stderr, "line %d: too much data for this example\n", number), 0;
  }
  return 1;
}

/* A far argument: a fresh 16-byte output cell, a block, or a string literal placed as the
 * entry reads it (with its length byte, or ended by a NUL). Pushes the address. */
static int PushFar(Program* p, const Token* t, int kind) {
  uint16_t offset = 0;
  if (!t->literal && strcmp(t->text, "*") == 0) {
    static const uint8_t kCell[16] = {0};
    if (!Place(p, kCell, sizeof kCell, &offset)) return 0;
  } else if (!t->literal && t->text[0] == '@') {
    int k = 0;
    while (k < p->blockCount && strcmp(p->blocks[k].name, t->text + 1) != 0) ++k;
    if (k == p->blockCount) return 0;
    offset = p->blocks[k].offset;
  } else if (t->literal) {
    uint8_t bytes[258];
    int n = 0;
    if (kind == PC98DRV_ARGUMENT_FAR_LSTRING) bytes[n++] = (uint8_t)t->length;
    memcpy(bytes + n, t->bytes, (size_t)t->length);
    n += t->length;
    if (kind == PC98DRV_ARGUMENT_FAR_CSTRING) bytes[n++] = 0;
    /* Room behind the text as a 16-byte cell gives it: entries may read a little past it. */
    while (n < 16) bytes[n++] = 0;
    if (!Place(p, bytes, n, &offset)) return 0;
  } else {
    return 0;
  }
  EmitPush(p, p->segment);
  EmitPush(p, offset);
  return 1;
}

/* One statement: the entry's arguments pushed in order, then the far call. */
static int CompileStatement(Program* p, pc98drv_driver* d, const char* line, int number) {
  Token token;
  int r = NextToken(&line, &token);
  if (r == 0) return 1;
  if (r > 0 && !token.literal &&
      (strcmp(token.text, "data") == 0 || strcmp(token.text, "words") == 0))
    return CompileBlock(p, line, token.text[0] == 'w', number);
  const int index = r > 0 && !token.literal ? pc98drv_find_entry(token.text) : -1;
  if (index < 0) {
    fprintf(stderr, "line %d: %s is no entry this example plays\n", number, token.text);
    return 0;
  }
  const int count = pc98drv_entry_argument_count(index);
  for (int i = 0; i < count; ++i) {
    r = NextToken(&line, &token);
    const int kind = pc98drv_entry_argument_kind(index, i);
    uint16_t value = 0;
    if (r > 0 && kind >= PC98DRV_ARGUMENT_FAR_DATA && PushFar(p, &token, kind)) continue;
    if (r > 0 && kind < PC98DRV_ARGUMENT_FAR_DATA && !token.literal &&
        ParseNumber(token.text, &value)) {
      EmitPush(p, value);
      continue;
    }
    fprintf(stderr, "line %d: argument %d of %s is not one this example plays\n", number, i + 1,
            pc98drv_entry_name(index));
    return 0;
  }
  if (NextToken(&line, &token) != 0) {
    fprintf(stderr, "line %d: too many arguments\n", number);
    return 0;
  }
  uint16_t segment = 0, offset = 0;
  pc98drv_entry_address(d, index, &segment, &offset);
  EmitCallFar(p, segment, offset);
  return 1;
}

static int CompileScript(Program* p, pc98drv_driver* d, const char* path) {
  FILE* in = fopen(path, "r");
  if (in == NULL) {
    fprintf(stderr, "%s: cannot open\n", path);
    return 0;
  }
  /* A greeting through DOS: ds:dx, ah = 09h. */
  static const char greeting[] = "tiny emulator: the guest program runs\r\n$";
  memcpy(p->ram + Linear(p->segment, p->data), greeting, sizeof greeting - 1);
  Emit(p, 0xB4), Emit(p, 0x09);        /* mov ah, 09h */
  Emit(p, 0xBA), EmitWord(p, p->data); /* mov dx, greeting */
  Emit(p, 0xCD), Emit(p, 0x21);        /* int 21h */
  p->data = (uint16_t)(p->data + sizeof greeting);
  /* The hand-shake through the image's start, with the quiet caller's magic. */
  p->ram[Linear(p->segment, PARAM_BLOCK + 6)] = 0x5A;
  p->ram[Linear(p->segment, PARAM_BLOCK + 7)] = 0xA5;
  EmitPush(p, p->segment);
  EmitPush(p, PARAM_BLOCK);
  uint16_t segment = 0, offset = 0;
  pc98drv_entry_address(d, PC98DRV_INIT_DRIVER, &segment, &offset);
  EmitCallFar(p, segment, offset);

  char line[1024];
  int ok = 1;
  for (int number = 1; ok && fgets(line, sizeof line, in) != NULL; ++number) {
    ok = CompileStatement(p, d, line, number);
    if (p->code > STACK_TOP - 0x400 || p->data >= CODE_START) {
      fprintf(stderr, "%s: too long for this example\n", path);
      ok = 0;
    }
  }
  fclose(in);
  Emit(p, 0xF4); /* hlt */
  return ok;
}

/* ---- main ----------------------------------------------------------------------------------- */

/* The recorder's sink: every call the driver receives, as a line of a call script. */
static void OnRecordedLine(void* user, const char* line, size_t length) {
  FILE* file = user;
  fwrite(line, 1, length, file);
  fputc('\n', file);
}

/* The guest's address space in the CPU: the 1 MiB, or with video memory of its own the 1 MiB
 * around the windows and the buffer's windows in their place, as the driver reaches them. */
static int MapMemory(Machine* m) {
  if (m->vram == NULL)
    return uc_mem_map_ptr(m->uc, 0, MEMORY_SIZE, UC_PROT_ALL, m->ram) == UC_ERR_OK;
  uint32_t at = 0;
  for (int i = 0; i < 5; ++i) {
    const Window* w = &kWindows[i];
    if (w->linear > at &&
        uc_mem_map_ptr(m->uc, at, w->linear - at, UC_PROT_ALL, m->ram + at) != UC_ERR_OK)
      return 0;
    if (uc_mem_map_ptr(m->uc, w->linear, w->size, UC_PROT_ALL, m->vram + w->vram) != UC_ERR_OK)
      return 0;
    at = w->linear + w->size;
  }
  return uc_mem_map_ptr(m->uc, at, MEMORY_SIZE - at, UC_PROT_ALL, m->ram + at) == UC_ERR_OK;
}

static int Run(Machine* m, const char* script, const char* planesPath, const char* recordingPath) {
  /* The guest's memory, the driver over it with this program's services. */
  void* ram = NULL;
  if (posix_memalign(&ram, 4096, MEMORY_SIZE) != 0) return 0;
  m->ram = ram;
  memset(m->ram, 0, MEMORY_SIZE);
  DosInit(&m->dos, 0x0100, 0xA000);
  PaletteInit(&m->palette);
  pc98drv_services services;
  memset(&services, 0, sizeof services);
  services.size = sizeof services;
  services.user = m;
  services.dos_allocate = OnDosAllocate;
  services.dos_free = OnDosFree;
  services.dos_resize = OnDosResize;
  services.dos_print = OnDosPrint;
  services.display_bios = OnDisplayBios;
  services.port_out = OnPortOut;
  services.interrupt_flag = OnInterruptFlag;
  pc98drv_error e = pc98drv_create(m->ram, MEMORY_SIZE, &services, &m->driver);
  if (e != PC98DRV_OK) return fprintf(stderr, "%s\n", pc98drv_strerror(e)), 0;
  if (m->vram != NULL) {
    pc98drv_video_memory video;
    memset(&video, 0, sizeof video);
    video.size = sizeof video;
    for (int k = 0; k < 4; ++k) video.planes[k] = m->vram + kWindows[k + 1].vram;
    video.text = m->vram + kWindows[0].vram;
    e = pc98drv_set_video_memory(m->driver, &video);
    if (e != PC98DRV_OK) return fprintf(stderr, "video memory: %s\n", pc98drv_strerror(e)), 0;
  }
  if (recordingPath != NULL) {
    m->recording = fopen(recordingPath, "w");
    if (m->recording == NULL) return fprintf(stderr, "%s: cannot write\n", recordingPath), 0;
    pc98drv_set_recorder(m->driver, OnRecordedLine, m->recording);
  }

  /* The emulator loads the image itself into a block of its DOS. */
  size_t size = 0;
  pc98drv_build_image(NULL, 0, &size);
  uint8_t* image = malloc(size);
  uint16_t paragraphs = 0;
  e = pc98drv_build_image(image, size, &size);
  if (e == PC98DRV_OK) e = pc98drv_image_paragraphs(image, size, &paragraphs);
  /* The image below the caller block: the guest's stack, at the caller block's top, then shares no
   * 4 KiB page with the entries' code, whose translations each push there would discard. */
  const pc98drv_dos_result block = DosAllocate(&m->dos, paragraphs);
  const pc98drv_dos_result caller = DosAllocate(&m->dos, CALLER_PARAGRAPHS);
  if (e == PC98DRV_OK && (caller.carry || block.carry)) e = PC98DRV_ERROR_DOS;
  if (e == PC98DRV_OK) e = pc98drv_load_image(m->driver, image, size, block.ax);
  free(image);
  if (e != PC98DRV_OK) return fprintf(stderr, "image: %s\n", pc98drv_strerror(e)), 0;

  Program program;
  memset(&program, 0, sizeof program);
  program.ram = m->ram;
  program.segment = caller.ax;
  program.code = CODE_START;
  program.data = DATA_START;
  if (!CompileScript(&program, m->driver, script)) return 0;

  /* The CPU over the very same bytes, the wrap mirrored; the hooks. */
  if (uc_open(UC_ARCH_X86, UC_MODE_16, &m->uc) != UC_ERR_OK) return 0;
  uc_hook interrupt, out;
  if (!MapMemory(m) ||
      uc_mem_map_ptr(m->uc, MEMORY_SIZE, MIRROR_SIZE, UC_PROT_ALL, m->ram) != UC_ERR_OK ||
      uc_hook_add(m->uc, &interrupt, UC_HOOK_INTR, (void*)OnInterrupt, m, 1, 0) != UC_ERR_OK ||
      uc_hook_add(m->uc, &out, UC_HOOK_INSN, (void*)OnOut, m, 1, 0, UC_X86_INS_OUT) != UC_ERR_OK) {
    return fprintf(stderr, "cannot set up the CPU emulator\n"), 0;
  }
  SetReg(m->uc, UC_X86_REG_CS, caller.ax);
  SetReg(m->uc, UC_X86_REG_DS, caller.ax);
  SetReg(m->uc, UC_X86_REG_SS, caller.ax);
  SetReg(m->uc, UC_X86_REG_SP, STACK_TOP);
  const uc_err run =
      uc_emu_start(m->uc, Linear(caller.ax, CODE_START), MEMORY_SIZE + MIRROR_SIZE, 0, 0);
  if (m->failure[0] != 0) return fprintf(stderr, "guest stopped: %s\n", m->failure), 0;
  if (run != UC_ERR_OK) return fprintf(stderr, "guest stopped: %s\n", uc_strerror(run)), 0;
  if (Reg(m->uc, UC_X86_REG_IP) != program.code || Reg(m->uc, UC_X86_REG_SP) != STACK_TOP)
    return fprintf(stderr, "guest did not reach its end with its stack whole\n"), 0;

  pc98drv_rect changed;
  pc98drv_take_changes(m->driver, &changed, NULL, 0);
  /* The frame as this machine's display shows it, through its palette registers. */
  static uint32_t frame[PC98DRV_SCREEN_WIDTH * PC98DRV_SCREEN_HEIGHT];
  e = pc98drv_read_pixels(m->driver, PC98DRV_PIXELS_XRGB8888, &m->palette, NULL,
                          (uint8_t*)frame, sizeof frame, 0);
  if (e != PC98DRV_OK) return fprintf(stderr, "frame: %s\n", pc98drv_strerror(e)), 0;
  unsigned lit = 0;
  for (size_t i = 0; i < sizeof frame / sizeof frame[0]; ++i) lit += frame[i] != 0;
  printf("%u traps; graphics %s, %s colours; changed %d,%d %dx%d; %u pixels lit\n", m->traps,
         m->graphics_shown ? "shown" : "hidden", m->sixteen_colours ? "16" : "8", changed.x,
         changed.y, changed.width, changed.height, lit);

  FILE* planes = fopen(planesPath, "wb");
  if (planes == NULL) return fprintf(stderr, "%s: cannot write\n", planesPath), 0;
  int written = 1;
  for (int k = 0; k < 4; ++k) {
    const Window* w = &kWindows[k + 1];
    const uint8_t* plane = m->vram != NULL ? m->vram + w->vram : m->ram + w->linear;
    written &= fwrite(plane, 1, PLANE_SIZE, planes) == PLANE_SIZE;
  }
  written &= fclose(planes) == 0;
  return written;
}

int main(int argc, char** argv) {
  Machine machine;
  memset(&machine, 0, sizeof machine);
  const int vram = argc > 1 && strcmp(argv[1], "--vram") == 0;
  if (argc - vram != 3 && argc - vram != 4) {
    fprintf(stderr, "usage: tiny_emulator [--vram] SCRIPT PLANES [RECORDING]\n");
    return 1;
  }
  if (vram) {
    void* bytes = NULL;
    if (posix_memalign(&bytes, 4096, VRAM_SIZE) != 0) return 2;
    machine.vram = memset(bytes, 0, VRAM_SIZE);
  }
  char** args = argv + vram;
  int ok = Run(&machine, args[1], args[2], argc - vram == 4 ? args[3] : NULL);
  if (machine.uc != NULL) uc_close(machine.uc);
  pc98drv_destroy(machine.driver);
  if (machine.recording != NULL) ok &= fclose(machine.recording) == 0;
  free(machine.ram);
  free(machine.vram);
  return ok ? 0 : 2;
}
