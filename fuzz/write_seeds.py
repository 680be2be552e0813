#!/usr/bin/env python3
"""Writes the hand-made seed inputs of the fuzz targets and the regression cases of the faults
they stand for, in the input formats the targets decode (see the head of each *_fuzz.cpp).

    fuzz/write_seeds.py [FUZZ_DIR]

Seeds go to corpus/TARGET/seed-*, regression cases to regressions/TARGET/*. The corpus also
holds inputs the fuzzer found (minimised with -merge=1); this script does not touch those.
"""
import os
import pathlib
import re
import struct
import sys

# --- entry_sequences -----------------------------------------------------------------------

def entry_names():
    """The entries in table order, from the reference the entry table writes (docs/entries.md)."""
    doc = pathlib.Path(__file__).resolve().parent.parent / "docs" / "entries.md"
    rows = re.findall(r"^\| (\d+) \| \[`(\w+)`\]", doc.read_text(encoding="utf-8"), re.M)
    assert [int(i) for i, _ in rows] == list(range(len(rows))), "entries.md lists the entries in order"
    return [name for _, name in rows]


E = {name: i for i, name in enumerate(entry_names())}
assert len(E) == 52


def word(v):
    """A word argument given raw."""
    return bytes([0xA0]) + struct.pack("<H", v & 0xFFFF)


def area(offset):
    """A far address into the caller area the input fills."""
    return bytes([0x00]) + struct.pack("<H", offset)


def raw_far(segment, offset):
    return bytes([0x09]) + struct.pack("<HH", offset, segment)


class Sequence:
    def __init__(self, area_bytes=b"", magic=0, own_video=False):
        """own_video: the planes and the text layer in buffers apart from the 1 MiB."""
        assert len(area_bytes) % 8 == 0 and len(area_bytes) <= 63 * 8
        form = len(area_bytes) // 8 | (0x40 if own_video else 0)
        self.data = bytes([magic, form]) + area_bytes + b"\x34\x12"

    def call(self, name, *args):
        self.data += bytes([E[name]])
        for a in args:
            self.data += a if isinstance(a, bytes) else word(a)
        return self

    def open(self, max_scale=1, name="OpenGraphics"):
        return self.call(name, area(0x100), max_scale, area(0x102))

    def window(self, x1=0, y1=0, x2=639, y2=399, ox=0, oy=0):
        return self.call("SetClipWindow", x1, y1, x2, y2).call("SetOrigin", ox, oy)

    def shapes(self):
        (self.call("SetColor", 12).call("Line", 0, 0, 639, 399).call("FillRect", 10, 10, 100, 50)
         .call("ThickLine", 20, 20, 200, 90, 9, 1).call("ThickLine", 20, 20, 120, 120, 7, 2)
         .call("ThickLine", 300, 40, 300, 140, 5, 0).call("ThickLine", 30, 300, 600, 330, 11, 2)
         .call("DrawOval", 320, 200, 40, 40, 1).call("DrawOval", 320, 200, 90, 30, 0)
         .call("DrawOval", 100, 300, 20, 60, 1)
         .call("DrawArc", 400, 300, 460, 300, 400, 240, 40, 9)
         .call("DashedLine", 5, 390, 630, 10).call("BoldLine", 10, 200, 600, 250)
         .call("DotGrid", 16).call("DotGridAt", 10, 3, 4).call("InvertRect", 0, 0, 40, 40)
         .call("EraseRect", 50, 50, 60, 60).call("LineRel", -30, 17))
        return self


def pattern(n, seed=1):
    out = bytearray()
    x = seed
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def entry_sequence_seeds():
    seeds = {}
    seeds["open-shapes"] = Sequence().open(2).window().shapes().call("SetScale", 2).shapes()
    text = bytearray(pattern(256, 3))
    text[0:6] = b"\x05Hello"
    text[16:22] = b"caf\xe9\x00\x00"
    text[32:34] = b"\x00\xff"  # the symbol escape
    text[40:48] = b"\x03\x81\x82A\x00\x00\x00\x00"
    seeds["text"] = (Sequence(bytes(text)).open().window().call("SetColor", 14)
                     .call("DrawText", area(0), 16, 64).call("DrawCText", 10, area(16), 40, 80)
                     .call("DrawTextSized", area(0), 30, 120, 2)
                     .call("DrawTextSized", area(32), 0, 0, 2)
                     .call("DrawTextSizedRel", area(40), 10, 10, 3)
                     .call("DrawCTextSized", 40, area(16), 300, 300, -2)
                     .call("DrawCTextRel", 3, area(16), 8, 0).call("DrawTextRel", area(40), 8, 0)
                     .call("ShowSignOn"))
    image = pattern(128, 5)
    s = Sequence(image).open().window(0, 0, 639, 399, 0, 0).call("SetColor", 9)
    for k in range(8):
        s.call("MoveTo", 40 + 70 * k, 100).call("PutImageRel", area(0), 16, 2, 0, 0, 15, 15, k)
    s.call("SetClipWindow", 50, 50, 300, 300).call("PutImageRel", area(0), 16, 2, -10, -10, 15, 15, 0)
    s.call("SetScale", 2).call("PutImageRel", area(0), 16, 2, 3, 3, 15, 15, 5)
    seeds["images"] = s
    points = struct.pack("<10h", 100, 100, 5, 0, 0, 5, -5, 0, 0, 0) + pattern(44, 7)
    seeds["points"] = (Sequence(points).open().window().call("SetColor", 10)
                       .call("PlotPoints", 4, area(0)).call("PlotPoints", 9000, area(0))
                       .call("PlotPoints", 1, bytes([2]) + struct.pack("<H", 0))
                       .call("PlotPoints", -5, area(0x40)))
    seeds["interact"] = (Sequence().open().window().call("SetColor", 3).call("FillRect", 0, 0, 99, 99)
                         .call("SetCursor", 1, 50, 50).call("SetCursor", 1, 636, 398)
                         .call("SetCursorStyle", 1, 20).call("SetCursor", 1, 5, 5)
                         .call("SetCursor", 0, 0, 0).call("SaveRect", 3, 4, 203, 104)
                         .call("FillRect", 0, 0, 639, 399).call("RestoreRect")
                         .call("DumpBand", 0, 16, area(0x200)).call("DumpBand", 390, 40, area(0x208))
                         .call("GetWorkBuffer").call("GetScreenLimits", area(0x300), area(0x302)))
    seeds["xor-modes"] = (Sequence().open().window().call("SetXorMode").shapes()
                          .call("SetHighlightXorMode").shapes().call("SetNormalMode")
                          .call("GetColor"))
    seeds["divisors"] = (Sequence().open(0).window().call("SetScale", 0).call("SetScale", 52)
                         .shapes().call("SetScale", 103).shapes().call("SetScale", 0x8000)
                         .call("SetScale", 0xFFFF).call("SetScale", 51).call("Line", 0, 0, 9999, 7777)
                         .call("GetScale"))
    seeds["huge-window"] = (Sequence().open(2).window(-32768, -32768, 32767, 32767).shapes()
                            .call("DrawOval", 0, 0, 32767, 32767, 1).call("DrawOval", 5, 5, 30000, 20, 1)
                            .call("DrawArc", 0, 0, 100, 0, 0, 100, 32000, 501)
                            .call("DashedLine", -32768, 32767, 32767, -32768)
                            .call("ThickLine", -32768, -32768, 32767, 32767, 32767, 1))
    seeds["inverted-window"] = Sequence().open().window(639, 399, 0, 0).shapes()
    seeds["origin-off-screen"] = (Sequence().open().window(0, 0, 639, 399, -1000, 5000).shapes()
                                  .window(0, 0, 639, 399, 32000, -32000).shapes())
    seeds["before-open"] = (Sequence(magic=1).shapes().call("SaveRect", 0, 0, 8, 8).call("RestoreRect")
                            .call("PutImageRel", area(0), 4, 1, 0, 0, 7, 3, 3)
                            .call("DumpBand", 0, 1, area(0x10)).call("CloseGraphics")
                            .call("ReleaseBuffers").call("OpenBuffers", area(0), 2, area(2)))
    # Video memory apart from the 1 MiB: drawing, clearing, capture, and far addresses into the
    # windows and across their edges (output words, the band descriptor, strings, lists, images).
    seeds["own-video"] = (Sequence(own_video=True).open(2).window().shapes()
                          .call("SaveRect", 0, 0, 639, 20).call("FillRect", 0, 0, 639, 20)
                          .call("RestoreRect").call("SetCursor", 1, 17, 3).call("SetCursor", 0, 0, 0)
                          .call("DumpBand", 0, 16, area(0x200)).call("CloseGraphics"))
    seeds["own-video-addresses"] = (
        Sequence(pattern(64, 11), own_video=True)
        .call("OpenGraphics", raw_far(0xB800, 0x7FFF), 1, raw_far(0xE000, 0x7FFF)).window()
        .call("GetScreenLimits", raw_far(0xA000, 0x3FFF), raw_far(0xAFFF, 0xFFFF))
        .call("SetColor", 9).call("FillRect", 8, 10, 300, 40)
        .call("DrawText", raw_far(0xA800, 0x0370), 20, 90)
        .call("DrawCTextRel", 20, raw_far(0xB000, 0x0371), 0, 20)
        .call("PlotPoints", 4, raw_far(0xB800, 0x0320))
        .call("PutImageRel", raw_far(0xA800, 0x0320), 16, 10, 0, 0, 0, 0, 0)
        .call("PutImageRel", raw_far(0xA7FF, 0x0008), 2, 8, 3, 40, 0, 0, 0)
        .call("PutImageRel", raw_far(0xE000, 0x0320), 8, 1, 16, 0, 7, 7, 1)
        .call("SetXorMode").call("PutImageRel", raw_far(0xB000, 0x0320), 8, 12, 3, 8, 0, 0, 0)
        .call("DumpBand", 8, 4, raw_far(0xE000, 0x7FFC)))
    return {k: v.data for k, v in seeds.items()}


def entry_sequence_regressions():
    r = {}
    # One call of 12 s: the diagonal stroke fill walking lines far off the screen.
    r["thick-line-huge-window"] = (Sequence().open().call("SetClipWindow", -32768, -32768, 32767, 32767)
                                   .call("ThickLine", -16384, -16384, 16383, 16383, -19195, 1)).data
    r["thick-line-width-354"] = (Sequence().open().call("SetClipWindow", -32768, -32768, 32767, 32767)
                                 .call("ThickLine", -16384, -16384, 16383, 16383, 354, 1)
                                 .call("ThickLine", -16384, -16380, 16383, 16383, 354, 2)).data
    # A divisor without its table read paragraph 0 as the table.
    r["divisor-after-release"] = (Sequence().open(2).call("SetScale", 2).call("ReleaseBuffers")
                                  .call("SetClipWindow", 0, 0, 32767, 32767)
                                  .call("FillRect", 2184, 2184, 2187, 2187)).data
    r["divisor-after-close-restore"] = (Sequence().open(2).window().call("SetScale", 2)
                                        .call("SaveState").call("CloseGraphics").call("RestoreState")
                                        .call("FillRect", 2184, 2184, 2187, 2187)
                                        .call("Line", 0, 0, 3000, 2000)).data
    # A damaged DOS chain: the probe fails with 7, the spacer request must still be made.
    r["damaged-chain"] = (Sequence().call("GetScreenLimits", raw_far(0x0100, 0), area(0))
                          .open(2).call("GetWorkBuffer")).data
    return r


# --- call_script -----------------------------------------------------------------------------

def call_script_seeds(root):
    seeds = {}
    for p in sorted((root / "examples").glob("*.calls")):
        seeds[p.stem] = p.read_bytes()
    seeds["blocks-cells-strings"] = (
        b"init 0xA55B\nOpenGraphics * 2 *\nSetClipWindow 0 0 639 399\nwords pts 10 10 3 3 0 0\n"
        b"data img 0xFF 0x81 0x81 0xFF\nPlotPoints 3 @pts\nPutImageRel @img 4 1 5 5 7 3 2\n"
        b"DrawText \"Hi\\x01\" 8 8\nDrawCTextSized 9 \"caf\\xE9\\t\" 30 30 2\nDumpBand 0 2 *\n"
        b"GetScreenLimits * *\nGetWorkBuffer\nSetScale 2\nGetScale\nCloseGraphics\n")
    return seeds


def call_script_regressions():
    r = {}
    r["byte-order-mark"] = b"\xef\xbb\xbfOpenGraphics * 1 *\nSetColor 4\nFillRect 0 0 9 9\n"
    r["control-bytes-in-a-name"] = b"Fill\rRect 1 2 3 4\nSetColor \x00\x1b\n"
    r["data-too-large"] = b"OpenGraphics * 1 *\n" + b"".join(
        b"data b%d \"%s\"\n" % (i, b"x" * 255) for i in range(240))
    # GetScreenLimits writes 639 (7Fh 02h) over MoveRel's trap: the call's message gives 7Fh.
    r["entry-code-written-over"] = (b"OpenGraphics * 1 *\nGetScreenLimits 1102:019B 1102:019D\n"
                                    b"MoveRel 1 1\n")
    # @workbuffer before OpenGraphics: the failure the format documents, on both routes alike.
    r["workbuffer-before-open"] = b"PutImageRel @workbuffer 1 1 0 0 0 0 0\n"
    return r


# --- image_loader ----------------------------------------------------------------------------

def image_loader_seeds():
    return {
        "built-image": b"\x00",
        "foreign-file": b"\x01plain text, no MZ header\n",
        "mz-only": b"\x01MZ" + bytes(30),
        "other-sign-on": b"\x00" + bytes([0x82]) + struct.pack("<H", 0x07) + b"Q",
        "truncated": b"\x00\x04" + struct.pack("<H", 700) + b"\x00",
    }


def image_loader_regressions():
    return {
        # Load size plus extra paragraphs past FFFFh: a block of 0 paragraphs, 19 KB written past it.
        "extra-paragraphs-wrap": b"\x00\x29\xff\xff",
        # A relocation inside the entry table, applied after the traps were checked.
        "relocation-in-entry-table": b"\x00\x02\x75\x00\x00\x00",
        # MoveRel's jump to itself.
        "entry-jumps-to-itself": b"\x00\x03" + struct.pack("<HH", 0x19F, 0xFFFD),
        # The 2-byte stub a bare retf: the caller's stack drifts 2 bytes a call.
        "bare-retf-stub": b"\x00\x00" + struct.pack("<H", 0x200 + 0x58) + b"\xcb",
    }


# --- emulated_cpu ----------------------------------------------------------------------------

def emulated_cpu_seeds():
    def push(v):
        return b"\x00\x80" + struct.pack("<H", v)

    def push_caller(off):
        return b"\x08\x80" + struct.pack("<H", off)

    def call(i):
        return b"\x01" + bytes([i])

    open_graphics = push_caller(0x200) + push(2) + push_caller(0x202) + call(E["OpenGraphics"])
    return {
        "open-and-draw": (push_caller(0x10) + b"\x01\xd5" + open_graphics +
                          push(0) + push(0) + push(639) + push(399) + call(E["SetClipWindow"]) +
                          push(0) + push(0) + push(300) + push(200) + call(E["Line"]) +
                          push(4) + call(E["SetColor"]) + call(E["GetColor"])),
        "dos-and-bios": (b"\x04\x00\x10" + b"\x04\x80\x00\xff\x00" + b"\x05\x40\x00" +
                         b"\x06\x00\x01" + b"\x86\x80\x01\x00"),
        "hostile-jumps": (b"\x09\xf0\x57\x00" + call(E["MoveRel"]) + b"\x01\xe3" + b"\x87\x80\x00\x00"),
        "raw-code": b"\x02\x06\xb8\x34\x12\x50\x9d\xf4",
    }


def emulated_cpu_regressions():
    cli, pushf_pop = b"\x03\x00", b"\x03\x02"
    return {
        # The guest's IF after cli and a far call of a mode switch.
        "interrupt-flag-after-mode-switch": (cli + b"\x01" + bytes([E["SetNormalMode"]]) + pushf_pop +
                                             cli + b"\x01" + bytes([E["SetXorMode"]]) + pushf_pop),
        # A guest running through fresh memory: each block translated anew, slow per block.
        "run-through-fresh-memory": b"\x7a\x0f\xed\xb5",
        # int 21h 09h on text without a '$', in a loop: 64 KB printed a time.
        # A far jump to image offset DDh: InitDriver's index FFh and the jump's E9h, which Unicorn
        # 2.0.1 cannot translate; the builder moves it to the trap.
        "far-jump-to-the-init-trap-pair": b"\x09\xf0\xdd\x00",
        "print-without-dollar-in-a-loop": bytes.fromhex("ed0202fe051202020202" "2e7379610f"),
    }


# --- api -------------------------------------------------------------------------------------

class Api:
    """An input of the api target: the set-up byte, the caller area's first 64 bytes, operations."""

    def __init__(self, flags=0, area_bytes=b""):
        self.data = bytes([flags]) + area_bytes.ljust(64, b"\0")[:64]

    @staticmethod
    def word(v):
        return bytes([0xA0]) + struct.pack("<H", v & 0xFFFF)

    @staticmethod
    def raw_far(segment, offset):
        return bytes([0x05]) + struct.pack("<HH", offset, segment)

    @staticmethod
    def caller(offset):
        return bytes([0x00]) + struct.pack("<H", offset)

    def call(self, name, *args, shape=0):
        self.data += bytes([0, E[name]]) + b"".join(args) + bytes([shape])
        return self

    def op(self, *raw):
        self.data += bytes(raw)
        return self

    def open(self):
        return self.call("OpenGraphics", self.caller(0x100), self.word(1), self.caller(0x102))

    def grant(self, segment_pick):
        """Answers of hostile services to one block placed at the top: the probe fails with
        9000h paragraphs free, the spacer lands at 5000h, the block at the segment picked, and
        the spacer is freed."""
        self.data += bytes([1, 1, 0x00, 0xA0, 0x00, 0x90])
        self.data += bytes([1, 0, 0x0F, 0x00])
        self.data += bytes([1, 0, segment_pick, 0x00])
        self.data += bytes([0])
        return self

    def open_granting(self, segment_pick):
        """OpenGraphics on the driver of hostile services, the work buffer at the segment
        picked."""
        return self.open().grant(segment_pick)

    def rect_moves(self):
        """SaveRect and RestoreRect of full-width rows and of a part, DumpBand at the bottom."""
        w, h = self.word, self.caller
        self.call("SetClipWindow", w(0), w(0), w(639), w(399)).call("SetColor", w(13))
        self.call("FillRect", w(0), w(0), w(639), w(60))
        for rows in ((15, 24), (25, 34)):
            self.call("SaveRect", w(0), w(rows[0]), w(639), w(rows[1])).call("RestoreRect")
        self.call("SaveRect", w(13), w(3), w(290), w(40)).call("RestoreRect")
        return self.call("DumpBand", w(390), w(20), h(0x200))

    def read_pixels(self, format_pick, palette_kind, levels=b""):
        """A whole-screen read through pc98drv_read_pixels with a format and a palette picked."""
        self.data += bytes([8, 0x06]) + bytes([0] * 4)  # no area: the whole screen
        self.data += bytes([format_pick, palette_kind]) + levels.ljust(48, b"\0")[:48]
        self.data += bytes([0xC0, 0, 0x0A, 0xC0, 0, 0x0A])  # stride 0A00h, size 0A00h
        return self


def api_seeds():
    w, h = Api.word, Api.caller
    seeds = {}
    both = Api()
    both.open().op(13).open()
    seeds["open-both"] = both.data
    for flags in (1, 2, 3):
        hostile = Api(flags)
        hostile.op(13).open().call("SaveRect", w(0), w(0), w(63), w(31)).call("CloseGraphics")
        seeds["services-%d" % flags] = hostile.data
    draw = Api(0, bytes(range(64)))
    draw.open().call("SetClipWindow", w(0), w(0), w(639), w(399)).call("SetColor", w(12))
    draw.call("PutImageRel", h(0), w(8), w(2), w(8), w(8), w(15), w(7), w(0))
    draw.call("PutImageRel", h(0), w(16), w(1), w(40), w(8), w(15), w(7), w(3))
    draw.op(12, 3)  # a recorder whose sink calls back
    draw.call("FillRect", w(10), w(10), w(200), w(100))
    draw.op(8, 0, 0, 0, 0, 0, 0)  # the whole screen read
    draw.op(7, 1)  # a state saved
    draw.op(6, 0x0B, 0x10, 0, 0x01)  # the state restored with a byte changed and sealed
    seeds["draw-record-save"] = draw.data
    apart = Api()
    apart.op(0x8B, 2).op(12, 1).open().call("SetColor", w(9)).call("FillRect", w(0), w(0), w(99), w(49))
    apart.call("PutImageRel", Api.raw_far(0xA800, 0), w(16), w(80), w(0), w(100), w(0), w(0), w(0))
    apart.op(8, 0x02, 0, 0, 0, 0, 0, 0).op(0x8B, 1)
    seeds["video-memory-apart"] = apart.data
    trap = Api()
    trap.open().op(3, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)
    seeds["trap"] = trap.data
    # Work buffers granted across the edges of the video windows (the text layer's start, into
    # the planes, between two), and past the end of the 1 MiB.
    for name, pick in (("9f00", 0xB8), ("a7f0", 0xBA), ("ae00", 0xBB), ("b7f0", 0xBC),
                       ("ffff", 0x01)):
        edge = Api(1)
        edge.op(13).open_granting(pick).rect_moves()
        seeds["work-buffer-at-" + name] = edge.data
    # The planes in the guest memory over its own windows, a row apart, then drawn, saved and
    # read; and the planes all in one buffer.
    for name, step in (("a-row-apart-over-a000", 2), ("all-at-one-place", 0)):
        laid = Api()
        laid.op(0x8B, 0x32, 0x04, step).open().rect_moves().read_pixels(2, 3, bytes(range(48)))
        seeds["planes-in-guest-memory-" + name] = laid.data
    # Every format, listed or not, through every kind of palette.
    for f in range(11):
        reads = Api(0, bytes(range(64)))
        reads.open().call("SetColor", w(12)).call("FillRect", w(0), w(0), w(99), w(9))
        for kind in range(6):
            reads.read_pixels(f, kind, bytes(range(5, 53)))
        seeds["read-pixels-format-%d" % f] = reads.data
    # Services that call back from every callback, each time with the reading functions.
    reading = Api(2)
    reading.op(13).open()
    reading.data += bytes([1, 11] * 15)  # each of OpenGraphics' 15 callbacks reads
    reading.call("SaveRect", w(0), w(0), w(63), w(31)).call("CloseGraphics")
    reading.data += bytes([1, 11] * 12)
    seeds["callbacks-read-their-driver"] = reading.data
    return seeds


def api_regressions():
    w, h = Api.word, Api.caller
    # PutImageRel turning a source of 65,521 x 65,536 pixels: the orientation limit wrapped.
    wrap = Api()
    wrap.op(12, 1).open().call("SetClipWindow", w(0), w(0), w(639), w(399))
    wrap.call("PutImageRel", h(0), w(1), w(1), w(0), w(0), w(0xFFF0), w(0xFFFF), w(1))
    # Guest copies of the image with a bare RETF stub, and with an entry that jumps to itself.
    retf = Api().op(4, 7, 0).op(0x58, 0x00, 0xCB)
    loop = Api().op(4, 11, 0).op(0xE5, 0x00, 0xFD, 0xE6, 0x00, 0xFF)
    # A services table whose size ends in the middle of dos_allocate.
    cut = Api().op(0x8A, 20)
    # A refused allocation over two free blocks: nothing joined.
    refused = Api().open().call("CloseGraphics").op(11, 8)
    # The work buffer at A800h, over the plane it saves: rows moved onto themselves.
    over = Api(1)
    over.op(13).open_granting(0x05).rect_moves()
    # The scale table granted at segment 0: the driver's state keeps its size, and restores.
    table_at_0 = Api(1)
    table_at_0.op(13).call("OpenGraphics", h(0x100), w(2), h(0x102))
    table_at_0.grant(0x00).grant(0x0F)
    table_at_0.call("SetScale", w(2))
    # Formats past the range of the enum's values, read as that enum.
    unlisted = Api().open().read_pixels(9, 0).read_pixels(10, 2)
    return {
        "put-image-orientation-limit-wraps": wrap.data,
        "attach-bare-retf-stub": retf.data,
        "attach-entry-jumps-to-itself": loop.data,
        "services-size-cuts-a-member": cut.data,
        "refused-allocation-joins-nothing": refused.data,
        "work-buffer-over-a-plane": over.data,
        "scale-table-granted-at-segment-0": table_at_0.data,
        "read-pixels-format-past-the-enum": unlisted.data,
    }


def write(directory, prefix, inputs):
    directory.mkdir(parents=True, exist_ok=True)
    for name, data in inputs.items():
        (directory / (prefix + name)).write_bytes(data)


def main():
    fuzz = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
    root = fuzz.parent
    write(fuzz / "corpus" / "entry_sequences", "seed-", entry_sequence_seeds())
    write(fuzz / "regressions" / "entry_sequences", "", entry_sequence_regressions())
    write(fuzz / "corpus" / "call_script", "seed-", call_script_seeds(root))
    write(fuzz / "regressions" / "call_script", "", call_script_regressions())
    write(fuzz / "corpus" / "image_loader", "seed-", image_loader_seeds())
    write(fuzz / "regressions" / "image_loader", "", image_loader_regressions())
    write(fuzz / "corpus" / "emulated_cpu", "seed-", emulated_cpu_seeds())
    write(fuzz / "regressions" / "emulated_cpu", "", emulated_cpu_regressions())
    write(fuzz / "corpus" / "api", "seed-", api_seeds())
    write(fuzz / "regressions" / "api", "", api_regressions())


if __name__ == "__main__":
    main()
