"""The Windows program on a console, as a person at a terminal meets it: wine
gives a program started on a pseudo-terminal a console that the terminal
backs, so the program reads the lines typed there and writes its
diagnostics with WriteConsoleW, in UTF-16. Each case starts the program on
a terminal of its own, types its line, and compares what the terminal
shows, less its escape sequences and carriage returns, and the exit status.

wine's terminal-backed console does not deliver Ctrl-Z: a read sees only the
line's end after Ctrl-Z Enter, so the end of typed input is not tested here.

console_test.py CASE SKIP_STATUS WRAPPER... PROGRAM
  CASE         typed_values, typed_text_not_an_integer or a_reason_not_in_ascii
  SKIP_STATUS  the status that tells ctest the case skipped
  WRAPPER      the command that runs a Windows program, the toolchain's run-under-wine
  PROGRAM      the program, stack-array.exe

a_reason_not_in_ascii reads a standard input that is open for writing only,
so that reading fails, with wine's messages in German: the reason, "Ungültiges
Handle", reaches the terminal whole only as UTF-16 through WriteConsoleW. It
needs the de_DE locale's sources, from Debian's locales package, which
localedef compiles into a folder of the test's, and skips without them.
"""

import fcntl
import os
import re
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import tty

# A case, wine's start included, takes well under this.
CASE_TIMEOUT = 120
# wine's own line when it could not start the program, about one start in
# 5,000; such a run is made again, as the end-to-end harness does.
WINE_COULD_NOT_START = "failed to map the shared user data"
WINE_RERUNS = 3

CASES = {
    "typed_values": {
        "typed": b"3 1 2 3 4 5 6 7 8 9 10\r",
        "shows": "".join(f"Stack [ {position} ]= {value}\n" for position, value in
                         [(0, 1), (1, 2), (2, 3), (0, 4), (1, 5), (2, 6), (0, 7), (1, 8), (2, 9)]),
        "status": 0,
    },
    "typed_text_not_an_integer": {
        "typed": b"x\r",
        "shows": "stack-array: capacity: not an integer\n",
        "status": 1,
    },
    "a_reason_not_in_ascii": {
        "typed": b"",
        "stdin_for_writing": True,
        "locale": "de_DE.UTF-8",
        "shows": "stack-array: read error: Ungültiges Handle\n",
        "status": 1,
    },
}


def on_a_terminal(command, typed, environment, stdin_for_writing):
    """Runs the command on a pseudo-terminal of its own, types the bytes
    given, and gives what the terminal showed and the exit status."""
    terminal, program_side = os.openpty()
    # Raw from the start, as wine soon makes it: the terminal's own line
    # discipline would otherwise echo what is typed before wine runs, and
    # turn the Enter typed, a carriage return, into a line feed, which a
    # console does not take for Enter.
    tty.setraw(program_side)
    pid = os.fork()
    if pid == 0:
        os.close(terminal)
        os.setsid()
        fcntl.ioctl(program_side, termios.TIOCSCTTY, 0)
        for stream in (0, 1, 2):
            os.dup2(program_side, stream)
        if stdin_for_writing:
            os.dup2(os.open(os.devnull, os.O_WRONLY), 0)
        os.execvpe(command[0], command, environment)
    os.close(program_side)
    # The terminal keeps what is typed until the program reads it.
    os.write(terminal, typed)
    shown = b""
    ended = None
    deadline = time.monotonic() + CASE_TIMEOUT
    # What wine leaves running may hold the terminal open after the program
    # has ended: the case ends with the program, once the terminal has given
    # all it holds.
    while True:
        if ended is None:
            waited, status = os.waitpid(pid, os.WNOHANG)
            if waited == pid:
                ended = os.waitstatus_to_exitcode(status)
        ready, _, _ = select.select([terminal], [], [], 0 if ended is not None else 0.1)
        chunk = b""
        if ready:
            try:
                chunk = os.read(terminal, 4096)
            except OSError:  # the terminal closed once the program and wine had ended
                pass
            shown += chunk
        if ended is not None and not chunk:
            break
        if time.monotonic() > deadline:
            os.kill(pid, 9)
            sys.exit(f"the program ran past {CASE_TIMEOUT} s; the terminal showed {shown!r}")
    return shown.decode("utf-8", errors="replace"), ended


def as_read(shown, typed):
    """What a person reads of the terminal: no escape sequences, no carriage
    returns, and the line typed, which the console echoes, left out."""
    text = re.sub(r"\x1b\[[0-9;?]*[A-Za-z]", "", shown).replace("\r", "")
    line = typed.decode().rstrip("\r")
    return text.replace(line + "\n", "", 1) if line else text


def main():
    name, skip_status, command = sys.argv[1], int(sys.argv[2]), sys.argv[3:]
    case = CASES[name]
    environment = dict(os.environ)
    with tempfile.TemporaryDirectory() as scratch:
        if "locale" in case:
            if shutil.which("localedef") is None or not os.path.exists("/usr/share/i18n/locales/de_DE"):
                print("skipped: the de_DE locale's sources are missing (Debian's locales package)")
                sys.exit(skip_status)
            subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", os.path.join(scratch, case["locale"])],
                           check=True, capture_output=True)
            environment.update(LOCPATH=scratch, LC_ALL=case["locale"])
        for _ in range(1 + WINE_RERUNS):
            shown, status = on_a_terminal(command, case["typed"], environment, case.get("stdin_for_writing", False))
            if not (status == 1 and WINE_COULD_NOT_START in shown):
                break
            print("wine could not start the program: running the case again")
    read = as_read(shown, case["typed"])
    print(f"the terminal showed: {shown!r}")
    if read != case["shows"] or status != case["status"]:
        sys.exit(f"expected {case['shows']!r} and status {case['status']}, read {read!r} and status {status}")
    print(f"{name}: the console showed what the program wrote, and the run ended with {status}")


main()
