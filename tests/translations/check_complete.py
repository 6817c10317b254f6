#!/usr/bin/env python3
"""Checks that a committed translation file is complete for the sources as they are now.

Usage: check_complete.py LUPDATE TS_FILE -- LUPDATE_ARGUMENTS...

Runs lupdate with LUPDATE_ARGUMENTS (the options and the source folders) into a copy of
TS_FILE and fails, listing the texts concerned, when
- a text of the sources has no finished translation (new texts come out unfinished),
- the committed file holds a text no source holds any more, or one not finished,
- a translation lacks a placeholder (%1, %2, ...) of its source text or adds one.
"""

import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

PLACEHOLDER = re.compile(r"%(\d+)")


def messages(path):
    """(context, source, comment) -> (translation element) for every message of a .ts file."""
    result = {}
    for context in ET.parse(path).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            key = (name, message.findtext("source", ""), message.findtext("comment", ""))
            result[key] = message.find("translation")
    return result


def translation_texts(translation):
    forms = translation.findall("numerusform")
    return [f.text or "" for f in forms] if forms else [translation.text or ""]


def unfinished(translation):
    return (translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete")
            or any(not text for text in translation_texts(translation)))


def show(key):
    context, source, comment = key
    return f"  [{context}] {source!r}" + (f" ({comment})" if comment else "")


def main():
    lupdate, ts_file, separator, *arguments = sys.argv[1:]
    if separator != "--":
        sys.exit(__doc__)
    committed = messages(ts_file)
    with tempfile.TemporaryDirectory() as work:
        updated_file = Path(work) / Path(ts_file).name
        shutil.copyfile(ts_file, updated_file)
        run = subprocess.run([lupdate, "-silent", *arguments, "-ts", str(updated_file)],
                             capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f"lupdate failed ({run.returncode}):\n{run.stdout}{run.stderr}")
        updated = messages(updated_file)

    faults = []
    missing = [k for k, t in updated.items() if unfinished(t)]
    if missing:
        faults.append(f"{len(missing)} text(s) of the sources without a finished translation:")
        faults += [show(k) for k in missing]
    stale = [k for k in committed if k not in updated]
    if stale:
        faults.append(f"{len(stale)} text(s) in {ts_file} that no source holds any more:")
        faults += [show(k) for k in stale]
    stale_unfinished = [k for k, t in committed.items() if k in updated and unfinished(t)]
    if stale_unfinished and not missing:
        faults.append(f"{len(stale_unfinished)} unfinished text(s) in {ts_file}:")
        faults += [show(k) for k in stale_unfinished]
    for key, translation in updated.items():
        if unfinished(translation):
            continue
        wanted = sorted(set(PLACEHOLDER.findall(key[1])))
        for text in translation_texts(translation):
            if sorted(set(PLACEHOLDER.findall(text))) != wanted:
                faults.append(f"placeholders {wanted} not kept in {text!r}:")
                faults.append(show(key))
    if faults:
        print("\n".join(faults))
        print("Bring the file up to date with `cmake --build <build> --target "
              "update_translations` and translate what it marks unfinished.")
        return 1
    print(f"{ts_file}: {len(updated)} texts, all translated")
    return 0


if __name__ == "__main__":
    sys.exit(main())
