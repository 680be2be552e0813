"""Plays a call script with `pc98drv run` and inside DOSBox-X, and compares what both wrote.

    compare.py TOOL RUN SCRIPT OUTDIR                   the two routes side by side
    compare.py TOOL RUN SCRIPT OUTDIR --fill-memory N --expect-log FILE
                                                        DOSBox-X alone, memory nearly full
    compare.py TOOL RUN SCRIPT OUTDIR --runs N          the DOS program run N times in one
                                                        DOSBox-X session: each run as the one
    compare.py TOOL RUN SCRIPT OUTDIR --core NAME       on DOSBox-X's CPU core NAME
    compare.py TOOL RUN SCRIPT OUTDIR --no-hook         the real-mode image on DOSBox-X's own
                                                        CPU, the hook's driver off

The planes and the work buffer must be the same bytes; the log and the platform trace the same
lines but for the values DOSBox-X's DOS chose (segments, and sizes that follow from its free
memory; with --no-hook also the resident size the image asks DOS to keep, the real-mode
image's own); DOSBox-X's own screenshot the same colour codes as `run --png`. A run that stops at a
call must stop at the same line with the same message. Every difference is printed; the exit
status is 1 when there is one.
"""
import argparse
import os
import re
import subprocess
import sys

from PIL import Image

# The power-on palette of `run --png`, each 4-bit level times 17. DOSBox-X maps the levels to
# 8 bits its own way (7 to 117, 4 to 69), so its colours are taken to the nearest code.
LEVELS = [(0, 0, 0), (0, 0, 7), (7, 0, 0), (7, 0, 7), (0, 7, 0), (0, 7, 7), (7, 7, 0), (7, 7, 7),
          (4, 4, 4), (0, 0, 15), (15, 0, 0), (15, 0, 15), (0, 15, 0), (0, 15, 15), (15, 15, 0),
          (15, 15, 15)]
PALETTE = [tuple(17 * v for v in rgb) for rgb in LEVELS]


def masked_log(text):
    """The log with the segments that DOS handed out replaced by ****."""
    out = []
    for line in text.splitlines():
        line = re.sub(r"(: (OpenGraphics|OpenBuffers) arg1 =) (?!00 00$)(.. ..)$", r"\1 ** **",
                      line)
        line = re.sub(r"(: GetWorkBuffer =) (?!0000:0000$)[0-9A-F]{4}:", r"\1 ****:", line)
        # A band descriptor: the band's offset, its segment (the work buffer's), then sizes.
        line = re.sub(r"(: DumpBand arg3 = .. ..) (?!00 00 )(.. ..)", r"\1 ** **", line)
        out.append(line)
    return out


def masked_trace(text, resident=False):
    """The trace with segments, and the sizes that follow from the free memory, as ****; with
    `resident`, also the size of the driver's resize request."""
    out = []
    probe_failed = False
    for line in text.splitlines():
        event = line.split(": ", 2)[-1]
        spacer = probe_failed and event.startswith("int 21h AH=48 ")
        probe_failed = event.startswith("int 21h AH=48 BX=FF00 -> CF=1")
        if spacer:
            line = re.sub(r"AH=48 BX=[0-9A-F]{4}", "AH=48 BX=****", line)
        line = re.sub(r"(AH=48 BX=\S+ -> CF=0 AX=)[0-9A-F]{4}", r"\1****", line)
        line = re.sub(r"(AH=4A ES=\S+ BX=\S+ -> CF=0 AX=)[0-9A-F]{4}", r"\1****", line)
        line = re.sub(r"(-> CF=1 AX=[0-9A-F]{4} BX=)[0-9A-F]{4}", r"\1****", line)
        # DOSBox-X's 49h leaves AX as it found it on success; the driver never reads it.
        line = re.sub(r"(AH=49 ES=\S+ -> CF=0 AX=)[0-9A-F]{4}", r"\1****", line)
        line = re.sub(r"ES=[0-9A-F]{4}", "ES=****", line)
        line = re.sub(r"(DS:[BD]X=)[0-9A-F]{4}:", r"\1****:", line)
        if resident:
            line = re.sub(r"(AH=4A ES=\S+ BX=)[0-9A-F]{4}", r"\1****", line)
        out.append(line)
    return out


def codes_of_screenshot(path):
    picture = Image.open(path).convert("RGB")
    nearest = {}
    codes = []
    for rgb in picture.getdata():
        if rgb not in nearest:
            nearest[rgb] = min(range(16), key=lambda c: sum((a - b) ** 2
                                                            for a, b in zip(rgb, PALETTE[c])))
        codes.append(nearest[rgb])
    return picture.size, codes


def codes_of_png(path):
    picture = Image.open(path)
    return picture.size, list(picture.getdata())


class Checker:
    def __init__(self, script):
        self.script = script
        self.failures = 0

    def fail(self, what):
        print(f"{self.script}: {what}", file=sys.stderr)
        self.failures += 1

    def lines(self, what, expected, actual):
        if expected == actual:
            return
        for i, (e, a) in enumerate(zip(expected, actual)):
            if e != a:
                self.fail(f"{what} line {i + 1}: expected '{e}', DOSBox-X '{a}'")
                return
        self.fail(f"{what}: {len(expected)} lines expected, DOSBox-X wrote {len(actual)}")

    def same_bytes(self, what, a, b):
        with open(a, "rb") as f:
            expected = f.read()
        with open(b, "rb") as f:
            actual = f.read()
        if expected == actual:
            return
        if len(expected) != len(actual):
            self.fail(f"{what}: {len(expected)} bytes expected, DOSBox-X wrote {len(actual)}")
            return
        first = next(i for i in range(len(expected)) if expected[i] != actual[i])
        count = sum(1 for x, y in zip(expected, actual) if x != y)
        self.fail(f"{what}: {count} bytes differ, the first at {first:#x}: "
                  f"{expected[first]:02X} expected, {actual[first]:02X} in DOSBox-X")


def read_text(path):
    if not os.path.exists(path):
        return ""
    with open(path, encoding="latin-1") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("tool")
    parser.add_argument("run")
    parser.add_argument("script")
    parser.add_argument("outdir")
    parser.add_argument("--fill-memory", type=int)
    parser.add_argument("--expect-log")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--core", help="DOSBox-X's CPU core (run --core)")
    parser.add_argument("--no-hook", action="store_true", help="the real-mode image (run --no-hook)")
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)
    # Under ctest, a missing DOSBox-X skips the test (make dosbox-x builds it).
    skip = os.environ.get("PC98DRV_SKIP_MISSING")
    if skip and not os.access(os.environ.get("PC98DRV_DOSBOX_X", ""), os.X_OK):
        print("DOSBox-X is not built (make dosbox-x)", file=sys.stderr)
        return int(skip)
    a = lambda ext: os.path.join(args.outdir, "run" + ext)
    b = lambda ext: os.path.join(args.outdir, "dosbox-x" + ext)
    check = Checker(os.path.basename(args.script))

    inside = [args.run, args.script, "--planes", b(".planes"), "--workbuffer", b(".wb"),
              "--log", b(".log"), "--trace", b(".trace"), "--screenshot", b(".png")]
    if args.fill_memory is not None:
        inside += ["--fill-memory", str(args.fill_memory)]
    if args.runs != 1:
        inside += ["--runs", str(args.runs)]
    if args.core:
        inside += ["--core", args.core]
    if args.no_hook:
        inside.append("--no-hook")
    ran_inside = subprocess.run(inside, capture_output=True, text=True)

    if args.expect_log:
        if ran_inside.returncode != 0:
            check.fail(f"DOSBox-X run ended with {ran_inside.returncode}: {ran_inside.stderr}")
        check.lines("log", masked_log(read_text(args.expect_log)), masked_log(read_text(b(".log"))))
        return 1 if check.failures else 0

    ran = subprocess.run([args.tool, "run", args.script, "--planes", a(".planes"), "--workbuffer",
                          a(".wb"), "--log", a(".log"), "--trace", a(".trace"), "--png",
                          a(".png")], capture_output=True, text=True)
    if ran.returncode != ran_inside.returncode:
        check.fail(f"exit status {ran.returncode} expected, DOSBox-X's run gave "
                   f"{ran_inside.returncode}: {ran_inside.stderr.strip()}")
        return 1
    # The errors, not the warnings `run` adds about calls that draw nothing.
    errors = lambda text: [l for l in text.splitlines() if ": error: " in l]
    if ran.returncode != 0 and errors(ran.stderr) != errors(ran_inside.stderr):
        check.fail(f"error '{ran.stderr.strip()}' expected, DOSBox-X '{ran_inside.stderr.strip()}'")
    check.lines("log", masked_log(read_text(a(".log"))), masked_log(read_text(b(".log"))))
    # Every run of the program traces the same events as the one of `run`.
    expected_trace = masked_trace(read_text(a(".trace")), args.no_hook)
    expected_trace = expected_trace[:1] + expected_trace[1:] * args.runs
    check.lines("trace", expected_trace, masked_trace(read_text(b(".trace")), args.no_hook))
    if ran.returncode == 0:
        check.same_bytes("planes", a(".planes"), b(".planes"))
        check.same_bytes("work buffer", a(".wb"), b(".wb"))
        size, expected = codes_of_png(a(".png"))
        shot_size, actual = codes_of_screenshot(b(".png"))
        if shot_size != size:
            check.fail(f"screenshot: {shot_size} pixels, {size} expected")
        elif expected != actual:
            diff = [i for i in range(len(expected)) if expected[i] != actual[i]]
            x, y = diff[0] % size[0], diff[0] // size[0]
            check.fail(f"screenshot: {len(diff)} pixels differ, the first at ({x}, {y}): code "
                       f"{expected[diff[0]]:x} expected, {actual[diff[0]]:x} on DOSBox-X's screen")
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
