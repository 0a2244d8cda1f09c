"""layout_test.py SOURCE: fails unless the Layout section of CONTRIBUTING.md,
and no other, names every file of the folders it maps in full, as the tree
holds them now: each in backquotes, by its path, or by its name on a line
that names another path of its own folder."""

import re
import sys
from pathlib import Path

MAPPED_IN_FULL = ["include", "src", "web", "packaging", "docs", ".ci"]

source = Path(sys.argv[1])
contributing = (source / "CONTRIBUTING.md").read_text()
start = contributing.index("\n## Layout\n")
end = contributing.find("\n## ", start + 1)
layout = contributing[start:end if end >= 0 else len(contributing)]
# Each line's names, in backquotes.
lines = [re.findall(r"`([^`\s]+)`", line) for line in layout.splitlines()]


def named(relative):
    """Whether a line names the file by its path, or by its name beside a path of its folder."""
    folder = relative.rsplit("/", 1)[0] + "/"
    name = relative.rsplit("/", 1)[1]
    return any(relative in names or (name in names and any(other.startswith(folder) for other in names))
               for names in lines)


missing = []
for folder in MAPPED_IN_FULL:
    for path in sorted((source / folder).rglob("*")):
        if path.is_file() and "__pycache__" not in path.parts:
            relative = str(path.relative_to(source))
            if not named(relative):
                missing.append(relative)
if missing:
    print("CONTRIBUTING.md's Layout does not name:", *missing, sep="\n  ")
    sys.exit(1)
print(f"layout: CONTRIBUTING.md names every file of {', '.join(MAPPED_IN_FULL)}")
