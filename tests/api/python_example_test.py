#!/usr/bin/env python3
"""Runs examples/python_screen.py on the build's shared library: the corner it prints is the
drawing's, and its picture is the whole screen in the power-on colours.

    python_example_test.py EXAMPLE LIBRARY OUTPUT_DIR
"""
import os
import subprocess
import sys

CORNER = """\
ee0000000000
00ee22222200
0022ee222200
002222ee2200
00222222ee00
0000000000ee
"""


def main(example, library, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    picture = os.path.join(out_dir, "python_screen.ppm")
    if os.path.exists(picture):
        os.remove(picture)
    run = subprocess.run([sys.executable, example, library, picture], capture_output=True,
                         text=True, check=False)
    failures = []
    if run.returncode != 0 or run.stderr:
        failures.append(f"exit status {run.returncode}, standard error:\n{run.stderr}")
    if run.stdout != CORNER:
        failures.append(f"the corner printed is\n{run.stdout}not\n{CORNER}")
    with open(picture, "rb") as f:
        ppm = f.read()
    head = b"P6\n640 400\n255\n"
    if not ppm.startswith(head) or len(ppm) != len(head) + 640 * 400 * 3:
        failures.append(f"not a 640 x 400 PPM: {ppm[:16]!r}, {len(ppm)} bytes")
    else:
        def pixel(x, y):
            at = len(head) + (y * 640 + x) * 3
            return tuple(ppm[at:at + 3])
        expected = {
            (8, 2): (0x77, 0, 0),         # code 2, the red rectangle
            (0, 0): (0xFF, 0xFF, 0),      # code 14, the yellow line over nothing
            (320, 200): (0xFF, 0xFF, 0),  # inside the oval
            (639, 399): (0, 0, 0),
        }
        for (x, y), rgb in expected.items():
            if pixel(x, y) != rgb:
                failures.append(f"pixel ({x}, {y}) is {pixel(x, y)}, not {rgb}")
        # The text's white pixels lie in the cells of its 11 characters on rows 313..320.
        white = [(x, y) for y in range(300, 330) for x in range(260, 380)
                 if pixel(x, y) == (0xFF, 0xFF, 0xFF)]
        if not white or min(y for _, y in white) < 313 or max(y for _, y in white) > 320 or \
                min(x for x, _ in white) < 276 or max(x for x, _ in white) >= 276 + 88:
            failures.append("the text is not where DrawText puts it")
    for f in failures:
        print("python_example_test: " + f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:4]))
