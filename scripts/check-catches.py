#!/usr/bin/env python3
"""Keeps the rule on catching MwError (CONTRIBUTING.md, "Results and errors").

Every catch clause in the project's code outside tests/ is listed unless it is
  - in runGuarded (common/formkit/ErrorBox.cpp), the one place that shows an MwError;
  - a clean-up that rethrows: its block holds "throw;";
  - a boundary that turns the error into a value, with a comment beginning "Boundary:"
    in its block or on the three lines before it, saying why.
Any catch can catch MwError (by its type, std::exception or ...), so each one needs a
reason. Exits 1 when one is listed.

Usage: check-catches.py ROOT FOLDER... (the folders below ROOT to read, as ctest passes them:
the source folders of CMakeLists.txt, the benchmarks and the fuzz harnesses).
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
FOLDERS = sys.argv[2:]
GUARD = pathlib.Path("common/formkit/ErrorBox.cpp")
CATCH = re.compile(r"\bcatch\s*\(")


def block_after(lines, start, column):
    """The lines of the block that opens after lines[start][column]."""
    depth = 0
    opened = False
    block = []
    for index, line in enumerate(lines[start:]):
        if index == 0:
            line = line[column:]
        block.append(line)
        for char in line:
            if char == "{":
                depth += 1
                opened = True
            elif char == "}":
                depth -= 1
        if opened and depth <= 0:
            break
    return block


def main():
    if not FOLDERS:
        print(__doc__)
        return 2
    listed = []
    for folder in FOLDERS:
        if not (ROOT / folder).is_dir():
            print(f"{folder}: no such folder below {ROOT}")
            return 2
        for path in sorted((ROOT / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            relative = path.relative_to(ROOT)
            lines = path.read_text(encoding="utf-8", errors="replace").split("\n")
            for number, line in enumerate(lines):
                match = CATCH.search(line.split("//")[0])
                if not match or relative == GUARD:
                    continue
                block = block_after(lines, number, match.start())
                before = lines[max(0, number - 3):number]
                if any(re.search(r"\bthrow\s*;", text) for text in block):
                    continue
                if any("Boundary:" in text for text in block + before):
                    continue
                listed.append(f"{relative}:{number + 1}: {line.strip()}")
    for entry in listed:
        print(entry)
    if listed:
        print("A catch outside runGuarded that neither rethrows nor says 'Boundary:' why it "
              "stops the error (CONTRIBUTING.md, Results and errors).")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
