"""The number of values that the prose gives, in words, against the one the
program has, valueCount in src/item.hpp: a change to it must change every
place below, which this test names when they disagree. Each place is a file
and the words it gives the number in: as a count of values ("ten"), as the
last value ("tenth"), and as a count of items, the capacity with the values
("eleven").

value_count_test.py SOURCE
"""

import re
import sys
from pathlib import Path

SOURCE = Path(sys.argv[1])

# The number the prose gives, and where it gives it, by which words.
PROSE_COUNT = 10
COUNT, LAST, ITEMS = "ten", "tenth", "eleven"
PLACES = {
    "README.md": (COUNT, LAST, ITEMS),
    "src/stack-array.1.in": (COUNT, LAST, ITEMS),
    "packaging/archives/linux.README.txt.in": (COUNT,),
    "packaging/archives/windows.README.txt.in": (COUNT,),
    "packaging/archives/web.README.txt.in": (COUNT,),
    "web/index.html": (COUNT, LAST),
    "web/steps.js": (LAST,),
    "debian/control": (COUNT,),
    "docs/linux.md": (LAST,),
    "docs/windows.md": (LAST,),
    "docs/webassembly.md": (COUNT, LAST, ITEMS),
    "PERFORMANCE.md": (COUNT, LAST, ITEMS),
}

found = re.search(r"constexpr int valueCount = (\d+);", (SOURCE / "src/item.hpp").read_text())
if not found:
    sys.exit("src/item.hpp gives no valueCount")
failures = []
if int(found.group(1)) != PROSE_COUNT:
    failures.append(f"valueCount is {found.group(1)}, but the prose gives {PROSE_COUNT} values: change it in "
                    f"{', '.join(PLACES)}, and then this test")
for place, words in PLACES.items():
    text = (SOURCE / place).read_text()
    for word in words:
        if not re.search(rf"\b{word}\b", text, re.IGNORECASE):
            failures.append(f"{place} no longer says {word!r}: take it out of this test's places")
if failures:
    sys.exit("\n".join(failures))
print(f"the prose gives the program's {PROSE_COUNT} values in {len(PLACES)} places")
