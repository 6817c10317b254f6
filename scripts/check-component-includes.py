#!/usr/bin/env python3
"""Keeps the FTP client component (ftpclient/) free of the layers above it.

The component stands apart from the system that uses it: its files include only each other,
the few foundation headers named below, and library headers. A quoted include of anything
else (the binding in ftp/, the forms, the update domain) is listed. Exits 1 when one is.
"""

import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
COMPONENT = "ftpclient"
# The foundation headers the component may use: errors, results of system calls, 8-bit
# names, host and port, the encryption modes and fingerprints.
FOUNDATION = {
    "common/core/MwError.h",
    "common/core/SysResult.h",
    "common/core/Text8.h",
    "common/core/HostPort.h",
    "common/core/TlsSettings.h",
    "common/core/TrustedFiles.h",
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def main():
    listed = []
    for path in sorted((ROOT / COMPONENT).rglob("*")):
        if path.suffix not in (".cpp", ".h"):
            continue
        lines = path.read_text(encoding="utf-8", errors="replace").split("\n")
        for number, line in enumerate(lines):
            match = INCLUDE.match(line)
            if not match:
                continue
            header = match.group(1)
            if header.startswith(COMPONENT + "/") or header in FOUNDATION:
                continue
            listed.append(f"{path.relative_to(ROOT)}:{number + 1}: {line.strip()}")
    for entry in listed:
        print(entry)
    if listed:
        print(f"{COMPONENT}/ includes only itself and the foundation headers {sorted(FOUNDATION)}.")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
