"""The web page in headless Chromium: what it shows of a run against what the
native program writes, byte for byte, with the input given as a file; its
drawing of the one run the program made, step by step; a run in the
background, which Stop ends; the link that carries an input; the page opened
from the disk; its accessibility, measured by axe-core in both colour
schemes; and that it keeps to itself under its Content-Security-Policy:
nothing on the browser's console, no request to any host but the local
server.

browser_test.py SITE HARNESS PROGRAM CHROMIUM CHROMEDRIVER AXE SCREENSHOTS [CLASS.METHOD...]
  SITE         the folder that is served: the page beside the program's module
  HARNESS      the native end-to-end harness, which prints the golden rows
  PROGRAM      the native program, run on the same inputs
  CHROMIUM, CHROMEDRIVER  the browser and its driver
  AXE          axe-core's script, axe.min.js
  SCREENSHOTS  where a screenshot of each drawing case goes
  CLASS.METHOD the tests to run, as unittest names them; all of them when none
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

SITE, HARNESS, PROGRAM, CHROMIUM, CHROMEDRIVER, AXE, SCREENSHOTS = sys.argv[1:8]
del sys.argv[1:8]

# A run, start-up of a fresh module instance and a 100 MB file included,
# takes well under this.
STATE_TIMEOUT = 60

# Golden rows whose result the browser cannot share with the native
# program, with why.
LEFT_OUT = {
    "capacity_2000000000_succeeds_and_writes_nothing":
        "a WebAssembly memory holds 2 GiB at most; the drawing cases show its failure",
}

MEBIBYTE = 1 << 20

# The program's own source, which the page shows beside the steps, and what
# the class's top() gives for an empty stack, as its header has it.
FEED_VALUE_SOURCE = Path(__file__).resolve().parents[2] / "src" / "feed_value.hpp"
CLASS_HEADER = Path(__file__).resolve().parents[2] / "include" / "stack-array" / "stack_array.hpp"
EMPTY_TOP = re.search(r"static constexpr std::int32_t emptyTop = (-?\d+);", CLASS_HEADER.read_text()).group(1)

VALUE_RANGE = "a whole number from -2147483648 to 2147483647"

# What a step says of its calls, each of which opens.
INSIDE = ("Open a call to see the class's own code for it, beside what the class's interface gave just before and "
          "just after the call, marked where the call changed it.")

# The class by hand, a row a case: the capacity typed, the calls made after
# the stack is made (an operation, and the value typed for push), and then
# the answer, the cells drawn (None where there is no stack) and the calls
# listed.
BY_HAND = [
    ("a_stack_is_made_empty", "3", [], "StackArray(3) made an empty stack of capacity 3.", []),
    ("capacity_0_makes_a_stack_full_and_empty_at_once", "0", [],
     "StackArray(0) made a stack of capacity 0, which is full and empty at once.", []),
    ("capacity_0_drops_every_value", "0", [("push", "4")],
     "push(4) dropped 4, silently: isFull() was true before the push, and the stack is as it was.", []),
    ("a_negative_capacity_is_refused_as_the_class_refuses_it", "-1", [],
     "StackArray(-1) threw std::bad_array_new_length: the class refuses a negative capacity, and one whose cells "
     "would take more bytes than this machine can count. There is no stack.", None),
    ("a_capacity_beyond_the_memory_is_refused_as_bad_alloc", "536870911", [],
     "StackArray(536870911) threw std::bad_alloc: the page's memory cannot hold 536870911 cells. There is no "
     "stack, and the page goes on.", None),
    ("a_capacity_out_of_range_is_refused_before_any_call", "2147483648", [],
     f"2147483648 is out of range for a capacity, which is {VALUE_RANGE}.", None),
    ("a_capacity_is_read_as_typed_too", "3abc", [], f'"3abc" is not an integer: a capacity is {VALUE_RANGE}.', None),
    ("push_stores_on_top", "2", [("push", "-7"), ("push", "8")], "push(8) stored 8 on top, in cell [1].",
     ["-7", "8"]),
    ("push_on_a_full_stack_drops_the_value", "1", [("push", "5"), ("push", "6")],
     "push(6) dropped 6, silently: isFull() was true before the push, and the stack is as it was.", ["5"]),
    ("a_value_out_of_range_is_refused_before_any_call", "2", [("push", "-2147483649")],
     f"-2147483649 is out of range for a value, which is {VALUE_RANGE}.", []),
    ("a_value_not_an_integer_is_refused_before_any_call", "2", [("push", "1.5")],
     f'"1.5" is not an integer: a value is {VALUE_RANGE}.', []),
    # The fields' text as it is typed, which a number field would filter.
    ("digits_and_more_are_not_an_integer", "2", [("push", "12abc")],
     f'"12abc" is not an integer: a value is {VALUE_RANGE}.', []),
    ("a_hexadecimal_number_is_not_an_integer", "2", [("push", "0x10")],
     f'"0x10" is not an integer: a value is {VALUE_RANGE}.', []),
    ("two_signs_are_not_an_integer", "2", [("push", "--5")], f'"--5" is not an integer: a value is {VALUE_RANGE}.',
     []),
    ("pop_drops_the_top", "2", [("push", "5"), ("push", "6"), ("pop", None)],
     "pop() dropped the top value, 6, and gave nothing back.", ["5"]),
    ("pop_on_an_empty_stack_does_nothing", "2", [("pop", None)], "pop() did nothing: isEmpty() was true before it.",
     []),
    ("top_gives_the_newest", "2", [("push", "5"), ("push", "6"), ("top", None)], "top() gave 6.", ["5", "6"]),
    ("top_on_an_empty_stack_gives_the_class_empty_top", "2", [("top", None)],
     f"top() gave {EMPTY_TOP}: the stack is empty, and {EMPTY_TOP} is the class's emptyTop, which a stored "
     f"{EMPTY_TOP} cannot be told from.", []),
    ("a_stored_empty_top_is_told_apart_by_is_empty_alone", "2", [("push", EMPTY_TOP), ("top", None)],
     f"top() gave {EMPTY_TOP}, which is stored, and is the class's emptyTop too: only isEmpty() tells them apart.",
     [EMPTY_TOP]),
    ("print_writes_the_class_lines_bottom_first", "3", [("push", "7"), ("push", "-8"), ("print", None)],
     "print() wrote 2 lines, bottom first:\nStack [ 0 ]= 7\nStack [ 1 ]= -8", ["7", "-8"]),
    ("print_of_an_empty_stack", "3", [("print", None)], "print() wrote 1 line:\nThe Stack is empty", []),
    ("clear_empties_the_stack_at_once", "3", [("push", "1"), ("push", "2"), ("clear", None)],
     "clear() emptied the stack at once: getSize() gave 2 before it and gives 0 now.", []),
    ("clear_of_an_empty_stack_leaves_it_empty", "0", [("clear", None)],
     "clear() left the stack empty: getSize() gave 0 before it and gives 0 now.", []),
    ("is_full_is_empty_and_get_size_give_what_the_class_gives", "1", [("isFull", None), ("push", "3"),
                                                                      ("isFull", None)],
     "isFull() gave true.", ["3"]),
    ("is_empty", "1", [("isEmpty", None)], "isEmpty() gave true.", []),
    ("get_size", "4", [("push", "3"), ("push", "3"), ("getSize", None)], "getSize() gave 2.", ["3", "3"]),
]

# The lines of the program's function that a step marks, at a plain step, at
# a full stack, and at a value that a stack of capacity 0 drops.
PLAIN_STEP_LINES = ["    if (stack.isFull()) {", "    stack.push(value);"]
FULL_STACK_LINES = ["    if (stack.isFull()) {", "        stack.print();", "        stack.clear();",
                    "    stack.push(value);"]

# Counts, for the tests, the messages each of the page's workers sends, and
# whether the page ended it; it is set up before the page's own scripts run.
WORKER_WATCH = """
window.workersSeen = [];
const PageWorker = window.Worker;
window.Worker = class extends PageWorker {
  constructor(...made) {
    super(...made);
    const seen = { messages: 0, messagesAfterTheEnd: 0, ended: false };
    window.workersSeen.push(seen);
    this.addEventListener('message', () => {
      seen.messages += 1;
      if (seen.ended) {
        seen.messagesAfterTheEnd += 1;
      }
    });
    this.seen = seen;
  }
  terminate() {
    this.seen.ended = true;
    super.terminate();
  }
};
"""


def plain_rows():
    listing = subprocess.run([HARNESS, "--print-plain-rows"], check=True, capture_output=True, text=True)
    rows = [json.loads(line) for line in listing.stdout.splitlines()]
    return [(row["name"], row["input"].encode("latin-1")) for row in rows]


def native_run(data):
    ran = subprocess.run([PROGRAM], input=data, capture_output=True, check=False)
    return ran.stdout.decode(), ran.stderr.decode(), str(ran.returncode)


def start_server(site=SITE):
    """Serves the site on a port the system picks; gives the process and its address."""
    server = subprocess.Popen(
        ["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first_line = server.stdout.readline()
    match = re.search(r" port (\d+) ", first_line)
    if not match:
        server.kill()
        raise RuntimeError(f"the server did not say its port: {first_line!r}")
    return server, f"127.0.0.1:{match.group(1)}"


def start_browser(*flags):
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-default-apps", "--disable-domain-reliability",
                 "--disable-client-side-phishing-detection", "--no-pings",
                 "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "--window-size=1280,800", *flags]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


def stack(cells, capacity, full=None, title=None, notes=()):
    """A stack as the drawing shows it, holding cells, of the capacity, with the notes of what the step did
    there."""
    free = ([f"[{index}] free" for index in range(len(cells), capacity)] if capacity - len(cells) <= 16
            else [f"{capacity - len(cells)} free cells"])
    drawn = {"cells": [str(cell) for cell in cells], "top": [str(cells[-1])] if cells else [],
             "full": len(cells) == capacity if full is None else full, "free": free, "notes": list(notes)}
    if title is not None:
        drawn["title"] = title
    return drawn


def dump(cells):
    return "".join(f"Stack [ {index} ]= {value}\n" for index, value in enumerate(cells))


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.host = start_server()
        cls.files = tempfile.TemporaryDirectory()
        try:
            cls.browser = start_browser()
        except Exception:
            cls.server.kill()
            raise
        cls.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": WORKER_WATCH})
        cls.browser.execute_cdp_cmd("Browser.grantPermissions", {
            "origin": f"http://{cls.host}", "permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
        cls.load()

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.kill()
        cls.server.wait()
        cls.files.cleanup()

    @classmethod
    def load(cls, address="/"):
        cls.browser.get(f"http://{cls.host}{address}")
        cls.wait_until(lambda browser: browser.find_element(By.ID, "run").is_enabled())

    @classmethod
    def wait_until(cls, state):
        # An element looked at while the page replaces it is looked for again.
        WebDriverWait(cls.browser, STATE_TIMEOUT, ignored_exceptions=[StaleElementReferenceException]).until(state)

    def setUp(self):
        self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": []})

    def tearDown(self):
        self.expect_a_quiet_console()
        self.expect_only_local_requests()

    def expect_a_quiet_console(self):
        for entry in self.browser.get_log("browser"):
            self.assertNotEqual(entry["level"], "SEVERE", entry["message"])
            self.assertNotIn("stack-array:", entry["message"], "a diagnostic reached the console")

    def requests(self):
        """The addresses the page asked for since the last look."""
        asked = []
        for entry in self.browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                asked.append(urllib.parse.urlsplit(message["params"]["request"]["url"]))
        return asked

    def expect_only_local_requests(self):
        for url in self.requests():
            if url.scheme == "blob":  # a script the page made, which names the page's origin
                url = urllib.parse.urlsplit(url.path)
            if url.scheme != "data":
                self.assertEqual((url.scheme, url.netloc), ("http", self.host), url.geturl())

    def named(self, role, name):
        """The one element of the role whose accessible name is name."""
        found = [element for element in self.browser.find_elements(By.CSS_SELECTOR, "textarea, button, input, [role]")
                 if element.aria_role == role and element.accessible_name == name]
        self.assertEqual(len(found), 1, f"{role} named {name!r}")
        return found[0]

    def runs(self):
        return self.browser.execute_script("return document.body.dataset.runs || '0'")

    def press_enter_and_await_the_run(self, button):
        """Presses Enter on the button, and waits until the page has shown the run it starts."""
        runs = self.runs()
        button.send_keys(Keys.ENTER)
        self.wait_until(lambda browser: self.runs() != runs)

    def put_in_the_box(self, text):
        """Puts text into the box, as typing it would."""
        self.browser.execute_script(
            "arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
            self.named("textbox", "Input"), text)

    def run_page(self, text):
        """Runs the page on text, put into the box, and waits for its results."""
        self.put_in_the_box(text)
        self.press_enter_and_await_the_run(self.named("button", "Run"))

    def file_holding(self, name, data):
        path = Path(self.files.name) / name
        path.write_bytes(data)
        return path

    def choose_file(self, path):
        self.browser.find_element(By.ID, "input-file").send_keys(str(path))
        self.wait_until(lambda browser: path.name in browser.find_element(By.ID, "source").text)

    def run_file(self, name, data):
        """Runs the page on data, given as the file chosen, and waits for its results."""
        self.choose_file(self.file_holding(name, data))
        self.press_enter_and_await_the_run(self.named("button", "Run"))

    def shown(self, name):
        return self.named("region", name).get_attribute("textContent")

    def results(self):
        return self.shown("Standard output"), self.shown("Standard error"), self.shown("Exit status")

    def step_text(self):
        return self.browser.find_element(By.ID, "step").text

    def outcome(self):
        outcome = self.browser.find_element(By.ID, "outcome")
        self.assertEqual(outcome.aria_role, "status", "the outcome is not announced")
        return outcome.text

    def press(self, key):
        """Presses the key where the keyboard's focus is, as a person would."""
        ActionChains(self.browser).send_keys(key).perform()

    def focused(self):
        return self.browser.switch_to.active_element.accessible_name

    def is_off(self, button):
        return button.get_attribute("aria-disabled") == "true"

    def test_every_result_is_what_the_native_program_writes(self):
        rows = plain_rows()
        self.assertTrue(set(LEFT_OUT) <= {name for name, _ in rows}, "a row left out by name is gone")
        for name, data in rows:
            with self.subTest(name):
                if name in LEFT_OUT:
                    continue
                self.run_file(f"{name}.txt", data)
                stdout, stderr, status = native_run(data)
                self.assertEqual(self.results(), (stdout, stderr, status))
                # The drawing is of the same run: its last step ends as the run did.
                last = self.browser.find_elements(By.CSS_SELECTOR, "#items button:not([aria-disabled='true'])")[-1]
                last.click()
                if status == "0":
                    self.assertIn("The run has ended, with exit status 0", self.step_text())
                else:
                    self.assertIn(f"{stderr.strip()}; the run ended with exit status {status}.", self.step_text())
                    self.assertIn(stderr.strip(), self.outcome())

    def drawing(self):
        """What the drawing shows now: each stack drawn, as its cells and what it says."""
        stacks = []
        for figure in self.browser.find_elements(By.CSS_SELECTOR, "#drawing figure"):
            cells = [cell.get_attribute("data-value") for cell in figure.find_elements(By.CSS_SELECTOR, "li.used")]
            tops = [cell.get_attribute("data-value") for cell in figure.find_elements(By.CSS_SELECTOR, "li.top")]
            free = [cell.text for cell in figure.find_elements(By.CSS_SELECTOR, "li.free, li.free-count")]
            notes = [note.text for note in figure.find_elements(By.CSS_SELECTOR, "p:not(.says)")]
            says = figure.find_element(By.CSS_SELECTOR, ".says").text
            self.assertEqual(" · empty" in says, not cells, says)
            stacks.append({"cells": cells, "top": tops, "full": " · full · " in says,
                           "free": free, "notes": notes,
                           "title": figure.find_element(By.CSS_SELECTOR, ".title").text})
        return stacks

    def lines_so_far(self):
        """The lines written so far, and those of them that the step wrote."""
        so_far = self.browser.find_element(By.ID, "so-far")
        marked = "".join(mark.get_attribute("textContent")
                         for mark in so_far.find_elements(By.CSS_SELECTOR, "mark"))
        return so_far.get_attribute("textContent"), marked

    def step_through(self, case, text, expected_steps):
        self.run_page(text)
        # A run that stopped opens where it stopped.
        if expected_steps[-1][0].startswith("Stopped at"):
            self.assertIn(expected_steps[-1][0], self.step_text())
            self.press(Keys.HOME)
        next_button = self.named("button", "Next value")
        for index, (step_text, stacks, so_far, marked) in enumerate(expected_steps):
            if index > 0:
                self.assertFalse(self.is_off(next_button), f"step {index}")
                next_button.send_keys(Keys.ENTER)
            self.assertEqual(self.is_off(self.named("button", "Previous value")), index == 0, f"step {index}")
            self.assertIn(step_text, self.step_text(), f"step {index}")
            drawn = self.drawing()
            for stack_drawn, expected in zip(drawn, stacks):
                if "title" not in expected:
                    del stack_drawn["title"]
            self.assertEqual(drawn, stacks, f"step {index}")
            self.assertEqual(self.lines_so_far(), (so_far, marked), f"step {index}")
        self.assertTrue(self.is_off(next_button), "stepping goes past the last step")
        Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
        self.browser.find_element(By.ID, "steps").screenshot(str(Path(SCREENSHOTS) / f"{case}.png"))

    def test_the_drawing_steps_through_every_value(self):
        # Capacity 3: the example, where values 4, 7 and 10 meet a full stack,
        # which is written out, drawn emptied, and pushed onto.
        steps = [("Capacity 3: the stack is made, empty.", [stack([], 3, title="The stack")], "", "")]
        cells, so_far = [], ""
        for value in range(1, 11):
            before = list(cells)
            if len(cells) == 3:
                written = dump(cells)
                drawn = [stack(before, 3, title="As the value arrives",
                               notes=[f"Arriving: {value}", "It meets a full stack."]),
                         stack([], 3, title="Written out and emptied"), stack([value], 3, title="After")]
                said = f"Value {value}: {value} meets a full stack, which is written out and emptied"
                cells = []
            else:
                written = ""
                drawn = [stack(before, 3, notes=[f"Arriving: {value}"]), stack(before + [value], 3)]
                said = f"Value {value}: {value} is pushed."
            cells.append(value)
            so_far += written
            steps.append((said, drawn, so_far, written))
        steps[-1] = (steps[-1][0] + "; then 10 is pushed. The run has ended, with exit status 0: "
                     "1 value is left in the stack, never written.", *steps[-1][1:])
        with self.subTest("capacity_3"):
            self.step_through("capacity_3", "3 1 2 3 4 5 6 7 8 9 10", steps)

        # Capacity 0: the stack is empty and full at once, and every value
        # meets it full, is written out as empty, and is dropped; nothing is
        # ever left in it.
        empty_and_full = stack([], 0)
        steps = [("Capacity 0: the stack is made, empty and full at once.", [empty_and_full], "", "")]
        steps += [(f"Value {value}: {value} meets a full stack, which is written out and emptied; then {value} is "
                   "dropped, as the stack is full: push leaves it as it was.",
                   [stack([], 0, notes=[f"Arriving: {value}", "It meets a full stack."]), empty_and_full,
                    stack([], 0, notes=[f"{value} is dropped: the stack is full."])],
                   "The Stack is empty\n" * value, "The Stack is empty\n") for value in range(1, 11)]
        steps[-1] = ("0 values are left in the stack, never written.", *steps[-1][1:])
        with self.subTest("capacity_0"):
            self.step_through("capacity_0", "0 1 2 3 4 5 6 7 8 9 10", steps)

        # An error: stepping stops at the item named, with the stack as it
        # was before it, in the diagnostic's words.
        steps = [("Capacity 2", [stack([], 2)], "", ""),
                 ("Value 1: 1 is pushed", [stack([], 2, notes=["Arriving: 1"]), stack([1], 2)], "", ""),
                 ("Value 2: 2 is pushed", [stack([1], 2, notes=["Arriving: 2"]), stack([1, 2], 2)], "", ""),
                 ("Stopped at value 3: stack-array: value 3: not an integer; the run ended with exit status 1.",
                  [stack([1, 2], 2, title="The stack as it was")], "", "")]
        with self.subTest("not_an_integer"):
            self.step_through("not_an_integer", "2 1 2 x 4", steps)

        # Negative values in a large stack: the used cells are drawn, and
        # the free ones counted.
        values = [-5, -2147483648, 3, 4, 5, 6, 7, 8, 9, 10]
        steps = [("Capacity 300000000", [stack([], 300000000)], "", "")]
        steps += [(f"Value {number}: {values[number - 1]} is pushed",
                   [stack(values[:number - 1], 300000000, notes=[f"Arriving: {values[number - 1]}"]),
                    stack(values[:number], 300000000)], "", "")
                  for number in range(1, 11)]
        with self.subTest("capacity_300000000"):
            self.step_through("capacity_300000000", "300000000 " + " ".join(map(str, values)), steps)

        # More than the memory can hold: the program's own diagnostic, and no stack.
        steps = [("Stopped at capacity: stack-array: capacity 536870911: cannot allocate memory", [], "", "")]
        with self.subTest("capacity_536870911"):
            self.step_through("capacity_536870911", "536870911 1 2 3 4 5 6 7 8 9 10", steps)
            self.assertEqual(self.shown("Exit status"), "1")

    def test_free_cells_are_drawn_up_to_sixteen_and_counted_beyond(self):
        # A stack keeps its drawing's form as it fills: one of 17 cells is
        # counted, however few are free.
        for capacity, free, next_free in [(16, [f"[{index}] free" for index in range(16)],
                                           [f"[{index}] free" for index in range(1, 16)]),
                                          (17, ["17 free cells"], ["16 free cells"])]:
            with self.subTest(capacity):
                self.run_page(f"{capacity} 1 2 3 4 5 6 7 8 9 10")
                self.assertEqual(self.drawing()[0]["free"], free)
                self.assertIn(f"top() = {EMPTY_TOP} ({EMPTY_TOP} is the value the class gives for an empty stack)",
                              self.browser.find_element(By.CSS_SELECTOR, "#drawing .says").text)
                self.named("button", "Next value").send_keys(Keys.ENTER)
                self.assertEqual(self.drawing()[1]["free"], next_free)
                self.assertNotIn(EMPTY_TOP, self.browser.find_elements(By.CSS_SELECTOR, "#drawing .says")[1].text)

    def test_the_drawing_is_of_the_one_run_the_program_made(self):
        # Much to read after the values: the drawing is of the run that the
        # results are of, to its end, however large the stack.
        spaces = b" " * (20 * MEBIBYTE)
        self.run_file("large_capacity_and_spaces.txt", b"525000000 1 2 3 4 5 6 7 8 9 10" + spaces)
        self.assertEqual(self.results(), ("", "", "0"))
        self.named("button", "value 10: 10").send_keys(Keys.ENTER)
        self.assertIn("The run has ended, with exit status 0: 10 values are left in the stack, never written.",
                      self.step_text())
        self.assertEqual(self.drawing()[1]["free"], ["524999990 free cells"])
        # A stack too large to be made: the drawing stops where the program
        # did, and says why.
        self.run_file("too_large_capacity_and_spaces.txt", b"536870911 1 2 3 4 5 6 7 8 9 10" + spaces)
        diagnostic = "stack-array: capacity 536870911: cannot allocate memory"
        self.assertEqual(self.results(), ("", diagnostic + "\n", "1"))
        self.assertEqual(self.step_text(), f"Stopped at capacity: {diagnostic}; the run ended with exit status 1.")
        self.assertEqual(self.outcome(), f"The run failed, with exit status 1: {diagnostic}")
        self.assertEqual(self.drawing(), [])
        # A negative capacity is read, yet makes no stack.
        self.run_page("-4 1 2 3 4 5 6 7 8 9 10")
        self.assertEqual(self.step_text(),
                         "Stopped at capacity: stack-array: capacity: negative; the run ended with exit status 1.")
        self.assertEqual(self.browser.find_element(By.CSS_SELECTOR, "#items button").text,
                         "capacity: -4, stopped here")

    def watch_the_first_progress(self, script):
        """Has the page run script at the first progress a worker tells, in the task that shows it."""
        self.browser.execute_script("""
            const progress = document.getElementById('progress-text');
            window.order = [];
            const watcher = new MutationObserver(() => {
              if (/^[1-9]/.test(progress.textContent)) {
                watcher.disconnect();
                window.order.push('progress');
            """ + script + """
              }
            });
            watcher.observe(progress, { childList: true, characterData: true, subtree: true });
            new MutationObserver(() => window.order.push('run shown'))
              .observe(document.body, { attributeFilter: ['data-runs'] });
        """)

    def test_the_page_answers_during_a_run_and_stop_ends_it(self):
        large = self.file_holding("large.txt", b"3 1 2 3 4 5 6 7 8 9 " + b" " * (100 * MEBIBYTE) + b"10\n")
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")
        # While the program reads the large file, the page shows how far it
        # has read, with nothing left of the last run, before the run is shown.
        self.choose_file(large)
        self.watch_the_first_progress("""
                for (const id of ['stdout', 'status', 'step']) {
                  window.order.push(document.getElementById(id).textContent);
                }
                window.order.push(document.querySelectorAll('#drawing figure, #items button, #so-far mark').length);
        """)
        self.press_enter_and_await_the_run(self.named("button", "Run"))
        self.assertEqual(self.browser.execute_script("return window.order"),
                         ["progress", "", "none yet: the program is running",
                          "The program is running: its steps are drawn when it ends.", 0, "run shown"])
        self.assertEqual(self.shown("Exit status"), "0")
        self.assertTrue(self.browser.find_element(By.ID, "progress-row").get_attribute("hidden"),
                        "the progress of a run is shown after it")
        # Stop ends the worker: it tells nothing more, and no result is
        # shown; it says how far the run had read, as the progress last did.
        self.watch_the_first_progress("""
                window.progressShown = progress.textContent;
                document.getElementById('stop').click();
        """)
        self.named("button", "Run").send_keys(Keys.ENTER)
        self.wait_until(lambda browser: browser.execute_script("return window.order.length") > 0)
        self.assertEqual(self.shown("Exit status"), "none: the run was stopped")
        read = re.fullmatch(r"The run was stopped, having read ([\d,]+) of 104,857,623 bytes\.", self.outcome())
        self.assertIsNotNone(read, self.outcome())
        self.assertEqual(f"{read.group(1)} of 104,857,623 bytes",
                         self.browser.execute_script("return window.progressShown"))
        self.assertIn("The run was stopped before it ended", self.step_text())
        # The stopped worker sent nothing after; a run after it still runs.
        self.run_page("1 1 2 3 4 5 6 7 8 9 10")
        seen = self.browser.execute_script("return window.workersSeen")
        self.assertEqual([worker["ended"] for worker in seen].count(False), 1,
                         f"one worker, the next run's, is to be ready, and every other ended: {seen}")
        self.assertTrue(all(worker["messagesAfterTheEnd"] == 0 for worker in seen), seen)

    def the_next_run_shown(self):
        """Waits until the page shows a run after the one it shows now."""
        runs = self.runs()
        return lambda: self.wait_until(lambda browser: self.runs() != runs)

    def expect_the_clicks_to_end_in_a_run_of_the_box(self, clicks, text):
        """Puts text into the box and clicks the buttons named, at once: the page must end with the run of the text,
        its own results still shown a while after."""
        self.put_in_the_box(text)
        self.browser.execute_script("for (const id of arguments[0]) { document.getElementById(id).click(); }", clicks)
        self.wait_until(lambda browser: self.shown("Exit status") not in ("", "none yet: the program is running",
                                                                           "none: the run was stopped"))
        self.browser.execute_script("return new Promise((done) => setTimeout(done, 300))")
        self.assertEqual(self.results(), native_run(text.encode()))
        self.assertEqual(self.outcome(), "The run ended with exit status 0.")

    def test_runs_cannot_race(self):
        large = self.file_holding("large.txt", b"3 1 2 3 4 5 6 7 8 9 " + b" " * (20 * MEBIBYTE) + b"10\n")
        # A file's reading is part of the run: its progress and Stop are there
        # from the moment Run is pressed.
        self.choose_file(large)
        shown = self.the_next_run_shown()
        self.assertEqual(self.browser.execute_script("""
            document.getElementById('run').click();
            const atOnce = [document.getElementById('progress-row').hidden,
                            document.getElementById('stop').getAttribute('aria-disabled')];
            document.getElementById('stop').click();
            return atOnce;
        """), [False, "false"])
        shown()
        self.assertEqual(self.outcome(), "The run was stopped, having read 0 of 20,971,543 bytes.")
        # No word of a stopped worker reaches the page: not after Stop within
        # a few milliseconds of Run, nor in the run that Run starts at once
        # after Stop, which ends with its own results.
        for attempt in range(4):
            with self.subTest(f"stop_a_few_milliseconds_after_run_{attempt}"):
                self.choose_file(large)
                shown = self.the_next_run_shown()
                self.browser.execute_script("""
                    document.getElementById('run').click();
                    setTimeout(() => document.getElementById('stop').click(), 3);
                """)
                shown()
                self.browser.execute_script("return new Promise((done) => setTimeout(done, 300))")
                self.assertTrue(self.outcome().startswith("The run was stopped, having read"), self.outcome())
            with self.subTest(f"stop_then_run_at_once_{attempt}"):
                self.expect_the_clicks_to_end_in_a_run_of_the_box(["run", "stop", "run", "stop", "run"],
                                                                  f"{attempt} 1 2 3 4 5 6 7 8 9 10")
        # A worker ended while it loads its scripts may tell of the failed
        # load after its end, as Chromium does now and then: a wrapper of
        # Worker tells so after every end, which must not end the run that
        # follows.
        self.load_with("""
            const WorkerOfThePage = window.Worker;
            window.Worker = class extends WorkerOfThePage {
              terminate() {
                super.terminate();
                setTimeout(() => this.dispatchEvent(new ErrorEvent('error', { message: 'a late error' })), 5);
              }
            };
        """)
        for case, clicks in [("stop_then_run", ["run", "stop", "run"]),
                             ("stop_twice_then_run", ["run", "stop", "run", "stop", "run"])]:
            with self.subTest(f"a_late_error_after_{case}"):
                self.expect_the_clicks_to_end_in_a_run_of_the_box(clicks, f"{len(clicks)} 1 2 3 4 5 6 7 8 9 10")
        self.load()
        box = self.named("textbox", "Input")
        # A fragment changed during a run, and Run pressed during a run with
        # another input, each stop the run and run the input the page has.
        for case, script, text in [
                ("a_fragment_changed_during_a_run",
                 "window.location.hash = 'input=2%209%208%207%206%205%204%203%202%201%200';",
                 "2 9 8 7 6 5 4 3 2 1 0"),
                ("run_pressed_during_a_run_with_another_input",
                 """const box = document.getElementById('input');
                    box.value = '1 5 6 7 8 9 10 11 12 13 14';
                    box.dispatchEvent(new Event('input'));
                    document.getElementById('run').click();""",
                 "1 5 6 7 8 9 10 11 12 13 14")]:
            with self.subTest(case):
                self.choose_file(large)
                self.watch_the_first_progress(script)
                shown = self.the_next_run_shown()
                self.dispatch_click("run")
                shown()
                self.assertEqual(self.results(), native_run(text.encode()))
                self.assertEqual(box.get_attribute("value"), text)
                seen = self.browser.execute_script("return window.workersSeen")
                self.assertEqual([worker["ended"] for worker in seen].count(False), 1, seen)
        # Run pressed again with the same input lets the run go on to its end.
        self.choose_file(large)
        self.watch_the_first_progress("document.getElementById('run').click();")
        shown = self.the_next_run_shown()
        self.dispatch_click("run")
        shown()
        self.assertEqual(self.results(), ("Stack [ 0 ]= 1\nStack [ 1 ]= 2\nStack [ 2 ]= 3\nStack [ 0 ]= 4\n"
                                          "Stack [ 1 ]= 5\nStack [ 2 ]= 6\nStack [ 0 ]= 7\nStack [ 1 ]= 8\n"
                                          "Stack [ 2 ]= 9\n", "", "0"))

    def test_keys_step_only_where_they_are_the_steps(self):
        # Before any run the keys are the page's own: End scrolls it.
        self.view_as(1280, 800)
        self.load()
        self.browser.execute_script("window.scrollTo(0, 0)")
        self.press(Keys.END)
        self.wait_until(lambda browser: browser.execute_script("return window.scrollY") > 0)
        self.press(Keys.HOME)
        self.wait_until(lambda browser: browser.execute_script("return window.scrollY") == 0)
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")
        # Shift with an arrow extends a selection, and steps nothing.
        ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.ARROW_RIGHT).key_up(Keys.SHIFT).perform()
        self.assertIn("Capacity 2", self.step_text())
        # The focus on an item follows the step.
        self.named("button", "value 1: 1").send_keys(Keys.ENTER)
        self.press(Keys.ARROW_RIGHT)
        self.assertIn("Value 2: 2 is pushed", self.step_text())
        self.assertEqual(self.focused(), "value 2: 2")
        # In the class by hand the arrows are its own, and step nothing.
        self.named("button", "Make the stack").send_keys(Keys.ENTER)
        [top] = [button for button in self.browser.find_elements(By.CSS_SELECTOR, "#operations button")
                 if button.text == "top"]
        top.send_keys(Keys.ARROW_RIGHT)
        self.assertIn("Value 2: 2 is pushed", self.step_text())

    def test_play_takes_a_speed_chosen_during_it_from_the_next_step(self):
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")
        self.browser.execute_script("""
            window.delays = [];
            const pageSetTimeout = window.setTimeout;
            window.setTimeout = (callback, delay, ...rest) => {
              window.delays.push(delay);
              return pageSetTimeout(callback, delay, ...rest);
            };
        """)
        speed = self.browser.find_element(By.ID, "speed")
        speed.send_keys(Keys.HOME)
        self.named("button", "Play").send_keys(Keys.ENTER)
        speed.send_keys(Keys.END)
        # Once the first step has come, the next is asked for: a state, not
        # a moment, as the steps go by faster than a look at them.
        self.wait_until(lambda browser: browser.execute_script("return window.delays.length") >= 2)
        self.named("button", "Pause").send_keys(Keys.ENTER)
        self.assertEqual(self.browser.execute_script("return window.delays.slice(0, 2)"), [2000, 400])

    def test_what_follows_the_tenth_value_is_said_to_be_unread(self):
        for case, text, said in [("more_values", "2 1 2 3 4 5 6 7 8 9 10 11 12\n",
                                  " What follows the tenth value, 7 bytes, is not read."),
                                 ("a_line_end_alone", "2 1 2 3 4 5 6 7 8 9 10\n", ""),
                                 ("a_cr_lf_line_end", "2 1 2 3 4 5 6 7 8 9 10\r\n", "")]:
            with self.subTest(case):
                # A file, which keeps a CR that the text box would not.
                self.run_file(f"{case}.txt", text.encode())
                self.press(Keys.END)
                self.assertTrue(self.step_text().endswith("2 values are left in the stack, never written." + said),
                                self.step_text())

    def test_the_keys_are_told_of_only_where_there_are_keys(self):
        note = self.browser.find_element(By.ID, "keys-note")
        self.assertTrue(note.is_displayed())
        self.browser.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.setTouchEmulationEnabled", {"enabled": False})
        self.load()
        self.assertFalse(self.browser.find_element(By.ID, "keys-note").is_displayed())

    def test_a_file_dropped_onto_the_page_is_the_input(self):
        self.browser.execute_script("""
            const dropped = new DataTransfer();
            dropped.items.add(new File([new Uint8Array([0x32, 0x0d, 0x37, 0x20, 0x38, 0x20, 0x39])], 'dropped.txt'));
            document.getElementById('drawing').dispatchEvent(
              new DragEvent('drop', { bubbles: true, cancelable: true, dataTransfer: dropped }));
        """)
        self.assertIn("dropped.txt, 7 bytes", self.browser.find_element(By.ID, "source").text)
        self.press_enter_and_await_the_run(self.named("button", "Run"))
        self.assertEqual(self.results(), native_run(b"2\r7 8 9"))
        # Typing makes the text the input again, and empties the file control.
        self.named("textbox", "Input").send_keys(" ")
        self.assertNotIn("dropped.txt", self.browser.find_element(By.ID, "source").text)
        self.choose_file(self.file_holding("chosen.txt", b"1 1"))
        self.named("textbox", "Input").send_keys(" ")
        self.assertEqual(self.browser.find_element(By.ID, "input-file").get_attribute("value"), "")

    def fail_the_drawing(self):
        """Runs the page with its drawing of a step made to fail."""
        self.browser.execute_script("window.drawStep = () => { throw new Error('a planted fault'); }")
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")

    def load_with(self, script):
        """Loads the page afresh with the script run before the page's own, in that load alone."""
        planted = self.browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": script})
        try:
            self.load()
        finally:
            self.browser.execute_cdp_cmd("Page.removeScriptToEvaluateOnNewDocument",
                                         {"identifier": planted["identifier"]})

    def fail_the_instantiation(self):
        """Loads the page afresh with a module that compiles but cannot be instantiated, which needs an import the
        program does not give, from before the page's scripts run, as it compiles the module as it starts; and
        runs it."""
        self.load_with("""
            const cannotBeInstantiated = new Uint8Array([0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,
              0x01, 0x04, 0x01, 0x60, 0x00, 0x00, 0x02, 0x07, 0x01, 0x01, 0x78, 0x01, 0x79, 0x00, 0x00]);
            const compile = WebAssembly.compile;
            WebAssembly.compile = () => compile(cannotBeInstantiated);
        """)
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")

    def test_the_results_appear_whatever_becomes_of_the_drawing(self):
        # After a step that made calls, none of the last run's is left.
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")
        self.named("button", "value 3: 3").send_keys(Keys.ENTER)
        self.wait_until(lambda browser: browser.find_elements(By.CSS_SELECTOR, "#calls-made li"))
        self.fail_the_drawing()
        self.assertEqual(self.results(), native_run(b"2 1 2 3 4 5 6 7 8 9 10"))
        self.assertEqual(self.outcome(), "The run ended with exit status 0.")
        self.assertEqual(self.step_text(), "The steps of this run could not be drawn: a planted fault")
        self.assertEqual(self.browser.find_elements(By.CSS_SELECTOR, "#drawing figure, #items button, #calls-made li"),
                         [])
        self.assertTrue(self.is_off(self.named("button", "Next value")))

    def fail_the_worker(self):
        """Loads the page afresh with each worker it starts made to import a script that is not there, as where the
        worker's own script cannot be had, from before the page's scripts run, as it starts a worker as it starts;
        and runs it."""
        self.load_with("""
            const WorkerOfThePage = window.Worker;
            const missing = URL.createObjectURL(
              new Blob(["importScripts('/missing/run_worker.js');"], { type: 'text/javascript' }));
            window.Worker = class extends WorkerOfThePage {
              constructor() {
                super(missing);
              }
            };
        """)
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")

    def test_a_worker_that_cannot_run_is_said_so_and_run_is_usable_again(self):
        for case, reach in [("the_module_does_not_instantiate", self.fail_the_instantiation),
                            ("the_worker_cannot_be_had", self.fail_the_worker)]:
            with self.subTest(case):
                reach()
                self.assertTrue(self.outcome().startswith("The page could not run the program: "), self.outcome())
                self.assertEqual(self.results(), ("", "", "none"))
                self.assertEqual(self.step_text(), "The program did not run: there is nothing to draw.")
                self.assertTrue(self.is_off(self.named("button", "Stop")))
                # Run answers again: it starts another run, which fails as this one did.
                self.press_enter_and_await_the_run(self.named("button", "Run"))
                self.assertTrue(self.outcome().startswith("The page could not run the program: "), self.outcome())
                for entry in self.browser.get_log("browser"):  # the missing script, and nothing uncaught
                    self.assertIn("run_worker.js", entry["message"])
                    self.assertNotIn("Uncaught", entry["message"])
        self.load()
        self.run_page("1 1 2 3 4 5 6 7 8 9 10")
        self.assertEqual(self.shown("Exit status"), "0")

    def test_a_module_that_cannot_be_had_is_said_so(self):
        # The compiled module blocked, the page says so, and only the blocked
        # request reaches the console.
        self.browser.execute_cdp_cmd("Network.enable", {})
        self.browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*stack-array.wasm"]})
        try:
            self.load()
            self.run_page("1 1 2 3 4 5 6 7 8 9 10")
        finally:
            self.browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        self.assertTrue(self.outcome().startswith("The page could not run the program: "), self.outcome())
        self.assertEqual(self.results(), ("", "", "none"))
        self.assertEqual(self.step_text(), "The program did not run: there is nothing to draw.")
        for entry in self.browser.get_log("browser"):
            self.assertIn("stack-array.wasm", entry["message"])
            self.assertNotIn("Uncaught", entry["message"])
        # Once it can be had, the next run fetches it.
        self.run_page("1 1 2 3 4 5 6 7 8 9 10")
        self.assertEqual(self.shown("Exit status"), "0")

    def test_the_module_is_compiled_once_a_page_load(self):
        self.requests()
        self.load()
        self.assertEqual(self.step_text(), "Run the program to step through it.")
        for text in ["1 1 2 3 4 5 6 7 8 9 10", "2 1 2 3 4 5 6 7 8 9 10"]:
            self.run_page(text)
        fetched = [url.path for url in self.requests() if url.path.endswith(".wasm")]
        self.assertEqual(fetched, ["/stack-array.wasm"])

    def test_a_link_carries_the_input_byte_for_byte(self):
        # Each of the mark, the CR and the NUL changes the result if lost.
        data = b"\xef\xbb\xbf2 1\r2 3 4 5 6 7 8 9 10\x00"
        self.run_file("bytes.txt", data)
        link = self.browser.current_url
        self.named("button", "Copy link").click()
        self.wait_until(lambda browser: "Link copied." in browser.find_element(By.ID, "link-note").text)
        self.assertEqual(self.browser.execute_script("return navigator.clipboard.readText()"), link)
        # The link opens the page, which runs the input it carries.
        self.browser.get("about:blank")
        self.browser.get(link)
        self.wait_until(lambda browser: self.runs() == "1")
        self.assertEqual(self.results(), native_run(data))
        # An input of more than 4 KiB is too long for an address, and is left
        # out of the link; one of 4 KiB is kept.
        for size, kept in [(4096, True), (4097, False)]:
            with self.subTest(size):
                items = b"1 1 2 3 4 5 6 7 8 9 10"
                self.run_file(f"long_{size}.txt", items + b" " * (size - len(items)))
                fragment = urllib.parse.urlsplit(self.browser.current_url).fragment
                note = self.browser.find_element(By.ID, "link-note").text
                if kept:
                    spaces = "%20" * (size - len(items))
                    self.assertEqual(fragment, "input=" + "%20".join(items.decode().split(" ")) + spaces)
                    self.assertEqual(note, "")
                else:
                    self.assertEqual(fragment, "")
                    self.assertEqual(note, "This input, 4,097 bytes, is too long for a link: "
                                           "the link opens the page without it.")
        self.load()

    def clipboard(self):
        return self.browser.execute_script("return navigator.clipboard.readText()")

    def test_the_address_and_the_copied_link_follow_the_input(self):
        # A fragment changed on the open page runs the input it carries.
        data = b"2 1 2 3 4 5 6 7 8 9 10\r"
        runs = self.runs()
        self.browser.execute_script("window.location.hash = arguments[0]", "input=" + urllib.parse.quote(data))
        self.wait_until(lambda browser: self.runs() != runs)
        self.assertEqual(self.results(), native_run(data))
        # The box shows it, as a text box shows a CR.
        self.assertEqual(self.named("textbox", "Input").get_attribute("value"), data.decode().replace("\r", "\n"))
        # Copy link copies the link of the input on the page, run or not:
        # the text typed, then a file chosen.
        box = self.named("textbox", "Input")
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys("1 9 8")
        for copied, choose in [("1%209%208", lambda: None),
                               ("4%204%0D4", lambda: self.choose_file(self.file_holding("link.txt", b"4 4\r4")))]:
            with self.subTest(copied):
                choose()
                self.named("button", "Copy link").click()
                link = f"http://{self.host}/#input={copied}"
                self.wait_until(lambda browser, link=link: self.clipboard() == link)
                self.assertEqual(self.browser.find_element(By.ID, "link-note").text, "Link copied.")
        self.assertEqual(urllib.parse.urlsplit(self.browser.current_url).fragment,
                         "input=" + urllib.parse.quote(data), "the address is not of the last run")

    def test_it_can_be_used_by_keyboard_alone(self):
        box = self.named("textbox", "Input")
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys("1 5 6 7 8 9 10 11 12 13 14")
        self.press(Keys.TAB)
        self.assertEqual(self.focused(), "Input file")
        self.press(Keys.TAB)
        self.assertEqual(self.focused(), "Run")
        runs = self.runs()
        self.press(Keys.ENTER)
        self.wait_until(lambda browser: self.runs() != runs)
        self.assertEqual(self.shown("Standard output"), "".join(f"Stack [ 0 ]= {value}\n" for value in range(5, 14)))
        step_words = self.browser.find_element(By.ID, "step")
        self.assertEqual(step_words.get_attribute("aria-live"), "polite", "a step's words are not announced")
        self.assertIn("Keys: ← and → step, Home and End go to the first and last step",
                      self.browser.find_element(By.ID, "keys-note").text)
        # From Run, where the focus stays after a run, arrows, Home and End
        # step, and do nothing else, such as scroll the page; at either end
        # the focus stays put.
        self.browser.execute_script("""
            window.keysTaken = [];
            document.addEventListener('keydown', (event) => window.keysTaken.push(event.defaultPrevented));
        """)
        for key, expected in [(Keys.ARROW_RIGHT, "Value 1: 5 is pushed"), (Keys.END, "Value 10: 14 meets a full stack"),
                              (Keys.ARROW_RIGHT, "Value 10"), (Keys.ARROW_LEFT, "Value 9: 13 meets"),
                              (Keys.HOME, "Capacity 1"), (Keys.ARROW_LEFT, "Capacity 1")]:
            self.press(key)
            self.assertIn(expected, self.step_text(), key)
            self.assertEqual(self.focused(), "Run", key)
        self.assertEqual(self.browser.execute_script("return window.keysTaken.splice(0)"), [True] * 6)
        # Where the keys have work of their own, they do it, and step nothing.
        for element_id in ["input", "input-file", "yours", "yours-file", "speed", "stdout", "so-far"]:
            with self.subTest(element_id):
                self.browser.execute_script("document.getElementById(arguments[0]).focus()", element_id)
                for key in [Keys.ARROW_RIGHT, Keys.END]:
                    self.press(key)
                    self.assertIn("Capacity 1", self.step_text(), key)
                self.assertEqual(self.browser.execute_script("return window.keysTaken.splice(0)"), [False] * 2)
        self.assertEqual(self.browser.find_element(By.ID, "speed").get_attribute("value"), "400",
                         "End does not choose the last speed")
        # From Run, Tab passes the results and the items, and reaches Next value.
        self.browser.execute_script("document.getElementById('run').focus()")
        reached = []
        while len(reached) < 30 and (not reached or reached[-1] != "Next value"):
            self.press(Keys.TAB)
            reached.append(self.focused())
        self.assertEqual(reached, ["Stop", "Copy link", "Standard output", "Standard error", "Your program's output",
                                   "Your program's output as a file", "↑ What the program wrote", "capacity: 1"]
                         + [f"value {number}: {number + 4}" for number in range(1, 11)]
                         + ["Previous value", "Next value"])
        self.press(Keys.ENTER)
        self.assertIn("Value 1: 5 is pushed", self.step_text())
        ActionChains(self.browser).key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
        self.press(Keys.ENTER)
        self.assertIn("Capacity 1", self.step_text())
        self.assertEqual(self.focused(), "Previous value")
        # An item is a step to jump to.
        self.named("button", "value 7: 11").send_keys(Keys.ENTER)
        self.assertIn("Value 7: 11 meets a full stack", self.step_text())
        self.assertEqual(self.named("button", "value 7: 11").get_attribute("aria-current"), "step")

    def test_play_steps_on_and_pause_stops(self):
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")
        # Slowly, a step in 2 s, so that the first step is seen and paused at
        # long before the last; then at the fastest, to the end.
        speed = self.browser.find_element(By.ID, "speed")
        speed.send_keys(Keys.HOME)
        self.named("button", "Play").send_keys(Keys.ENTER)
        self.assertFalse(self.is_off(self.named("button", "Pause")))
        self.assertTrue(self.is_off(self.named("button", "Play")))
        self.wait_until(lambda browser: not self.step_text().startswith("Capacity"))
        self.named("button", "Pause").send_keys(Keys.ENTER)
        paused_at = self.step_text()
        self.assertNotIn("The run has ended", paused_at)
        self.assertTrue(self.is_off(self.named("button", "Pause")))
        self.assertFalse(self.is_off(self.named("button", "Play")))
        speed.send_keys(Keys.END)
        self.named("button", "Play").send_keys(Keys.ENTER)
        self.wait_until(lambda browser: "The run has ended" in self.step_text())
        self.assertTrue(self.is_off(self.named("button", "Play")))
        self.assertTrue(self.is_off(self.named("button", "Pause")))
        # Asked for reduced motion, nothing moves by itself: a play going
        # on stops, and Play is off.
        self.named("button", "capacity: 2").send_keys(Keys.ENTER)
        speed.send_keys(Keys.HOME)
        self.named("button", "Play").send_keys(Keys.ENTER)
        self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                     {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
        self.wait_until(lambda browser: browser.find_element(By.ID, "motion-note").is_displayed())
        self.assertTrue(self.is_off(self.named("button", "Pause")))
        self.named("button", "capacity: 2").send_keys(Keys.ENTER)
        self.assertTrue(self.is_off(self.named("button", "Play")))
        self.assertTrue(self.browser.find_element(By.ID, "motion-note").is_displayed())
        self.named("button", "Play").send_keys(Keys.ENTER)
        self.named("button", "Next value").send_keys(Keys.ENTER)
        self.assertIn("Value 1: 1 is pushed", self.step_text())
        # So too on a page opened while the system asks for it.
        self.load()
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")
        self.assertTrue(self.is_off(self.named("button", "Play")))
        self.assertTrue(self.browser.find_element(By.ID, "motion-note").is_displayed())

    def view_as(self, width, height, scale=1):
        """Shows the page in a view of the size, as a screen of that size would, zoomed by the scale."""
        self.browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                     {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": False})
        self.addCleanup(self.browser.execute_cdp_cmd, "Emulation.clearDeviceMetricsOverride", {})

    def out_of_view(self, wide):
        """What of the step is not wholly in the view: its controls, its sentence, each stack drawn and, on a wide
        screen, the marked lines of the source, once the listing is drawn."""
        self.wait_until(lambda browser: browser.find_elements(By.CSS_SELECTOR, "#source-listing .line"))
        return self.browser.execute_script("""
            const inView = (element) => {
              const box = element.getBoundingClientRect();
              return box.height > 0 && box.top >= 0 && box.bottom <= window.innerHeight;
            };
            return arguments[0].filter(([name, selector, optional]) => {
              const found = [...document.querySelectorAll(selector)];
              return found.length === 0 ? !optional : !found.every(inView);
            }).map(([name]) => name);
        """, [["the controls", "#controls", False], ["the sentence", "#step", False],
              ["the drawing", "#drawing figure", False]] + ([["the marked lines", "#source-listing mark", True]]
                                                            if wide else []))

    def dispatch_click(self, element_id):
        """Clicks as a script does, which scrolls nothing into view first, unlike a click from Selenium."""
        self.browser.execute_script("document.getElementById(arguments[0]).click()", element_id)

    def test_the_step_is_in_one_view_on_every_common_screen(self):
        # Wide screens show the marked lines of the source too; a phone and a
        # page zoomed to 200% show the source below.
        screens = [(1280, 800, 1, True), (1366, 768, 1, True), (1440, 900, 1, True), (1920, 1080, 1, True),
                   (390, 844, 1, False), (640, 400, 2, False)]
        example = "3 1 2 3 4 5 6 7 8 9 10"
        Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
        for width, height, scale, wide in screens:
            screen = f"{width}x{height}" + ("_at_200_percent" if scale == 2 else "")
            self.view_as(width, height, scale)

            def by_a_click():
                self.load()
                runs = self.runs()
                self.dispatch_click("run")
                self.wait_until(lambda browser: self.runs() != runs)

            def by_enter_on_run():
                self.load()
                self.press_enter_and_await_the_run(self.named("button", "Run"))

            def by_a_link():
                runs = self.runs()
                self.browser.execute_script("window.location.hash = arguments[0]",
                                            "input=" + urllib.parse.quote("3 5 6 7 8 9 10 11 12 13 14"))
                self.wait_until(lambda browser: self.runs() != runs)

            for way, run, step in [("by_a_click", by_a_click, lambda: self.press(Keys.ARROW_RIGHT)),
                                   ("by_enter_on_run", by_enter_on_run, lambda: self.dispatch_click("next")),
                                   ("by_a_link", by_a_link, lambda: self.press(Keys.ARROW_RIGHT))]:
                with self.subTest(f"{screen}_{way}"):
                    run()
                    self.assertEqual(self.out_of_view(wide), [], "after Run")
                    if way == "by_a_click":
                        self.browser.save_screenshot(str(Path(SCREENSHOTS) / f"screen_{screen}_after_run.png"))
                    for index in range(1, 11):
                        step()
                        self.assertEqual(self.out_of_view(wide), [], f"at step {index}")
                        if way == "by_a_click" and index == 4:
                            self.browser.save_screenshot(
                                str(Path(SCREENSHOTS) / f"screen_{screen}_at_a_full_stack.png"))
                    overflow = self.browser.execute_script(
                        "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
                    self.assertLessEqual(overflow, 0, "the page is wider than the window")
        # A stack of 16 free cells, each drawn, on a laptop.
        self.view_as(1280, 800)
        self.load()
        self.run_page("16 1 2 3 4 5 6 7 8 9 10")
        for index in range(1, 11):
            self.press(Keys.ARROW_RIGHT)
            self.assertEqual(self.out_of_view(True), [], f"at step {index} of capacity 16")
        # A step taken with the view elsewhere, as the keys step from
        # anywhere on the page, brings the step into view.
        self.browser.execute_script("window.scrollTo(0, 0)")
        self.press(Keys.HOME)
        self.assertEqual(self.out_of_view(True), [], "after Home from the top of the page")
        # The results stay one jump away.
        self.named("button", "↑ What the program wrote").send_keys(Keys.ENTER)
        self.assertEqual(self.focused(), "Standard output")
        self.assertTrue(self.browser.execute_script(
            "const box = document.getElementById('results').getBoundingClientRect();"
            "return box.top >= 0 && box.top < window.innerHeight"))

    def test_on_a_phone_the_stacks_are_one_under_another_and_nothing_is_wider_than_its_box(self):
        self.view_as(390, 844)
        self.run_page("3 1 2 3 4 5 6 7 8 9 10")
        self.named("button", "value 4: 4").click()
        # Each stack under the one before it, and under its own caption.
        boxes = self.browser.execute_script("""
            return [...document.querySelectorAll('#drawing figure')].map((figure) => {
              const box = figure.getBoundingClientRect();
              return { left: box.left, top: box.top, bottom: box.bottom,
                       caption: figure.querySelector('figcaption').getBoundingClientRect().bottom,
                       cells: figure.querySelector('.cells').getBoundingClientRect().top };
            });
        """)
        Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
        self.browser.find_element(By.ID, "steps").screenshot(str(Path(SCREENSHOTS) / "phone_at_a_full_stack.png"))
        self.assertEqual(len(boxes), 3)
        for before, after in zip(boxes, boxes[1:]):
            self.assertEqual(after["left"], before["left"])
            self.assertGreaterEqual(after["top"], before["bottom"])
        for box in boxes:
            self.assertLessEqual(box["caption"], box["cells"])
        # No label, caption or button has more text than it shows, and the
        # listing of the source fits the screen's width.
        cut = self.browser.execute_script("""
            const boxes = 'label, button, select, figcaption, h1, h2, h3, #drawing p, #source-listing';
            return [...document.querySelectorAll(boxes)]
              .filter((element) => element.offsetParent !== null && element.scrollWidth > element.clientWidth + 1)
              .map((element) => element.id || element.textContent);
        """)
        self.assertEqual(cut, [])

    def type_into(self, element_id, text):
        field = self.browser.find_element(By.ID, element_id)
        field.clear()
        field.send_keys(text)

    def hand_call(self, operation, value):
        if value is not None:
            self.type_into("hand-value", value)
        [button] = [button for button in self.browser.find_elements(By.CSS_SELECTOR, "#operations button")
                    if button.text == operation]
        button.click()

    def answer(self):
        """The answer's words, without the call it opens."""
        answer = self.named("status", "Answer")
        text = answer.text
        for inside in answer.find_elements(By.CSS_SELECTOR, "details"):
            text = text.removesuffix("\n" + inside.text)
        return text

    def test_the_class_by_hand(self):
        for name, capacity, calls, answer, cells in BY_HAND:
            with self.subTest(name):
                self.type_into("hand-capacity", capacity)
                self.named("button", "Make the stack").click()
                for operation, value in calls:
                    self.hand_call(operation, value)
                self.assertEqual(self.answer(), answer)
                figures = self.browser.find_elements(By.CSS_SELECTOR, "#hand-drawing figure")
                operations = self.browser.find_elements(By.CSS_SELECTOR, "#operations button")
                self.assertEqual([self.is_off(button) for button in operations], [cells is None] * 8)
                if cells is None:
                    self.assertEqual(figures, [])
                    continue
                drawn = [cell.get_attribute("data-value")
                         for cell in figures[0].find_elements(By.CSS_SELECTOR, "li.used")]
                self.assertEqual(drawn, cells)
                self.assertIn(f"getSize() = {len(cells)} of {capacity} ·",
                              figures[0].find_element(By.CSS_SELECTOR, ".says").text)
                # Every call is listed, but a value refused, which made none.
                listed = [code.text for code in self.browser.find_elements(By.CSS_SELECTOR, "#calls > li > code")]
                made = [f"{operation}({value or ''})" for operation, value in calls]
                if any(refusal in answer for refusal in ["is out of range", "is not an integer"]):
                    made.pop()
                self.assertEqual(listed, [f"StackArray({capacity})"] + made)
                for entry in self.browser.find_elements(By.CSS_SELECTOR, "#calls li"):
                    call = entry.find_element(By.CSS_SELECTOR, "code").text
                    self.assertEqual(entry.text.count(call), 1, f"the call is not listed once: {entry.text}")
        # With no stack, the operations say so and call nothing.
        self.type_into("hand-capacity", "-1")
        self.named("button", "Make the stack").click()
        self.hand_call("top", None)
        self.assertEqual(self.answer(), "Make the stack first.")
        Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
        self.browser.find_element(By.ID, "by-hand").screenshot(str(Path(SCREENSHOTS) / "by_hand.png"))

    def test_the_class_by_hand_takes_the_fields_text_and_asks_again_for_a_module_it_could_not_have(self):
        # Each field takes any text, for the program's reader to read, and
        # asks a phone for its numeric keyboard.
        for field_id in ["hand-capacity", "hand-value"]:
            field = self.browser.find_element(By.ID, field_id)
            self.assertEqual((field.get_attribute("type"), field.get_attribute("inputmode")), ("text", "numeric"))
        # A module that could not be had is asked for again at the next call.
        self.browser.execute_cdp_cmd("Network.enable", {})
        self.browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": ["*stack-array.wasm"]})
        try:
            self.load()
            self.type_into("hand-capacity", "3")
            self.named("button", "Make the stack").click()
            self.wait_until(lambda browser: "could not make" in self.answer())
        finally:
            self.browser.execute_cdp_cmd("Network.setBlockedURLs", {"urls": []})
        for entry in self.browser.get_log("browser"):
            self.assertIn("stack-array.wasm", entry["message"])
        self.named("button", "Make the stack").click()
        self.wait_until(lambda browser: self.answer() == "StackArray(3) made an empty stack of capacity 3.")
        self.load()

    def source_listing(self):
        """The listing beside the steps: each line's number, its text, and whether it is marked as run."""
        return self.browser.execute_script("""
            return [...document.querySelectorAll('#source-listing .line')].map(
              (line) => [Number(line.dataset.line), line.lastChild.textContent.slice(1), line.tagName === 'MARK']);
        """)

    def test_the_source_beside_each_step_marks_what_it_ran(self):
        for case, text, item, expected in [("capacity", "2 1 2 3 4 5 6 7 8 9 10", "capacity: 2", []),
                                           ("plain_step", "2 1 2 3 4 5 6 7 8 9 10", "value 1: 1", PLAIN_STEP_LINES),
                                           ("full_stack", "2 1 2 3 4 5 6 7 8 9 10", "value 3: 3", FULL_STACK_LINES),
                                           ("value_dropped_by_capacity_0", "0 1 2 3 4 5 6 7 8 9 10", "value 1: 1",
                                            FULL_STACK_LINES)]:
            with self.subTest(case):
                self.run_page(text)
                self.named("button", item).click()
                self.wait_until(lambda browser: self.source_listing())
                self.assertEqual([line for _, line, marked in self.source_listing() if marked], expected)
                calls = [re.search(r"stack\.(\w+)\(", line).group(1) + "()" for line in expected]
                self.assertEqual(self.browser.find_element(By.ID, "source-note").text,
                                 f"Marked, the lines of the calls this step made: {', '.join(calls)}. {INSIDE}" if calls
                                 else
                                 "No line of it ran at this step: the program calls it only for a value it has read.")
        # The listing is the file's function as it is now, line for line.
        file_lines = FEED_VALUE_SOURCE.read_text().split("\n")
        listing = self.source_listing()
        numbers = [number for number, _, _ in listing]
        self.assertEqual(numbers, list(range(numbers[0], numbers[0] + len(numbers))))
        self.assertEqual([line for _, line, _ in listing], file_lines[numbers[0] - 1:numbers[-1]])
        self.assertIn("template <class Stack> bool feedValue(Stack& stack, std::int32_t value) {",
                      file_lines[numbers[0] - 1:])
        self.assertEqual(listing[-1][1], "}")
        Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
        self.browser.find_element(By.ID, "steps").screenshot(str(Path(SCREENSHOTS) / "source_at_a_full_stack.png"))

    def calls_made(self):
        """The calls the step lists, in order, each as its summary says it."""
        return [summary.text for summary in self.browser.find_elements(By.CSS_SELECTOR, "#calls-made summary")]

    def open_inside(self, inside):
        """Opens a call, and gives what it shows: the code's lines, numbered, and the table of what it did."""
        if not inside.get_attribute("open"):
            inside.find_element(By.CSS_SELECTOR, "summary").click()
        self.wait_until(lambda browser: inside.find_elements(By.CSS_SELECTOR, ".member-code .line"))
        code = self.browser.execute_script("""
            return [...arguments[0].querySelectorAll('.member-code .line')].map(
              (line) => [Number(line.dataset.line), line.lastChild.textContent.slice(1)]);
        """, inside)
        rows = [[cell.text + ("*" if cell.find_elements(By.CSS_SELECTOR, "mark") else "")
                 for cell in row.find_elements(By.CSS_SELECTOR, "th, td")]
                for row in inside.find_elements(By.CSS_SELECTOR, ".call-states tr")]
        self.assertEqual(rows[0], ["", "before", "after"], "the table's head is not over its columns")
        states = rows[1:]
        said = [part.text for part in inside.find_elements(By.CSS_SELECTOR, ".what-it-did p, .what-it-did pre")]
        return code, states, said

    def expect_the_members_code(self, name, code):
        """The code is the header's member function of the name, line for line, and no other."""
        header = CLASS_HEADER.read_text().split("\n")
        numbers = [number for number, _ in code]
        self.assertEqual(numbers, list(range(numbers[0], numbers[0] + len(numbers))), name)
        self.assertEqual([text for _, text in code], header[numbers[0] - 1:numbers[-1]], name)
        declared = [re.search(r"^\s*(?:\[\[nodiscard\]\] )?[\w:]+ (\w+)\(", text) for _, text in code]
        self.assertEqual([found.group(1) for found in declared if found], [name])
        self.assertTrue(code[-1][1].rstrip().endswith("}"), name)

    def test_each_call_of_a_step_opens_the_class_code_beside_what_it_did(self):
        # Each row: the input, the step, then each call as listed, and the
        # states before and after it (a * marks a change), and what it says.
        cases = [
            ("a_plain_push", "2 1 2 3 4 5 6 7 8 9 10", "value 1: 1", [
                ("isFull", "isFull() gave false", [["getSize()", "0", "0"], ["top()", EMPTY_TOP, EMPTY_TOP],
                                                   ["isFull()", "false", "false"], ["isEmpty()", "true", "true"]],
                 ["It gave false."]),
                ("push", "push(1) stored 1 in cell [0]", [["getSize()", "0", "1*"], ["top()", EMPTY_TOP, "1*"],
                                                          ["isFull()", "false", "false"],
                                                          ["isEmpty()", "true", "false*"]],
                 ["Cell [0] written: 1."])]),
            ("a_full_stack", "2 1 2 3 4 5 6 7 8 9 10", "value 3: 3", [
                ("isFull", "isFull() gave true", [["getSize()", "2", "2"], ["top()", "2", "2"],
                                                  ["isFull()", "true", "true"], ["isEmpty()", "false", "false"]],
                 ["It gave true."]),
                ("print", "print() wrote 2 lines", [["getSize()", "2", "2"], ["top()", "2", "2"],
                                                    ["isFull()", "true", "true"], ["isEmpty()", "false", "false"]],
                 ["It wrote these lines to standard output:", "Stack [ 0 ]= 1\nStack [ 1 ]= 2"]),
                ("clear", "clear(): getSize() went from 2 to 0", [["getSize()", "2", "0*"], ["top()", "2", f"{EMPTY_TOP}*"],
                                                                  ["isFull()", "true", "false*"],
                                                                  ["isEmpty()", "false", "true*"]], []),
                ("push", "push(3) stored 3 in cell [0]", [["getSize()", "0", "1*"], ["top()", EMPTY_TOP, "3*"],
                                                          ["isFull()", "false", "false"],
                                                          ["isEmpty()", "true", "false*"]],
                 ["Cell [0] written: 3."])]),
            ("capacity_0_stores_nothing", "0 1 2 3 4 5 6 7 8 9 10", "value 1: 1", [
                ("isFull", "isFull() gave true", None, ["It gave true."]),
                ("print", "print() wrote 1 line", None,
                 ["It wrote this line to standard output:", "The Stack is empty"]),
                ("clear", "clear(): getSize() went from 0 to 0", None, []),
                ("push", "push(1) stored nothing: isFull() was true before the push",
                 [["getSize()", "0", "0"], ["top()", EMPTY_TOP, EMPTY_TOP], ["isFull()", "true", "true"],
                  ["isEmpty()", "true", "true"]],
                 ["No cell written: isFull() was true before the push, and 1 is dropped."])]),
        ]
        for case, text, item, calls in cases:
            with self.subTest(case):
                self.run_page(text)
                self.named("button", item).click()
                self.wait_until(lambda browser: browser.find_elements(By.CSS_SELECTOR, "#calls-made .member-code .line"))
                self.assertEqual(self.calls_made(), [summary for _, summary, _, _ in calls])
                for inside, (name, _, states, said) in zip(
                        self.browser.find_elements(By.CSS_SELECTOR, "#calls-made details"), calls):
                    code, states_shown, said_shown = self.open_inside(inside)
                    self.expect_the_members_code(name, code)
                    if states is not None:
                        self.assertEqual(states_shown, states, name)
                    self.assertEqual(said_shown, said, name)
                Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
                # A push, and a print, each opened alone.
                for shot in ["push", "print"]:
                    for inside in self.browser.find_elements(By.CSS_SELECTOR, "#calls-made details"):
                        self.browser.execute_script("arguments[0].open = arguments[1]", inside,
                                                    inside.get_attribute("data-call") == shot)
                    for inside in self.browser.find_elements(By.CSS_SELECTOR, f"#calls-made [data-call='{shot}']"):
                        self.browser.execute_script("arguments[0].scrollIntoView()", inside)
                        inside.screenshot(str(Path(SCREENSHOTS) / f"inside_{case}_{shot}.png"))
                for inside in self.browser.find_elements(By.CSS_SELECTOR, "#calls-made details"):
                    self.browser.execute_script("arguments[0].open = true", inside)
                # A call opened stays open at the next step that makes it.
                self.named("button", "Next value").send_keys(Keys.ENTER)
                self.assertTrue(all(inside.get_attribute("open") for inside in
                                    self.browser.find_elements(By.CSS_SELECTOR, "#calls-made details")))
                for inside in self.browser.find_elements(By.CSS_SELECTOR, "#calls-made details"):
                    inside.find_element(By.CSS_SELECTOR, "summary").click()
        # The capacity's step made no call.
        self.named("button", "capacity: 0").click()
        self.assertEqual(self.calls_made(), [])

    def test_each_call_by_hand_opens_the_class_code_beside_what_it_did(self):
        self.type_into("hand-capacity", "2")
        self.named("button", "Make the stack").click()
        for operation, value, said in [("push", "5", ["Cell [0] written: 5."]), ("top", None, ["It gave 5."]),
                                       ("isFull", None, ["It gave false."]), ("isEmpty", None, ["It gave false."]),
                                       ("getSize", None, ["It gave 1."]),
                                       ("print", None, ["It wrote this line to standard output:", "Stack [ 0 ]= 5"]),
                                       ("pop", None, []), ("clear", None, [])]:
            with self.subTest(operation):
                self.hand_call(operation, value)
                [inside] = self.named("status", "Answer").find_elements(By.CSS_SELECTOR, "details")
                self.assertEqual(inside.text, "Inside the call")
                code, _, said_shown = self.open_inside(inside)
                self.expect_the_members_code(operation, code)
                self.assertEqual(said_shown, said)
                if operation == "push":
                    Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
                    self.browser.find_element(By.ID, "answer").screenshot(
                        str(Path(SCREENSHOTS) / "by_hand_push_opened_inside.png"))

    def animations(self):
        """The animation each part of the step has now, by the style the page gives it."""
        return self.browser.execute_script("""
            const named = (selector) => [...document.querySelectorAll(selector)]
              .map((element) => getComputedStyle(element).animationName).filter((name) => name !== 'none');
            return { written: named('#drawing .written'), emptied: named('#drawing .emptied .cells'),
                     lines: named('#so-far .written-now') };
        """)

    def test_a_change_is_shown_as_it_happens_but_not_to_who_asks_for_less_motion(self):
        still = {"written": [], "emptied": [], "lines": []}
        self.run_page("2 1 2 3 4 5 6 7 8 9 10")
        # Clicked, to a plain push, and then to a full stack, by an item.
        self.named("button", "Next value").click()
        self.assertEqual(self.animations(), {"written": ["value-enters"], "emptied": [], "lines": []})
        self.named("button", "value 3: 3").click()
        self.assertEqual(self.animations(),
                         {"written": ["value-enters"], "emptied": ["emptied"], "lines": ["lines-written"]})
        # A key steps at once: an arrow, and Enter on a button.
        self.named("button", "value 1: 1").send_keys(Keys.ENTER)
        self.assertEqual(self.animations(), still)
        self.press(Keys.ARROW_RIGHT)
        self.press(Keys.ARROW_RIGHT)
        self.assertIn("Value 3", self.step_text())
        self.assertEqual(self.animations(), still)
        self.named("button", "Next value").send_keys(Keys.ENTER)
        self.assertIn("Value 4", self.step_text())
        self.assertEqual(self.animations(), still)
        # Asked for less motion, a click shows the states alone.
        self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                     {"features": [{"name": "prefers-reduced-motion", "value": "reduce"}]})
        self.named("button", "Previous value").click()
        self.assertIn("Value 3", self.step_text())
        self.assertEqual(self.animations(), still)
        self.assertEqual([figure["cells"] for figure in self.drawing()], [["1", "2"], [], ["3"]])

    def expect_the_comparison(self, said, lines, opens):
        comparison = self.browser.find_element(By.ID, "comparison")
        self.assertEqual(comparison.aria_role, "status")
        self.wait_until(lambda browser: comparison.find_elements(By.CSS_SELECTOR, "p"))
        self.assertEqual(comparison.find_element(By.CSS_SELECTOR, "p").text, said)
        self.assertEqual([shown.text for shown in comparison.find_elements(By.CSS_SELECTOR, "dd")], lines)
        buttons = comparison.find_elements(By.CSS_SELECTOR, "button")
        self.assertEqual(len(buttons), 1 if opens else 0)
        if opens:
            self.named("button", "value 1: 1").send_keys(Keys.ENTER)
            buttons[0].click()
            current = self.browser.find_element(By.CSS_SELECTOR, "#items [aria-current='step']")
            self.assertEqual(current.text.split(":")[0], opens)

    def test_your_output_is_checked_line_by_line_and_byte_by_byte(self):
        run = native_run(b"3 1 2 3 4 5 6 7 8 9 10")[0]
        lines = run.splitlines(keepends=True)
        differing = "Not the same: line {} differs: {}."
        # Each row: what is checked, then what the page says, the run's line
        # and the learner's as shown, and the step the difference opens.
        cases = [
            ("the_same", "box", run, "The same: your output is the run's standard output, byte for byte.", [], None),
            ("a_trailing_space_on_line_4", "box", "".join(lines[:3]) + "Stack [ 0 ]= 4 \n" + "".join(lines[4:]),
             differing.format(4, "it has 1 trailing space more than the run's"),
             ['"Stack [ 0 ]= 4\\n"', '"Stack [ 0 ]= 4 \\n"'], "value 7"),
            ("no_newline_at_the_end", "box", run[:-1], differing.format(9, "it has no newline at its end, where the "
                                                                           "run's has one"),
             ['"Stack [ 2 ]= 9\\n"', '"Stack [ 2 ]= 9"'], "value 10"),
            ("cr_line_ends", "file", run.replace("\n", "\r\n"),
             differing.format(1, "it ends in CR LF, a Windows line end, where the run's ends in LF alone"),
             ['"Stack [ 0 ]= 1\\n"', '"Stack [ 0 ]= 1\\r\\n"'], "value 4"),
            ("a_value_wrong", "box", run.replace("= 5", "= 6"),
             differing.format(5, 'it differs from byte 14 on: the run\'s has "5" there, yours "6"'),
             ['"Stack [ 1 ]= 5\\n"', '"Stack [ 1 ]= 6\\n"'], "value 7"),
            ("a_line_missing", "box", "".join(lines[:8]), "Not the same: your output ends before line 9.",
             ['"Stack [ 2 ]= 9\\n"', "none"], "value 10"),
            ("a_line_more", "file", run + "Stack [ 0 ]= 10\n",
             "Not the same: your output goes on after the run's last line, with line 10.",
             ["none", '"Stack [ 0 ]= 10\\n"'], None),
        ]
        for case, given, yours, said, shown_lines, opens in cases:
            with self.subTest(case):
                self.run_page("3 1 2 3 4 5 6 7 8 9 10")
                if given == "box":
                    self.browser.execute_script(
                        "arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
                        self.named("textbox", "Your program's output"), yours)
                else:
                    self.browser.find_element(By.ID, "yours-file").send_keys(
                        str(self.file_holding(f"{case}.txt", yours.encode())))
                self.expect_the_comparison(said, shown_lines, opens)
                if case == "a_trailing_space_on_line_4":
                    Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
                    self.browser.find_element(By.ID, "check").screenshot(
                        str(Path(SCREENSHOTS) / "your_output_differs_at_line_4.png"))
                # What is checked goes with the box: a new run checks it again.
                self.browser.execute_script(
                    "arguments[0].value = ''; arguments[0].dispatchEvent(new Event('input'))",
                    self.named("textbox", "Your program's output"))
                self.assertEqual(self.browser.find_element(By.ID, "comparison").text, "")

    def test_the_link_carries_your_output_where_it_fits(self):
        run = native_run(b"3 1 2 3 4 5 6 7 8 9 10")[0]
        yours = run.replace("= 5", "= 6")
        box = self.named("textbox", "Your program's output")
        self.browser.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
                                    box, yours)
        self.run_page("3 1 2 3 4 5 6 7 8 9 10")
        link = self.browser.current_url
        self.assertEqual(urllib.parse.urlsplit(link).fragment,
                         "input=3%201%202%203%204%205%206%207%208%209%2010&output=" + urllib.parse.quote(yours, safe="-._~"))
        self.browser.get("about:blank")
        self.browser.get(link)
        self.wait_until(lambda browser: self.runs() == "1")
        self.assertEqual(self.named("textbox", "Your program's output").get_attribute("value"), yours)
        self.expect_the_comparison('Not the same: line 5 differs: it differs from byte 14 on: the run\'s has "5" '
                                   'there, yours "6".', ['"Stack [ 1 ]= 5\\n"', '"Stack [ 1 ]= 6\\n"'], "value 7")
        # With the input, an output of more than the link's 4 KiB is left out.
        long_output = "x" * (4096 - 22 + 1)
        self.browser.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
                                    self.named("textbox", "Your program's output"), long_output)
        self.wait_until(lambda browser: "&output=" not in browser.current_url)
        self.assertEqual(self.browser.find_element(By.ID, "link-note").text,
                         "Your output, 4,075 bytes, is left out of the link: with it, the link would carry more than "
                         "4,096 bytes.")
        self.load()

    def axe_violations(self):
        """What axe-core finds in the state the page shows, once any change shown as it happens has ended."""
        self.browser.execute_script(Path(AXE).read_text() + "\n;window.axeResults = null;"
                                    "Promise.all(document.getAnimations().map((moving) => moving.finished))"
                                    "  .then(() => axe.run(document)).then((results) => { window.axeResults = results; });")
        self.wait_until(lambda browser: browser.execute_script("return window.axeResults !== null"))
        return [f"{violation['id']}: {[node['target'] for node in violation['nodes']]}"
                for violation in self.browser.execute_script("return window.axeResults.violations")]

    def test_every_state_is_accessible_in_both_colour_schemes(self):
        states = [("loaded", lambda: self.load()),
                  ("after_a_run", lambda: self.run_page("2 1 2 3 4 5 6 7 8 9 10")),
                  ("after_a_failed_run", lambda: self.run_page("2 1 x")),
                  ("at_a_step_that_meets_a_full_stack",
                   lambda: (self.run_page("2 1 2 3 4 5 6 7 8 9 10"),
                            self.named("button", "value 3: 3").send_keys(Keys.ENTER))),
                  ("at_a_value_dropped_by_a_stack_of_capacity_0",
                   lambda: (self.run_page("0 1 2 3 4 5 6 7 8 9 10"),
                            self.named("button", "value 1: 1").send_keys(Keys.ENTER))),
                  ("on_a_phone_after_a_run",
                   lambda: (self.view_as(390, 844), self.run_page("3 1 2 3 4 5 6 7 8 9 10"))),
                  ("the_class_by_hand_after_calls",
                   lambda: (self.type_into("hand-capacity", "2"), self.named("button", "Make the stack").click(),
                            self.hand_call("push", "5"), self.hand_call("print", None))),
                  ("with_the_calls_of_a_full_stack_opened",
                   lambda: (self.run_page("2 1 2 3 4 5 6 7 8 9 10"),
                            self.named("button", "value 3: 3").send_keys(Keys.ENTER),
                            self.browser.execute_script(
                                "document.querySelectorAll('#calls-made details').forEach((call) => { call.open = true; })"))),
                  ("with_your_output_differing",
                   lambda: (self.run_page("2 1 2 3 4 5 6 7 8 9 10"), self.browser.execute_script(
                       "arguments[0].value = 'Stack [ 0 ]= 1 '; arguments[0].dispatchEvent(new Event('input'))",
                       self.named("textbox", "Your program's output")))),
                  ("after_a_failed_drawing", self.fail_the_drawing),
                  ("after_a_failed_instantiation", self.fail_the_instantiation)]
        for scheme in ["light", "dark"]:
            self.browser.execute_cdp_cmd("Emulation.setEmulatedMedia",
                                         {"features": [{"name": "prefers-color-scheme", "value": scheme}]})
            for name, reach in states:
                with self.subTest(f"{name}_{scheme}"):
                    self.browser.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
                    reach()
                    self.assertEqual(self.axe_violations(), [])
                    Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
                    self.browser.save_screenshot(str(Path(SCREENSHOTS) / f"{name}_{scheme}.png"))

    def test_the_content_security_policy_is_in_force(self):
        policy = self.browser.execute_script(
            "return document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]').content")
        self.assertIn("script-src 'self' 'wasm-unsafe-eval'", policy)
        self.assertIn("default-src 'none'", policy)
        refused = self.browser.execute_script("""
            window.refused = [];
            document.addEventListener('securitypolicyviolation',
                                      (event) => window.refused.push(event.violatedDirective));
            const inline = document.createElement('script');
            inline.textContent = "document.body.dataset.inlineRan = 'yes'";
            document.body.append(inline);
            return new Promise((done) => setTimeout(() => done(window.refused), 100));
        """)
        self.assertEqual(refused, ["script-src-elem"])
        self.assertIsNone(self.browser.execute_script("return document.body.dataset.inlineRan ?? null"))
        # No base address can be set, which would send the page's relative
        # requests elsewhere: default-src does not cover it.
        self.assertIn("base-uri 'none'", policy)
        self.assertEqual(self.browser.execute_script("""
            const base = document.createElement('base');
            base.href = 'http://127.0.0.2/elsewhere/';
            document.head.prepend(base);
            const address = document.baseURI;
            base.remove();
            return address;
        """), f"http://{self.host}/")
        for entry in self.browser.get_log("browser"):  # the refusal itself, reported as it should be
            self.assertIn("Content Security Policy", entry["message"])
        self.run_page("1 1 2 3 4 5 6 7 8 9 10")
        self.assertEqual(self.shown("Exit status"), "0")


class FromTheDisk(unittest.TestCase):
    """The page opened as a file: where the browser lets a page read files beside it, it runs as served; where
    it does not, it says at once how to serve it."""

    def open_from_the_disk(self, *flags):
        browser = start_browser(*flags)
        self.addCleanup(browser.quit)
        browser.get(Path(SITE, "index.html").resolve().as_uri())
        return browser

    def test_where_files_may_be_read_it_runs(self):
        browser = self.open_from_the_disk("--allow-file-access-from-files")
        WebDriverWait(browser, STATE_TIMEOUT).until(lambda browser: browser.find_element(By.ID, "run").is_enabled())
        browser.find_element(By.ID, "run").click()
        WebDriverWait(browser, STATE_TIMEOUT).until(
            lambda browser: browser.execute_script("return document.body.dataset.runs") == "1")
        self.assertEqual(browser.find_element(By.ID, "status").text, "0")
        self.assertEqual(browser.find_element(By.ID, "stdout").get_attribute("textContent"),
                         native_run(b"3 1 2 3 4 5 6 7 8 9 10")[0])

    def test_where_they_may_not_it_says_how_to_serve_it(self):
        browser = self.open_from_the_disk()
        notice = browser.find_element(By.ID, "served-only")
        WebDriverWait(browser, STATE_TIMEOUT).until(lambda browser: notice.is_displayed())
        self.assertIn("python3 -m http.server", notice.text)
        self.assertEqual(notice.aria_role, "alert")
        self.assertFalse(browser.find_element(By.ID, "run").is_enabled())
        for entry in browser.get_log("browser"):  # the browser's refusal to read the module, and no more
            self.assertIn("stack-array.wasm", entry["message"])
            self.assertNotIn("Uncaught", entry["message"])


class WorkerPolicy(unittest.TestCase):
    """The page's Content-Security-Policy holds in the worker that runs the program: a copy of the site whose
    worker script starts by trying eval, and says what became of it, where the page's own code runs it."""

    PROBE = """postMessage({ kind: 'probe', eval: (() => {
  try { (0, eval)('0'); return 'ran'; } catch (error) { return `refused: ${error.name}`; }
})() });
"""

    def test_eval_is_refused_in_the_worker(self):
        site = tempfile.TemporaryDirectory()
        self.addCleanup(site.cleanup)
        shutil.copytree(SITE, site.name, dirs_exist_ok=True)
        worker = Path(site.name, "run_worker.js")
        worker.write_text(self.PROBE + worker.read_text())
        server, host = start_server(site.name)
        self.addCleanup(server.wait)
        self.addCleanup(server.kill)
        browser = start_browser()
        self.addCleanup(browser.quit)
        browser.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.probed = [];
            const PageWorker = window.Worker;
            window.Worker = class extends PageWorker {
              constructor(...made) {
                super(...made);
                this.addEventListener('message', ({ data }) => data.kind === 'probe' && window.probed.push(data.eval));
              }
            };
        """})
        browser.get(f"http://{host}/")
        WebDriverWait(browser, STATE_TIMEOUT).until(lambda browser: browser.find_element(By.ID, "run").is_enabled())
        browser.find_element(By.ID, "run").click()
        WebDriverWait(browser, STATE_TIMEOUT).until(
            lambda browser: browser.execute_script("return window.probed.length") > 0)
        self.assertEqual(browser.execute_script("return window.probed"), ["refused: EvalError"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
