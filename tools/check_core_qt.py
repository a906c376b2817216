#!/usr/bin/env python3
"""Fails when a source file of a core library includes a Qt header.

Core libraries build without Qt so that every format, protocol and algorithm can
be built and tested without a display. Qt may appear only in:
  - app/ and ui/ (user-interface folders),
  - platform/qt/ (the Qt binding),
  - files named Unit_form_* or Unit_frame_* (a folder's _ui library),
  - the sources (not the headers) of the drawing context in draw/.
"""
import os
import re
import sys

INCLUDE_QT = re.compile(r'^\s*#\s*include\s*[<"](Q[A-Za-z]|Qt)')
UI_FOLDERS = {"app", "ui"}
SKIP_FOLDERS = {"tests", "bench", "build", "cmake", "tools", "data", ".git", ".ci"}


def allowed(rel):
    parts = rel.split("/")
    name = parts[-1]
    if parts[0] in UI_FOLDERS:
        return True
    if rel.startswith("platform/qt/"):
        return True
    if name.startswith("Unit_form_") or name.startswith("Unit_frame_"):
        return True
    if rel.startswith("draw/") and name.endswith(".cpp"):
        return True
    return False


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    bad = []
    for top in sorted(os.listdir(root)):
        if top in SKIP_FOLDERS or top.startswith("build") or not os.path.isdir(os.path.join(root, top)):
            continue
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if not f.endswith((".h", ".hpp", ".cpp", ".c")):
                    continue
                path = os.path.join(dirpath, f)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                if allowed(rel):
                    continue
                with open(path, encoding="utf-8", errors="replace") as fh:
                    for n, line in enumerate(fh, 1):
                        if INCLUDE_QT.match(line):
                            bad.append(f"{rel}:{n}: {line.strip()}")
    if bad:
        print("Core sources include Qt headers:")
        print("\n".join(bad))
        return 1
    print("core folders include no Qt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
