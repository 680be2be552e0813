"""Follows every link of the Markdown documents under a folder: each must lead to a file inside
that folder, and a link to a heading (`file.md#anchor`, `#anchor`) to a heading there.

    check_links.py FOLDER

Links are Markdown's inline ones, `[text](target)` and `![alt](target)`, outside code blocks and
code spans; addresses with a scheme (https:, mailto:) are not followed. Prints each broken link
as FILE:LINE: and exits 1 when there is one.
"""
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
SCHEME = re.compile(r"^[a-z][a-z0-9+.-]*:", re.IGNORECASE)


def prose_lines(text):
    """(line number, line) of the text outside fenced and indented code, code spans removed."""
    fenced = False
    previous_blank = True
    in_indented = False
    for number, line in enumerate(text.split("\n"), 1):
        if line.startswith("```"):
            fenced = not fenced
            continue
        if fenced:
            continue
        blank = not line.strip()
        if line.startswith("    ") and (previous_blank or in_indented):
            in_indented = True
        elif not blank:
            in_indented = False
        previous_blank = blank
        if in_indented:
            continue
        yield number, re.sub(r"`[^`]*`", "", line)


def anchors(path):
    """The anchors of a document's headings, as GitHub makes them."""
    found = set()
    for _, line in prose_lines(open(path, encoding="utf-8").read()):
        heading = re.match(r"#{1,6} +(.*?) *#* *$", line)
        if heading:
            slug = re.sub(r"[^\w\- ]", "", heading.group(1).lower()).replace(" ", "-")
            found.add(slug)
    return found


def main():
    root = os.path.realpath(sys.argv[1])
    broken = []
    documents = sorted(os.path.join(folder, name) for folder, _, names in os.walk(root)
                       for name in names if name.endswith(".md"))
    if not documents:
        broken.append(f"{root}: no documents")
    for document in documents:
        shown = os.path.relpath(document, root)
        for number, line in prose_lines(open(document, encoding="utf-8").read()):
            for target in LINK.findall(line):
                if SCHEME.match(target):
                    continue
                file, _, anchor = target.partition("#")
                path = os.path.realpath(os.path.join(os.path.dirname(document), file)) \
                    if file else document
                where = f"{shown}:{number}: {target}"
                if os.path.commonpath([root, path]) != root:
                    broken.append(f"{where}: leads out of {root}")
                elif not os.path.isfile(path):
                    broken.append(f"{where}: no such file")
                elif anchor and path.endswith(".md") and anchor not in anchors(path):
                    broken.append(f"{where}: no heading #{anchor} in {os.path.relpath(path, root)}")
    for line in broken:
        print(line, file=sys.stderr)
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
