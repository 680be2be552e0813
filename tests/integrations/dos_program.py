"""A DOS program written from docs/dos-program.md runs inside DOSBox-X and draws what it says.

    dos_program.py TOOL DOSBOX_X SOURCE_DIR OUTDIR

The page's nasm blocks are parts of examples/dos/draw.asm, its call script is
dos_program/expected.calls and its picture is what `pc98drv run` draws for that script. The
program, assembled as the page says, runs inside DOSBox-X twice: with the page's draw.conf as it
stands, and with the README's configuration as pasted, followed by an [autoexec] that runs it.
Each time its screenshot must show that picture colour code by colour code, and the platform
trace must be in the file the configuration names, trace.txt (DOSBox-X takes a comment behind a
value as part of it).
"""
import glob
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare import codes_of_png, codes_of_screenshot  # noqa: E402

AUTOEXEC = "[autoexec]\nmount c .\nc:\nDRAW.COM\nexit\n"


def fenced_blocks(markdown, language):
    """The fenced blocks of `language` in `markdown`, each as (line of its fence, text)."""
    blocks = []
    lines = markdown.split("\n")
    for number, line in enumerate(lines, 1):
        if line == "```" + language:
            end = lines.index("```", number)
            blocks.append((number, "\n".join(lines[number:end]) + "\n"))
    return blocks


def section(markdown, title):
    start = markdown.index("\n## " + title + "\n")
    end = markdown.find("\n## ", start + 1)
    return markdown[start:end if end >= 0 else len(markdown)]


class Check:
    def __init__(self):
        self.failures = []

    def fail(self, text):
        self.failures.append(text)
        print(text, file=sys.stderr)


def first_difference(size, expected, actual):
    width = size[0]
    at = next(i for i, (a, b) in enumerate(zip(expected, actual)) if a != b)
    count = sum(a != b for a, b in zip(expected, actual))
    return (f"{count} pixels differ, the first at ({at % width}, {at // width}): code "
            f"{expected[at]:X} expected, {actual[at]:X} seen")


def play(check, what, config, dosbox, program, image, expected, outdir):
    """Runs the program inside DOSBox-X with `config` in a folder of its own, as drive C:."""
    with tempfile.TemporaryDirectory(prefix="pc98drv-dos-program-") as work:
        for name, data in (("DRAW.COM", program), ("PC98DRV.EXE", image)):
            with open(os.path.join(work, name), "wb") as f:
                f.write(data)
        with open(os.path.join(work, "draw.conf"), "w") as f:
            f.write(config)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run([dosbox, "-conf", "draw.conf", "-nomenu", "-fastlaunch",
                        "-time-limit", "30"], env=env, cwd=work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        trace = os.path.join(work, "trace.txt")
        if not os.path.exists(trace):
            check.fail(f"{what}: no trace.txt; the folder holds {sorted(os.listdir(work))}")
        elif "OpenGraphics" not in open(trace, encoding="latin-1").read():
            check.fail(f"{what}: trace.txt names no OpenGraphics call")
        shots = sorted(glob.glob(os.path.join(work, "**", "*.png"), recursive=True))
        if not shots:
            check.fail(f"{what}: DOSBox-X took no screenshot")
            return
        size, codes = codes_of_screenshot(shots[-1])
        with open(shots[-1], "rb") as shot, \
                open(os.path.join(outdir, what.split()[0] + ".png"), "wb") as kept:
            kept.write(shot.read())
    if (size, codes) != expected:
        check.fail(f"{what}: the screenshot is not the picture of expected.calls: " +
                   (f"{size[0]} x {size[1]} pixels" if size != expected[0] else
                    first_difference(size, expected[1], codes)))


def main():
    tool, dosbox, source, outdir = sys.argv[1:5]
    os.makedirs(outdir, exist_ok=True)
    check = Check()
    page_path = os.path.join(source, "docs", "dos-program.md")
    page = open(page_path).read()
    example_path = os.path.join(source, "examples", "dos", "draw.asm")
    example = open(example_path).read()
    expected_calls = os.path.join(os.path.dirname(os.path.abspath(__file__)), "dos_program",
                                  "expected.calls")

    for line, code in fenced_blocks(page, "nasm"):
        if code not in example:
            check.fail(f"docs/dos-program.md:{line}: this nasm block is not part of "
                       f"examples/dos/draw.asm:\n{code}")
    calls = [c for c in open(expected_calls).read().split("\n") if c and not c.startswith("#")]
    if "\n".join("    " + c for c in calls) not in page:
        check.fail("docs/dos-program.md does not show the calls of dos_program/expected.calls")
    if "    nasm -f bin -o draw/DRAW.COM examples/dos/draw.asm\n" not in page:
        check.fail("docs/dos-program.md does not show the nasm command the test runs")

    expected_png = os.path.join(outdir, "expected.png")
    subprocess.run([tool, "run", expected_calls, "--png", expected_png],
                   stdout=subprocess.DEVNULL, check=True)
    expected = codes_of_png(expected_png)
    if codes_of_png(os.path.join(source, "docs", "dos-program.png")) != expected:
        check.fail("docs/dos-program.png is not the picture of dos_program/expected.calls "
                   "(pc98drv run dos_program/expected.calls --png docs/dos-program.png)")

    # The page's own parts are checked above without DOSBox-X; what follows needs it.
    skip = os.environ.get("PC98DRV_SKIP_MISSING")
    if skip and not os.access(dosbox, os.X_OK):
        print("DOSBox-X is not built (make dosbox-x)", file=sys.stderr)
        return 1 if check.failures else int(skip)

    program_path = os.path.join(outdir, "DRAW.COM")
    subprocess.run(["nasm", "-f", "bin", "-o", program_path, example_path], check=True)
    program = open(program_path, "rb").read()
    image_path = os.path.join(outdir, "PC98DRV.EXE")
    subprocess.run([tool, "image", "--trap", "-o", image_path], check=True)
    image = open(image_path, "rb").read()

    configs = fenced_blocks(page, "ini")
    if len(configs) != 1:
        check.fail(f"docs/dos-program.md shows {len(configs)} ini blocks, one expected")
    else:
        play(check, "page draw.conf", configs[0][1], dosbox, program, image, expected, outdir)
    readme = section(open(os.path.join(source, "README.md")).read(), "Inside DOSBox-X")
    snippets = fenced_blocks(readme, "ini")
    if len(snippets) != 1:
        check.fail(f"README.md, Inside DOSBox-X: {len(snippets)} ini blocks, one expected")
    else:
        play(check, "README configuration", snippets[0][1] + AUTOEXEC, dosbox, program, image,
             expected, outdir)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
