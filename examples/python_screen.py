#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
#
# python_screen: the driver's shared library from Python through ctypes, with nothing but the
# standard library. It builds and loads the image, draws with a few entry calls, prints a corner
# of the screen as colour codes and writes the whole screen as a PPM picture.
#
#   python3 python_screen.py [LIBRARY] [PICTURE]
#
# LIBRARY is the shared library (default: the installed libpc98drv, found as the C compiler's
# linker would find it), PICTURE the PPM file to write (default: screen.ppm).
import ctypes
import ctypes.util
import sys

PIXELS_CODES = 0x01     # PC98DRV_PIXELS_CODES: one byte a pixel, the 4-bit colour code
PIXELS_RGBA8888 = 0x04  # PC98DRV_PIXELS_RGBA8888: the bytes R, G, B, FFh
WIDTH, HEIGHT = 640, 400


class Rect(ctypes.Structure):  # pc98drv_rect
    _fields_ = [("x", ctypes.c_int32), ("y", ctypes.c_int32),
                ("width", ctypes.c_int32), ("height", ctypes.c_int32)]


def open_library(path):
    name = path or ctypes.util.find_library("pc98drv")
    if name is None:
        sys.exit("python_screen: no libpc98drv is installed; give the library's path")
    lib = ctypes.CDLL(name)
    driver_p = ctypes.c_void_p
    lib.pc98drv_strerror.restype = ctypes.c_char_p
    lib.pc98drv_create.argtypes = [ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p,
                                   ctypes.POINTER(driver_p)]
    lib.pc98drv_destroy.argtypes = [driver_p]
    lib.pc98drv_destroy.restype = None
    lib.pc98drv_memory.argtypes = [driver_p, ctypes.POINTER(ctypes.c_size_t)]
    lib.pc98drv_memory.restype = ctypes.POINTER(ctypes.c_uint8)
    lib.pc98drv_allocate_block.argtypes = [driver_p, ctypes.c_uint16,
                                           ctypes.POINTER(ctypes.c_uint16)]
    lib.pc98drv_build_image.argtypes = [ctypes.c_void_p, ctypes.c_size_t,
                                        ctypes.POINTER(ctypes.c_size_t)]
    lib.pc98drv_image_paragraphs.argtypes = [ctypes.c_void_p, ctypes.c_size_t,
                                             ctypes.POINTER(ctypes.c_uint16)]
    lib.pc98drv_load_image.argtypes = [driver_p, ctypes.c_void_p, ctypes.c_size_t,
                                       ctypes.c_uint16]
    lib.pc98drv_find_entry.argtypes = [ctypes.c_char_p]
    lib.pc98drv_call.argtypes = [driver_p, ctypes.c_int, ctypes.POINTER(ctypes.c_uint16),
                                 ctypes.c_size_t, ctypes.POINTER(ctypes.c_uint32)]
    lib.pc98drv_read_screen.argtypes = [driver_p, ctypes.c_int, ctypes.POINTER(Rect),
                                        ctypes.c_void_p, ctypes.c_size_t, ctypes.c_size_t]
    return lib


class Driver:
    """A driver on the library's own 1 MiB and built-in DOS, with its image loaded."""

    def __init__(self, lib):
        self.lib = lib
        self.handle = ctypes.c_void_p()
        self.check(lib.pc98drv_create(None, 0, None, ctypes.byref(self.handle)))
        size = ctypes.c_size_t()
        lib.pc98drv_build_image(None, 0, ctypes.byref(size))  # asks for the size alone
        image = (ctypes.c_uint8 * size.value)()
        self.check(lib.pc98drv_build_image(image, size, ctypes.byref(size)))
        paragraphs = ctypes.c_uint16()
        self.check(lib.pc98drv_image_paragraphs(image, size, ctypes.byref(paragraphs)))
        self.check(lib.pc98drv_load_image(self.handle, image, size, self.block(paragraphs.value)))
        self.caller = self.block(0x100)  # the caller's data: output cells and strings

    def check(self, error):
        if error != 0:
            raise RuntimeError("pc98drv: " + self.lib.pc98drv_strerror(error).decode())

    def block(self, paragraphs):
        segment = ctypes.c_uint16()
        self.check(self.lib.pc98drv_allocate_block(self.handle, paragraphs,
                                                   ctypes.byref(segment)))
        return segment.value

    def poke(self, segment, offset, data):
        """Writes bytes into guest memory at segment:offset."""
        size = ctypes.c_size_t()
        memory = self.lib.pc98drv_memory(self.handle, ctypes.byref(size))
        ctypes.memmove(ctypes.addressof(memory.contents) + segment * 16 + offset, data, len(data))

    def call(self, name, *words):
        """Entry `name` with its argument words as pushed: a far address is segment, offset."""
        index = self.lib.pc98drv_find_entry(name.encode())
        args = (ctypes.c_uint16 * max(len(words), 1))(*[w & 0xFFFF for w in words])
        result = ctypes.c_uint32()
        self.check(self.lib.pc98drv_call(self.handle, index, args, len(words),
                                         ctypes.byref(result)))
        return result.value

    def read_screen(self, pixel_format, bytes_per_pixel, x=0, y=0, width=WIDTH, height=HEIGHT):
        out = (ctypes.c_uint8 * (width * height * bytes_per_pixel))()
        area = Rect(x, y, width, height)
        self.check(self.lib.pc98drv_read_screen(self.handle, pixel_format, ctypes.byref(area),
                                                out, len(out), 0))
        return bytes(out)

    def close(self):
        self.lib.pc98drv_destroy(self.handle)


def main(argv):
    lib = open_library(argv[1] if len(argv) > 1 else None)
    picture = argv[2] if len(argv) > 2 else "screen.ppm"
    driver = Driver(lib)
    caller = driver.caller
    try:
        driver.call("OpenGraphics", caller, 0, 1, caller, 2)  # work buffer word at 0, status at 2
        driver.call("SetClipWindow", 0, 0, 639, 399)
        driver.call("SetColor", 4)                        # red
        driver.call("FillRect", 2, 1, 9, 4)
        driver.call("SetColor", 14)                       # yellow
        driver.call("Line", 0, 0, 11, 5)
        driver.call("DrawOval", 320, 200, 120, 80, 1)
        text = b"from Python"
        driver.poke(caller, 16, bytes([len(text)]) + text)  # a length-prefixed string
        driver.call("SetColor", 15)
        driver.call("DrawText", caller, 16, 276, 320)

        # The top-left corner as colour codes, one character a pixel.
        codes = driver.read_screen(PIXELS_CODES, 1, 0, 0, 12, 6)
        for row in range(6):
            print("".join("0123456789abcdef"[c] for c in codes[row * 12:(row + 1) * 12]))

        # The whole screen as a binary PPM: R, G, B of each pixel, the alpha bytes left out.
        rgba = driver.read_screen(PIXELS_RGBA8888, 4)
        rgb = bytearray(WIDTH * HEIGHT * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
        with open(picture, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + rgb)
    finally:
        driver.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
