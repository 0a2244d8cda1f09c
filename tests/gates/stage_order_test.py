"""stage_order_test.py RUN: CI's script runs its cheapest stages first, so
that a fault they can find is found in seconds: the format and shell checks,
then the gates' own tests, then the dev workflow, before any other stage's
command. The script as it is must pass the check, and each row's script,
with one stage moved, must fail it."""

import re
import sys
from pathlib import Path

# The commands that must come first, in this order; anything else that runs
# a build, a test or a script comes after them all.
FIRST = ["bash .ci/format-check", "bash .ci/shell-check", "ctest --preset dev -L gates", "workflow dev"]
# The commands that only set up the gates' own tests, which may come before them.
SETTING_UP_THE_GATES = re.compile(r"^cmake (--preset dev|--build --preset dev --target) ")
RUNS_SOMETHING = re.compile(r"^(bash|cmake|ctest|workflow|for|[A-Z_]+=\S* )")


def stage_commands(script):
    """The commands at the top level of the stages, in order: those after the first gate."""
    lines = script.splitlines()
    start = next(index for index, line in enumerate(lines) if line.startswith("gate "))
    return [line for line in lines[start:] if RUNS_SOMETHING.match(line)]


def out_of_order(script):
    """What comes before it should in the script, or None."""
    commands = [command for command in stage_commands(script) if not SETTING_UP_THE_GATES.match(command)]
    for position, expected in enumerate(FIRST):
        if position >= len(commands) or commands[position] != expected:
            found = commands[position] if position < len(commands) else "the end"
            return f"'{found}' where '{expected}' should come"
    return None


def moved(script, command, before):
    """The script with the line of the command moved to before the line 'before', or to its end."""
    lines = script.splitlines()
    lines.remove(command)
    lines.insert(lines.index(before) if before else len(lines), command)
    return "\n".join(lines) + "\n"


script = Path(sys.argv[1]).read_text()
failures = []
problem = out_of_order(script)
if problem:
    failures.append(f"the script as it is: {problem}")
ROWS = [
    ("the_format_check_last", "bash .ci/format-check", None),
    ("the_shell_check_after_the_gates", "bash .ci/shell-check", "workflow dev"),
    ("the_dev_workflow_before_the_gates", "workflow dev", "ctest --preset dev -L gates"),
    ("another_stage_before_the_dev_workflow", "bash .ci/static-analysis", "workflow dev"),
]
for name, command, before in ROWS:
    if command not in script.splitlines():
        failures.append(f"{name}: the script has no line '{command}' to move")
    elif out_of_order(moved(script, command, before)) is None:
        failures.append(f"{name}: the check passes it")
if failures:
    print(*failures, sep="\n")
    sys.exit(1)
print("stage order: the format and shell checks, the gates' own tests and the dev workflow come first")
