#!/usr/bin/env python3
"""Fails when a folder includes a header of a folder above it.

The folders are layered in the order in which the top-level CMakeLists.txt adds
them (the README's Layout lists them the same way): a folder may include only
headers of its own and of the folders added before it. Headers are included by
bare file name, so each include is resolved to the folder that holds the file.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ORDER = re.compile(r'foreach\(d ([^)]*)\)\s*\n\s*add_subdirectory\(\$\{d\}\)')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "."
    with open(os.path.join(root, "CMakeLists.txt"), encoding="utf-8") as fh:
        m = ORDER.search(fh.read())
    if not m:
        print("check_layers: the folder order of CMakeLists.txt was not found")
        return 2
    order = m.group(1).split()
    rank = {d: i for i, d in enumerate(order)}
    owner = {}   # header name -> folder
    sources = []
    for top in order:
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            for f in files:
                if f.endswith((".h", ".hpp", ".cpp", ".c")):
                    sources.append((top, os.path.join(dirpath, f)))
                    if f.endswith((".h", ".hpp")):
                        owner.setdefault(f, top)
    bad = []
    for top, path in sources:
        with open(path, encoding="utf-8", errors="replace") as fh:
            for n, line in enumerate(fh, 1):
                inc = INCLUDE.match(line)
                if not inc:
                    continue
                other = owner.get(os.path.basename(inc.group(1)))
                if other and rank[other] > rank[top]:
                    rel = os.path.relpath(path, root)
                    bad.append(f"{rel}:{n}: {top}/ includes {inc.group(1)} of {other}/")
    if bad:
        print("Folders include headers of folders above them:")
        print("\n".join(bad))
        return 1
    print(f"{len(sources)} sources include only their own folder or lower ones")
    return 0


if __name__ == "__main__":
    sys.exit(main())
