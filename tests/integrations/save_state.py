"""A DOSBox-X save state carries the driver's state: a guest program plays it inside DOSBox-X.

    save_state.py TOOL DOSBOX_X PROGRAM EXPECTED OUTDIR

PROGRAM (integrations/dosbox-x/guest/save_state.asm) saves DOSBox-X's state between two lines,
draws elsewhere in another colour, and loads the state again; its planes must be those
`pc98drv run` draws for the call script EXPECTED.
"""
import os
import subprocess
import sys
import tempfile

CONFIG = """\
[sdl]
output=surface
[dosbox]
machine=pc98
memsize=4
captures={work}/captures
[cpu]
cycles=max
[pc98drv]
enabled=true
state marks=true
[autoexec]
mount c "{work}/c"
c:
SAVE.COM
exit
"""

PLANES = ("A800h", "B000h", "B800h", "E000h")


def main():
    tool, dosbox, program, expected_calls, outdir = sys.argv[1:6]
    os.makedirs(outdir, exist_ok=True)
    skip = os.environ.get("PC98DRV_SKIP_MISSING")
    if skip and not os.access(dosbox, os.X_OK):
        print("DOSBox-X is not built (make dosbox-x)", file=sys.stderr)
        return int(skip)
    expected_planes = os.path.join(outdir, "run.planes")
    subprocess.run([tool, "run", expected_calls, "--planes",
                    expected_planes, "--log", os.path.join(outdir, "run.log")], check=True)
    with tempfile.TemporaryDirectory(prefix="pc98drv-save-state-") as work:
        drive = os.path.join(work, "c")
        os.makedirs(drive)
        os.makedirs(os.path.join(work, "captures"))
        entries = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src",
                               "entries")
        subprocess.run(["nasm", "-f", "bin", "-i", os.path.dirname(os.path.abspath(program)) + "/",
                        "-i", entries + "/",
                        "-o", os.path.join(drive, "SAVE.COM"), program], check=True)
        subprocess.run([tool, "image", "--trap", "-o", os.path.join(drive, "PC98DRV.EXE")], check=True)
        config = os.path.join(work, "dosbox-x.conf")
        with open(config, "w") as f:
            f.write(CONFIG.format(work=work))
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
        subprocess.run([dosbox, "-conf", config, "-nomenu", "-fastlaunch", "-nogui",
                        "-time-limit", "60"], env=env, cwd=work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        status_path = os.path.join(drive, "STATUS.TXT")
        status = open(status_path).read().strip() if os.path.exists(status_path) else "no status"
        saved = os.path.exists(os.path.join(work, "save", "1.sav"))
        planes = open(os.path.join(drive, "PLANES.DAT"), "rb").read() if status == "ok" else b""
    if status != "ok":
        print(f"{os.path.basename(program)}: {status} (1 loading the image, 2 the save, "
              f"3 the load)", file=sys.stderr)
        return 1
    if not saved:
        print("save_state.asm: DOSBox-X wrote no save state (save/1.sav)", file=sys.stderr)
        return 1
    with open(os.path.join(outdir, "dosbox-x.planes"), "wb") as f:
        f.write(planes)
    expected = open(expected_planes, "rb").read()
    if len(planes) != len(expected):
        print(f"{os.path.basename(program)}: PLANES.DAT holds {len(planes)} bytes, "
              f"{len(expected)} expected", file=sys.stderr)
        return 1
    if planes != expected:
        at = next(i for i in range(min(len(planes), len(expected))) if planes[i] != expected[i])
        plane, offset = divmod(at, 0x8000)
        print(f"{os.path.basename(program)}: the planes differ from those of "
              f"{os.path.basename(expected_calls)}, first in plane "
              f"{PLANES[plane]} at row {offset // 80}, x {offset % 80 * 8}..{offset % 80 * 8 + 7}: "
              f"{expected[at]:08b} expected, {planes[at]:08b} after the load", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
