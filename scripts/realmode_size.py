#!/usr/bin/env python3
"""Holds the real-mode driver to its segments and prints its sizes.

The code (.text) must fit one 64 KiB code segment; the data segment (the constant data, the
data, the zeroed data and the entry stubs' stack) one 64 KiB data segment; and nothing may
need running before the first call (static constructors: the driver object is constant data of
the load image). Reads the link map that ld wrote beside the image; prints the two segments'
sizes and what each source folder puts in them, and exits 1 when a segment is too big or a
constructor is there.

    scripts/realmode_size.py MAP
"""
import re
import sys

LIMIT = 0x10000
# An input section of the map: its name (which may stand alone on the line before), address,
# size and object file.
PIECE = re.compile(r"^ (\S+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+\.o)\s*$")
NAME_ALONE = re.compile(r"^ (\.\S+)\s*$")
OUTPUT = re.compile(r"^(\.text|\.data)\s+0x[0-9a-f]+\s+0x([0-9a-f]+)")
CONSTRUCTORS = re.compile(r"^(\.init_array|\.ctors|\.preinit_array)\S*\s+0x[0-9a-f]+\s+0x([0-9a-f]+)")


def folder_of(obj):
    """src/raster/line.cpp compiles to raster__line.cpp.o; the tests' stub to real_mode_stub.o."""
    name = obj.rsplit("/", 1)[-1]
    return name.split("__", 1)[0] if "__" in name else "(entry stub)"


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-1].strip(), file=sys.stderr)
        return 2
    totals = {}
    folders = {}
    segment = None
    pending = None
    constructors = 0
    with open(sys.argv[1], encoding="utf-8") as lines:
        for line in lines:
            line = line.rstrip("\n")
            ctor = CONSTRUCTORS.match(line)
            if ctor:
                constructors += int(ctor.group(2), 16)
            out = OUTPUT.match(line)
            if out:
                segment = out.group(1)
                totals[segment] = int(out.group(2), 16)
                continue
            if line and not line.startswith(" "):  # another output section, or the map's end
                segment = None
                continue
            if segment is None:
                continue
            alone = NAME_ALONE.match(line)
            if alone:
                pending = alone.group(1)
                continue
            piece = PIECE.match(line)
            if piece and (piece.group(1) or pending):
                size = int(piece.group(2), 16)
                row = folders.setdefault(folder_of(piece.group(3)), {".text": 0, ".data": 0})
                row[segment] += size
            pending = None
    if ".text" not in totals or ".data" not in totals:
        print(f"{sys.argv[1]}: no .text or .data segment in the link map", file=sys.stderr)
        return 1
    print(f"{'folder':<14} {'code':>8} {'data':>8}")
    for name, row in sorted(folders.items(), key=lambda kv: -kv[1][".text"] - kv[1][".data"]):
        print(f"{name:<14} {row['.text']:>8,} {row['.data']:>8,}")
    failed = False
    for segment, what in ((".text", "code segment"), (".data", "data segment")):
        size = totals[segment]
        verdict = "fits" if size <= LIMIT else "TOO BIG"
        print(f"{what}: {size:,} of {LIMIT:,} bytes, {verdict}")
        failed = failed or size > LIMIT
    if constructors:
        print(f"static constructors: {constructors} bytes of them, none allowed")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
