"""layout_test.py SOURCE: fails unless the Layout section of CONTRIBUTING.md
names every file of the folders it maps in full, as the tree holds them
now: each in backquotes, by its path, or by its name after a folder's or
alone."""

import re
import sys
from pathlib import Path

MAPPED_IN_FULL = ["include", "src", "web", "docs", ".ci"]

source = Path(sys.argv[1])
contributing = (source / "CONTRIBUTING.md").read_text()
layout = contributing[contributing.index("\n## Layout\n"):]
missing = []
for folder in MAPPED_IN_FULL:
    for path in sorted((source / folder).rglob("*")):
        if path.is_file() and "__pycache__" not in path.parts:
            if not re.search(f"`([^`\\s]*/)?{re.escape(path.name)}`", layout):
                missing.append(str(path.relative_to(source)))
if missing:
    print("CONTRIBUTING.md's Layout does not name:", *missing, sep="\n  ")
    sys.exit(1)
print(f"layout: CONTRIBUTING.md names every file of {', '.join(MAPPED_IN_FULL)}")
