#!/usr/bin/env python3
"""Keeps the include graph of src/ and tools/ in the order the README's layout table gives.

The table under "## Layout" lists the folders top to bottom: a file may include headers of its
own folder and of folders listed below its own, never above. Include cycles among files are
refused too. Every violation is printed as FILE:LINE: error: MESSAGE; the exit status is 1 when
there is one, 0 otherwise.

    scripts/check_layering.py [ROOT]      ROOT defaults to the repository holding this script
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TABLE_ROW = re.compile(r'^\|\s*`([^`]+/)`\s*\|')


def layout_order(root):
    """The folders of the README's layout table, top first."""
    folders = []
    in_layout = False
    with open(os.path.join(root, "README.md"), encoding="utf-8") as readme:
        for line in readme:
            if line.startswith("## "):
                in_layout = line.strip() == "## Layout"
                continue
            match = TABLE_ROW.match(line) if in_layout else None
            if match:
                folders.append(match.group(1))
    return folders


def folder_of(path, folders):
    best = None
    for folder in folders:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def resolve(root, including, name):
    """The repository path of an included header, or None for a header from elsewhere."""
    for candidate in (os.path.join(os.path.dirname(including), name),
                      os.path.join("src", name), os.path.join("include", name)):
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def sources(root):
    for top in ("src", "tools", "include"):
        for directory, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if name.endswith((".h", ".cpp", ".c")):
                    yield os.path.relpath(os.path.join(directory, name), root)


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(__file__), ".."))
    folders = layout_order(root)
    errors = []
    if not folders:
        errors.append("README.md:1: error: no layout table under '## Layout'")
    rank = {folder: i for i, folder in enumerate(folders)}
    graph = {}
    for path in sorted(sources(root)):
        own = folder_of(path, folders)
        if own is None:
            errors.append(f"{path}:1: error: its folder is not in the README's layout table")
            continue
        edges = graph.setdefault(path, [])
        with open(os.path.join(root, path), encoding="utf-8") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, path, match.group(1))
                if target is None:
                    errors.append(f"{path}:{number}: error: \"{match.group(1)}\" is no file of "
                                  "src/ or include/")
                    continue
                edges.append((target, number))
                theirs = folder_of(target, folders)
                if theirs is not None and rank[theirs] < rank[own]:
                    errors.append(f"{path}:{number}: error: {own} includes {target}, but the "
                                  f"layout table puts {theirs} above {own}")
    # Cycles among files: a depth-first walk that reports the back edge closing each cycle.
    state = {}

    def visit(path, trail):
        state[path] = "open"
        for target, number in graph.get(path, []):
            if state.get(target) == "open":
                cycle = trail[trail.index(target):] + [target] if target in trail else [target]
                errors.append(f"{path}:{number}: error: include cycle: " + " -> ".join(cycle))
            elif target not in state:
                visit(target, trail + [target])
        state[path] = "done"

    for path in sorted(graph):
        if path not in state:
            visit(path, [path])
    for error in errors:
        print(error)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
