"""A folder that `run --keep DIR` leaves runs again as it stands, and --keep takes no folder of
other files.

    kept_folder.py RUN DOSBOX_X SCRIPT OUTDIR

RUN plays SCRIPT with --keep OUTDIR/kept; the program's outputs are then removed and DOSBox-X
runs OUTDIR/kept/dosbox-x.conf alone: the program must write the same planes again. A folder
holding a file of its own is refused by --keep and keeps its file. The log goes to a pipe, which
RUN must write as it stands, not replace with a file (as it would replace /dev/null).
"""
import os
import shutil
import stat
import subprocess
import sys
import threading


def main():
    run, dosbox, script, outdir = sys.argv[1:5]
    skip = os.environ.get("PC98DRV_SKIP_MISSING")
    if skip and not os.access(dosbox, os.X_OK):
        print("DOSBox-X is not built (make dosbox-x)", file=sys.stderr)
        return int(skip)
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)
    kept = os.path.join(outdir, "kept")
    planes = os.path.join(outdir, "run.planes")
    pipe = os.path.join(outdir, "log.pipe")
    os.mkfifo(pipe)
    piped = []
    # A daemon: when RUN put a file in the pipe's place, the reader is never answered.
    threading.Thread(target=lambda: piped.append(open(pipe, "rb").read()), daemon=True).start()
    subprocess.run([sys.executable, run, script, "--planes", planes, "--log", pipe,
                    "--keep", kept], check=True)
    failures = []
    if not stat.S_ISFIFO(os.stat(pipe).st_mode):
        failures.append("run put a file in the place of the pipe its log went to")
    drive = os.path.join(kept, "c")
    for name in ("PLANES.DAT", "STATUS.TXT", "LOG.TXT"):
        os.remove(os.path.join(drive, name))
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    subprocess.run([dosbox, "-conf", os.path.join(kept, "dosbox-x.conf"), "-nomenu",
                    "-fastlaunch", "-nogui", "-time-limit", "60"], env=env, cwd=outdir,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    status = os.path.join(drive, "STATUS.TXT")
    if not os.path.exists(status) or open(status).read().strip() != "ok":
        failures.append("the kept dosbox-x.conf did not run the program to its end")
    elif open(os.path.join(drive, "PLANES.DAT"), "rb").read() != open(planes, "rb").read():
        failures.append("run again from the kept folder, the program drew other planes")

    other = os.path.join(outdir, "other")
    os.makedirs(other)
    with open(os.path.join(other, "notes.txt"), "w") as f:
        f.write("mine\n")
    refused = subprocess.run([sys.executable, run, script, "--keep", other],
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if refused.returncode == 0 or "other files" not in refused.stderr:
        failures.append(f"--keep took a folder of other files: {refused.stderr.strip()}")
    if os.listdir(other) != ["notes.txt"]:
        failures.append(f"--keep changed a folder of other files: {os.listdir(other)}")
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
