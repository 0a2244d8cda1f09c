#!/usr/bin/env python3
"""readme_test.py README PRESETS PROGRAM: what the README shows holds.

- The message it gives for a stack too large for the memory shows under the
  limit it names, on a machine that lends memory it may not have as Linux
  does: the program is run with that limit on the capacity of the message.
- The command it gives under "Try it" to build the page builds and zips it
  without running the page's browser suite.
- It keeps within its aim of 1,500 words.
"""

import json
import re
import subprocess
import sys
from pathlib import Path

MOST_WORDS = 1500

readme_path, presets_path, program = sys.argv[1:4]
readme = Path(readme_path).read_text()
failures = []

row = next((line for line in readme.splitlines() if "cannot allocate memory" in line), None)
if row is None:
    failures.append("the README's errors table has no row for a stack too large for the memory")
else:
    message = re.search(r"`(stack-array: capacity (\d+): cannot allocate memory)`", row)
    limit = re.search(r"`(ulimit -v \d+)`", row)
    if not message or not limit:
        failures.append(f"the row for a stack too large names no message or no `ulimit -v` limit: {row}")
    else:
        items = " ".join([message.group(2)] + [str(value) for value in range(1, 11)])
        run = subprocess.run(["bash", "-c", f'{limit.group(1)} && exec "$0"', program], input=items.encode(),
                             capture_output=True, timeout=60, check=False)
        if (run.returncode, run.stdout, run.stderr.decode()) != (1, b"", message.group(1) + "\n"):
            failures.append(f"under `{limit.group(1)}`, the program on {items!r} ends with status {run.returncode}, "
                            f"stdout {run.stdout!r} and stderr {run.stderr.decode()!r}, not the README's "
                            f"{message.group(1)!r} and status 1")

try_it = readme.split("## Try it", 1)[-1].split("\n## ", 1)[0]
page = re.search(r"cmake --workflow\s+--preset\s+(\S+?)`", try_it)
if page is None:
    failures.append("the README gives no command under \"Try it\" that builds the page")
else:
    workflows = {workflow["name"]: [step["type"] for step in workflow["steps"]]
                 for workflow in json.loads(Path(presets_path).read_text())["workflowPresets"]}
    steps = workflows.get(page.group(1))
    if steps is None or "test" in steps or "package" not in steps:
        failures.append(f"the README's page command, the workflow {page.group(1)}, has the steps {steps}: it must "
                        "build and zip the page without running its tests")

words = len(readme.split())
if words > MOST_WORDS:
    failures.append(f"the README is {words:,} words, over its aim of {MOST_WORDS:,}")

if failures:
    sys.exit("\n".join(failures))
print("readme: the memory message shows under its limit, the page builds without its tests, and it keeps within "
      f"{MOST_WORDS:,} words")
