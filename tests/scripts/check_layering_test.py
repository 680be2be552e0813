#!/usr/bin/env python3
"""The layering check passes on the tree and fails, naming file and line, when an include goes
up the README's order or closes a cycle."""
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(sys.argv[1])
CHECK = os.path.join(ROOT, "scripts", "check_layering.py")


def run(tree):
    return subprocess.run([sys.executable, CHECK, tree], capture_output=True, text=True)


def copy_tree(into):
    for part in ("src", "tools"):
        shutil.copytree(os.path.join(ROOT, part), os.path.join(into, part))
    shutil.copy(os.path.join(ROOT, "README.md"), into)
    if os.path.isdir(os.path.join(ROOT, "include")):
        shutil.copytree(os.path.join(ROOT, "include"), os.path.join(into, "include"))


def add_include(tree, path, header):
    full = os.path.join(tree, path)
    with open(full, encoding="utf-8") as f:
        lines = f.readlines()
    at = next(i for i, line in enumerate(lines) if line.startswith("#include"))
    lines.insert(at, f'#include "{header}"\n')
    with open(full, "w", encoding="utf-8") as f:
        f.writelines(lines)
    return at + 1


failures = []


def expect(condition, what):
    if not condition:
        failures.append(what)


result = run(ROOT)
expect(result.returncode == 0, "the tree itself passes:\n" + result.stdout)

with tempfile.TemporaryDirectory() as tree:
    copy_tree(tree)
    line = add_include(tree, "src/machine/memory.cpp", "entries/entry_table.h")
    result = run(tree)
    expect(result.returncode == 1, "an upward include fails")
    expect(f"src/machine/memory.cpp:{line}: error:" in result.stdout,
           "the upward include is named with file and line:\n" + result.stdout)

with tempfile.TemporaryDirectory() as tree:
    copy_tree(tree)
    # Two headers of one folder that include each other: no folder rule broken, only the cycle.
    line = add_include(tree, "src/raster/span.h", "raster/pen.h")
    add_include(tree, "src/raster/pen.h", "raster/span.h")
    result = run(tree)
    expect(result.returncode == 1, "an include cycle fails")
    expect("include cycle" in result.stdout, "the cycle is reported:\n" + result.stdout)

with tempfile.TemporaryDirectory() as tree:
    copy_tree(tree)
    os.makedirs(os.path.join(tree, "src", "stray"))
    with open(os.path.join(tree, "src", "stray", "x.h"), "w", encoding="utf-8") as f:
        f.write("#pragma once\n")
    result = run(tree)
    expect(result.returncode == 1 and "src/stray/x.h:1: error:" in result.stdout,
           "a folder missing from the table fails:\n" + result.stdout)

for failure in failures:
    print("FAILED:", failure)
sys.exit(1 if failures else 0)
