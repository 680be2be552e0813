/* SPDX-License-Identifier: MIT */
/*
 * save_state: save states and call recording through the C interface, as an emulator that
 * embeds the driver uses them (docs/save-states.md). It draws, saves its guest memory and the
 * driver's state, draws on, loads both back and draws the same again: once into the same driver,
 * once into a new driver over a second guest memory, as after a restart of the emulator. It
 * prints the calls it made as a call script and exits with 0 when both loads went on exactly as
 * the saved driver did.
 *
 * Build: cc -std=c99 save_state.c $(pkg-config --cflags --libs pc98drv)
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pc98drv/pc98drv.h"

#define MEMORY_SIZE 0x100000u
#define SCREEN_BYTES (PC98DRV_SCREEN_WIDTH * PC98DRV_SCREEN_HEIGHT)

static uint32_t Linear(uint16_t segment, uint16_t offset) {
  return ((uint32_t)segment << 4) + offset;
}

/* An entry by name with its argument words, first pushed first. */
static pc98drv_error Call(pc98drv_driver* driver, const char* entry, const uint16_t* words,
                          size_t count) {
  return pc98drv_call(driver, pc98drv_find_entry(entry), words, count, NULL);
}

/* What the session goes on to draw after the save: once before the load, and after each load. */
static pc98drv_error DrawMore(pc98drv_driver* driver, uint8_t* screen) {
  const uint16_t rect[] = {100, 100, 300, 200}, line[] = {0, 0, 639, 399};
  pc98drv_error e = Call(driver, "FillRect", rect, 4);
  if (e == PC98DRV_OK) e = Call(driver, "Line", line, 4);
  if (e == PC98DRV_OK)
    e = pc98drv_read_screen(driver, PC98DRV_PIXELS_CODES, NULL, screen, SCREEN_BYTES, 0);
  return e;
}

/* The recorder's sink: each line of the call script, to the file given as `user`. */
static void WriteLine(void* user, const char* line, size_t length) {
  fwrite(line, 1, length, user);
  fputc('\n', user);
}

/* The driver over `ram` with the built-in models, the image loaded into a block of their DOS,
 * the hand-shake made and graphics opened, with cells in a caller block. */
static pc98drv_error Start(pc98drv_driver* driver, uint8_t* ram, uint16_t* image_segment) {
  size_t size = 0;
  pc98drv_build_image(NULL, 0, &size);
  uint8_t* image = malloc(size);
  uint16_t paragraphs = 0, caller = 0;
  pc98drv_error e = image == NULL ? PC98DRV_ERROR_NO_MEMORY : PC98DRV_OK;
  if (e == PC98DRV_OK) e = pc98drv_build_image(image, size, &size);
  if (e == PC98DRV_OK) e = pc98drv_image_paragraphs(image, size, &paragraphs);
  if (e == PC98DRV_OK) e = pc98drv_allocate_block(driver, paragraphs, image_segment);
  if (e == PC98DRV_OK) e = pc98drv_load_image(driver, image, size, *image_segment);
  if (e == PC98DRV_OK) e = pc98drv_allocate_block(driver, 0x100, &caller);
  free(image);
  if (e != PC98DRV_OK) return e;
  ram[Linear(caller, 6)] = 0x5A; /* the quiet caller's magic, A55Ah */
  ram[Linear(caller, 7)] = 0xA5;
  e = pc98drv_init_driver(driver, caller, 0, NULL);
  const uint16_t open[] = {caller, 0x10, 1, caller, 0x12}, clip[] = {0, 0, 639, 399}, red = 12;
  if (e == PC98DRV_OK) e = Call(driver, "OpenGraphics", open, 5);
  if (e == PC98DRV_OK) e = Call(driver, "SetClipWindow", clip, 4);
  if (e == PC98DRV_OK) e = Call(driver, "SetXorMode", NULL, 0);
  if (e == PC98DRV_OK) e = Call(driver, "SetColor", &red, 1);
  return e;
}

int main(void) {
  uint8_t* ram = calloc(MEMORY_SIZE, 1); /* the emulator's guest memory */
  uint8_t* saved_ram = malloc(MEMORY_SIZE);
  uint8_t* state = malloc(pc98drv_state_size());
  uint8_t* expected = malloc(SCREEN_BYTES);
  uint8_t* actual = malloc(SCREEN_BYTES);
  if (ram == NULL || saved_ram == NULL || state == NULL || expected == NULL || actual == NULL)
    return 2;
  pc98drv_driver* driver = NULL;
  uint16_t image_segment = 0;
  pc98drv_error e = pc98drv_create(ram, MEMORY_SIZE, NULL, &driver);
  if (e == PC98DRV_OK) e = pc98drv_set_recorder(driver, WriteLine, stdout);
  if (e == PC98DRV_OK) e = Start(driver, ram, &image_segment);

  /* Save: the emulator keeps its guest memory; the driver's own state goes beside it. */
  memcpy(saved_ram, ram, MEMORY_SIZE);
  size_t written = 0;
  if (e == PC98DRV_OK) e = pc98drv_save_state(driver, state, pc98drv_state_size(), &written);

  /* The session goes on: drawn in XOR mode and colour 12, then another mode and colour. */
  const uint16_t green = 3;
  if (e == PC98DRV_OK) e = DrawMore(driver, expected);
  if (e == PC98DRV_OK) e = Call(driver, "SetNormalMode", NULL, 0);
  if (e == PC98DRV_OK) e = Call(driver, "SetColor", &green, 1);
  /* A recording replays from a fresh machine and knows nothing of loads: it ends here. */
  pc98drv_set_recorder(driver, NULL, NULL);

  /* Load: the guest memory back first, then the driver's state. */
  memcpy(ram, saved_ram, MEMORY_SIZE);
  if (e == PC98DRV_OK) e = pc98drv_restore_state(driver, state, written);
  if (e != PC98DRV_OK) fprintf(stderr, "restore: %s\n", pc98drv_strerror(e));
  int same = 0;
  if (e == PC98DRV_OK) e = DrawMore(driver, actual);
  if (e == PC98DRV_OK) same = memcmp(actual, expected, SCREEN_BYTES) == 0;

  /* After a restart: a new driver over the restored memory takes the image that memory holds. */
  uint8_t* other_ram = calloc(MEMORY_SIZE, 1);
  pc98drv_driver* restarted = NULL;
  if (e == PC98DRV_OK) e = other_ram == NULL ? PC98DRV_ERROR_NO_MEMORY : PC98DRV_OK;
  if (e == PC98DRV_OK) e = pc98drv_create(other_ram, MEMORY_SIZE, NULL, &restarted);
  if (e == PC98DRV_OK) memcpy(other_ram, saved_ram, MEMORY_SIZE);
  if (e == PC98DRV_OK) e = pc98drv_attach_image(restarted, image_segment);
  if (e == PC98DRV_OK) e = pc98drv_restore_state(restarted, state, written);
  if (e == PC98DRV_OK) e = DrawMore(restarted, actual);
  if (e == PC98DRV_OK) same = same && memcmp(actual, expected, SCREEN_BYTES) == 0;

  if (e != PC98DRV_OK) fprintf(stderr, "save_state: %s\n", pc98drv_strerror(e));
  pc98drv_destroy(restarted);
  pc98drv_destroy(driver);
  free(other_ram);
  free(actual);
  free(expected);
  free(state);
  free(saved_ram);
  free(ram);
  return e == PC98DRV_OK && same ? 0 : 1;
}
