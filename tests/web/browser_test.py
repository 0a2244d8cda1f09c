"""The web page in headless Chromium: what it shows of a run against what the
native program writes, its drawing of the stack step by step, its accessible
names, and that it keeps to itself: nothing on the browser's console, no
request to any host but the local server.

browser_test.py SITE HARNESS PROGRAM CHROMIUM CHROMEDRIVER SCREENSHOTS
  SITE         the folder that is served: the page beside the program's module
  HARNESS      the native end-to-end harness, which prints the golden rows
  PROGRAM      the native program, run on the same inputs
  CHROMIUM, CHROMEDRIVER  the browser and its driver
  SCREENSHOTS  where a screenshot of each drawing case goes
"""

import json
import os
import re
import subprocess
import sys
import unittest
import urllib.parse
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

SITE, HARNESS, PROGRAM, CHROMIUM, CHROMEDRIVER, SCREENSHOTS = sys.argv[1:7]
del sys.argv[1:7]

# A run, start-up of a fresh module instance included, takes well under this.
STATE_TIMEOUT = 60

# Golden rows that a text box cannot carry, or whose result the browser
# cannot share with the native program, with why.
LEFT_OUT = {
    "any_whitespace_separates_items": "a text box turns its CR into LF",
    "capacity_2000000000_succeeds_and_writes_nothing":
        "a WebAssembly memory holds 2 GiB at most; the drawing cases show its failure",
}


def is_text(data):
    return b"\r" not in data and b"\0" not in data and all(byte < 0x80 for byte in data)


def plain_rows():
    listing = subprocess.run([HARNESS, "--print-plain-rows"], check=True, capture_output=True, text=True)
    rows = [json.loads(line) for line in listing.stdout.splitlines()]
    return [(row["name"], row["input"].encode("latin-1")) for row in rows]


def native_run(data):
    ran = subprocess.run([PROGRAM], input=data, capture_output=True, check=False)
    return ran.stdout.decode(), ran.stderr.decode(), str(ran.returncode)


def start_server():
    """Serves SITE on a port the system picks; gives the process and its address."""
    server = subprocess.Popen(
        ["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", SITE],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    first_line = server.stdout.readline()
    match = re.search(r" port (\d+) ", first_line)
    if not match:
        server.kill()
        raise RuntimeError(f"the server did not say its port: {first_line!r}")
    return server, f"127.0.0.1:{match.group(1)}"


def start_browser():
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for flag in ["--headless", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--disable-default-apps", "--disable-domain-reliability",
                 "--disable-client-side-phishing-detection", "--no-pings",
                 "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1", "--window-size=800,2400"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
    return webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)


class Page(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.host = start_server()
        try:
            cls.browser = start_browser()
        except Exception:
            cls.server.kill()
            raise
        cls.browser.get(f"http://{cls.host}/")
        cls.wait_until(lambda browser: browser.find_element(By.ID, "run").is_enabled())

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.server.kill()
        cls.server.wait()

    @classmethod
    def wait_until(cls, state):
        WebDriverWait(cls.browser, STATE_TIMEOUT).until(state)

    def tearDown(self):
        self.expect_a_quiet_console()
        self.expect_only_local_requests()

    def expect_a_quiet_console(self):
        for entry in self.browser.get_log("browser"):
            self.assertNotEqual(entry["level"], "SEVERE", entry["message"])
            self.assertNotIn("stack-array:", entry["message"], "a diagnostic reached the console")

    def expect_only_local_requests(self):
        for entry in self.browser.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] != "Network.requestWillBeSent":
                continue
            url = urllib.parse.urlsplit(message["params"]["request"]["url"])
            if url.scheme != "data":
                self.assertEqual((url.scheme, url.netloc), ("http", self.host), url.geturl())

    def named(self, role, name):
        """The one element of the role whose accessible name is name."""
        found = [element for element in self.browser.find_elements(By.CSS_SELECTOR, "textarea, button, [role]")
                 if element.aria_role == role and element.accessible_name == name]
        self.assertEqual(len(found), 1, f"{role} named {name!r}")
        return found[0]

    def press_enter_and_await_the_run(self, button):
        """Presses Enter on the button, and waits until the page has shown the run it starts."""
        runs = self.browser.execute_script("return document.body.dataset.runs || '0'")
        button.send_keys(Keys.ENTER)
        self.wait_until(lambda browser: browser.execute_script("return document.body.dataset.runs") != runs)

    def run_page(self, text):
        """Runs the page on text, put into the box, and waits for its results."""
        box = self.named("textbox", "Input")
        box.clear()
        self.browser.execute_script("arguments[0].value = arguments[1]", box, text)
        self.press_enter_and_await_the_run(self.named("button", "Run"))

    def shown(self, name):
        return self.named("region", name).get_attribute("textContent")

    def test_every_result_is_what_the_native_program_writes(self):
        rows = plain_rows()
        self.assertTrue(set(LEFT_OUT) <= {name for name, _ in rows}, "a row left out by name is gone")
        for name, data in rows:
            with self.subTest(name):
                if name in LEFT_OUT:
                    continue
                self.assertTrue(is_text(data), f"{name} holds bytes a text box cannot, and must be left out")
                self.run_page(data.decode())
                shown = (self.shown("Standard output"), self.shown("Standard error"), self.shown("Exit status"))
                self.assertEqual(shown, native_run(data))

    def drawing(self):
        """What the drawing shows now: each stack drawn, as its cells and what it says."""
        stacks = []
        for figure in self.browser.find_elements(By.CSS_SELECTOR, "#drawing figure"):
            cells = [cell.get_attribute("data-value")
                     for cell in figure.find_elements(By.CSS_SELECTOR, "li.used")]
            tops = [cell.get_attribute("data-value") for cell in figure.find_elements(By.CSS_SELECTOR, "li.top")]
            free = [cell.text for cell in figure.find_elements(By.CSS_SELECTOR, "li.free, li.free-count")]
            stacks.append({"cells": cells, "top": tops, "full": figure.get_attribute("data-full") == "true",
                           "free": free})
        return stacks

    def step_through(self, case, text, expected_steps):
        self.run_page(text)
        next_button = self.named("button", "Next value")
        for index, (step_text, stacks, so_far) in enumerate(expected_steps):
            if index > 0:
                self.assertTrue(next_button.is_enabled(), f"step {index}")
                next_button.send_keys(Keys.ENTER)
            self.assertIn(step_text, self.browser.find_element(By.ID, "step").text, f"step {index}")
            self.assertEqual(self.drawing(), stacks, f"step {index}")
            self.assertEqual(self.shown("Lines written so far"), so_far, f"step {index}")
        self.assertFalse(next_button.is_enabled(), "stepping goes past the last step")
        Path(SCREENSHOTS).mkdir(parents=True, exist_ok=True)
        self.browser.find_element(By.ID, "steps").screenshot(str(Path(SCREENSHOTS) / f"{case}.png"))

    def test_the_drawing_steps_through_every_value(self):
        def stack(cells, capacity, full=None):
            free = [f"[{index}] free" for index in range(len(cells), capacity)]
            return {"cells": [str(cell) for cell in cells], "top": [str(cells[-1])] if cells else [],
                    "full": len(cells) == capacity if full is None else full, "free": free}

        def dump(cells):
            return "".join(f"Stack [ {index} ]= {value}\n" for index, value in enumerate(cells))

        # Capacity 3: the example, where values 4, 7 and 10 meet a full stack.
        steps = [("Capacity 3: the stack is made, empty.", [stack([], 3)], "")]
        cells, so_far = [], ""
        for value in range(1, 11):
            before = list(cells)
            if len(cells) == 3:
                so_far += dump(cells)
                cells = []
            cells.append(value)
            said = "meets a full stack" if len(before) == 3 else "is pushed"
            steps.append((f"Value {value}: {value} {said}", [stack(before, 3), stack(cells, 3)], so_far))
        with self.subTest("capacity_3"):
            self.step_through("capacity_3", "3 1 2 3 4 5 6 7 8 9 10", steps)

        # Capacity 0: the stack is empty and full at once, and every value meets it full.
        empty_and_full = stack([], 0)
        steps = [("empty and full at once", [empty_and_full], "")]
        steps += [(f"Value {value}: {value} meets a full stack", [empty_and_full, empty_and_full],
                   "The Stack is empty\n" * value) for value in range(1, 11)]
        with self.subTest("capacity_0"):
            self.step_through("capacity_0", "0 1 2 3 4 5 6 7 8 9 10", steps)

        # An error: stepping stops at the item named, with the stack as it was before it.
        steps = [("Capacity 2", [stack([], 2)], ""),
                 ("Value 1: 1 is pushed", [stack([], 2), stack([1], 2)], ""),
                 ("Value 2: 2 is pushed", [stack([1], 2), stack([1, 2], 2)], ""),
                 ("Stopped at value 3: stack-array: value 3: not an integer", [stack([1, 2], 2)], "")]
        with self.subTest("not_an_integer"):
            self.step_through("not_an_integer", "2 1 2 x 4", steps)

        # A large capacity: the used cells are drawn, and the free ones counted.
        def large(cells):
            return {"cells": [str(cell) for cell in cells], "top": [str(cells[-1])] if cells else [],
                    "full": False, "free": [f"{300000000 - len(cells)} free cells"]}
        steps = [("Capacity 300000000", [large([])], "")]
        steps += [(f"Value {value}: {value} is pushed", [large(range(1, value)), large(range(1, value + 1))], "")
                  for value in range(1, 11)]
        with self.subTest("capacity_300000000"):
            self.step_through("capacity_300000000", "300000000 1 2 3 4 5 6 7 8 9 10", steps)

        # More than the memory can hold: the program's own diagnostic, and no stack.
        steps = [("Stopped at the capacity: stack-array: capacity 536870911: cannot allocate memory", [], "")]
        with self.subTest("capacity_536870911"):
            self.step_through("capacity_536870911", "536870911 1 2 3 4 5 6 7 8 9 10", steps)
            self.assertEqual(self.shown("Exit status"), "1")

    def test_it_fits_a_phones_width(self):
        size = self.browser.get_window_size()
        self.browser.set_window_size(360, 800)
        try:
            for text in ["300000000 -2147483648 2 3 4 5 6 7 8 9 10", "0 1 2 3 4 5 6 7 8 9 10"]:
                with self.subTest(text):
                    self.run_page(text)
                    self.named("button", "Next value").send_keys(Keys.ENTER)
                    overflow = self.browser.execute_script(
                        "return document.documentElement.scrollWidth - document.documentElement.clientWidth")
                    self.assertLessEqual(overflow, 0, "the page is wider than the phone")
        finally:
            self.browser.set_window_size(size["width"], size["height"])

    def test_it_can_be_used_by_keyboard_alone(self):
        box = self.named("textbox", "Input")
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys("1 5 6 7 8 9 10 11 12 13 14")
        box.send_keys(Keys.TAB)
        self.press_enter_and_await_the_run(self.browser.switch_to.active_element)
        self.assertEqual(self.shown("Standard output"), "".join(f"Stack [ 0 ]= {value}\n" for value in range(5, 14)))
        # From Run, Tab passes the results and reaches Next value; Previous
        # value, of no use yet, is passed over.
        reached = []
        while len(reached) < 8 and (not reached or reached[-1] != "Next value"):
            self.browser.switch_to.active_element.send_keys(Keys.TAB)
            reached.append(self.browser.switch_to.active_element.accessible_name)
        self.assertEqual(reached, ["Standard output", "Standard error", "Next value"])
        self.browser.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertIn("Value 1: 5 is pushed", self.browser.find_element(By.ID, "step").text)
        # Stepping to the end and back, the keyboard's focus stays on a button.
        for _ in range(9):
            self.browser.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertEqual(self.browser.switch_to.active_element.accessible_name, "Previous value")
        self.browser.switch_to.active_element.send_keys(Keys.ENTER)
        self.assertIn("Value 9: 13 meets a full stack", self.browser.find_element(By.ID, "step").text)


if __name__ == "__main__":
    unittest.main(verbosity=2)
