#!/usr/bin/env python3
"""Keeps the rule on texts the user reads (CONTRIBUTING.md, "Texts the user reads").

Lists every string literal of the given source folders that reads like a sentence (three
words or more) and is made a QString without translation: wrapped in QStringLiteral,
QLatin1String, QString::fromLatin1 or QString::fromUtf8 rather than passed to tr() or
QCoreApplication::translate(). Such a text is a problem or a message that no translation
can reach; the completeness test of the translations sees only what lupdate finds, so it
cannot catch one. Texts that are rightly not translated (names, commands sent to a server,
lines of a transcript) are listed below with the reason. Exits 1 when one is listed.

usage: check-texts.py ROOT FOLDER...
"""

import pathlib
import re
import sys

# Exact texts that are not translated, and why.
NOT_TRANSLATED = {
    "MS Sans Serif": "a font family's name",
    "Times New Roman": "a font family's name",
    "Marblewing Update Express": "the product's name, a window title",
    "OPTS UTF8 ON": "a command sent to the FTP server",
    "Output cut: a run collects at most %1 bytes in %2 lines within %3 ms.":
        "a line of the captured run's transcript, as its status lines are",
    "Run ended: update started.": "a line written into the run's log file",
    "Run ended: refused.": "a line written into the run's log file",
    "Run ended: failed.": "a line written into the run's log file",
    "Run ended: cancelled.": "a line written into the run's log file",
    "Cannot write the log": "the run log's own failure, which no dialog shows",
    "Cannot read the log": "the run log's own failure, which no dialog shows",
    "Cannot replace the log": "the run log's own failure, which no dialog shows",
    "Cannot open the log": "the run log's own failure, which no dialog shows",
}

LITERAL = re.compile(
    r"\b(?:QStringLiteral|QLatin1String|QLatin1StringView|QString::fromLatin1|"
    r"QString::fromUtf8)\(\s*((?:\"(?:[^\"\\]|\\.)*\"\s*)+)\)"
)
PIECE = re.compile(r"\"((?:[^\"\\]|\\.)*)\"")
WORD = re.compile(r"[A-Za-z]{2,}")


def sentences(text):
    """(line, literal) of every untranslated sentence-like literal in text."""
    for match in LITERAL.finditer(text):
        literal = "".join(PIECE.findall(match.group(1))).replace('\\"', '"')
        if " " in literal and len(WORD.findall(literal)) >= 3:
            yield text.count("\n", 0, match.start()) + 1, literal


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    found = []
    for folder in sys.argv[2:]:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".cpp", ".h"):
                continue
            for line, literal in sentences(path.read_text(encoding="utf-8")):
                if literal not in NOT_TRANSLATED:
                    found.append(f"{path.relative_to(root)}:{line}: {literal}")
    for entry in found:
        print(entry)
    if found:
        print("Texts the user reads go through tr() or QCoreApplication::translate(); "
              "a text that rightly is not translated is listed in " + sys.argv[0] + ".")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
