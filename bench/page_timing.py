"""The measurements of bench/measure-page: page_timing.py SITE NODE_PROGRAM ROUNDS."""

import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

SITE, NODE_PROGRAM, ROUNDS = sys.argv[1], sys.argv[2], int(sys.argv[3])
ITEMS = b"3 1 2 3 4 5 6 7 8 9 10\n"
MEGABYTE = 1000 * 1000

# Has the page note the time from the press of Run to its results, and, at
# the run's first progress, click Copy link and note how long until that
# answer is on the screen: the link's note, as an input so large is left out
# of a link.
WATCH = """
window.timing = { answered: null };
const progress = document.getElementById('progress-text');
const clickAtFirstProgress = new MutationObserver(() => {
  if (!/^[1-9]/.test(progress.textContent)) {
    return;
  }
  clickAtFirstProgress.disconnect();
  const clicked = performance.now();
  document.getElementById('copy-link').click();
  requestAnimationFrame(() => setTimeout(() => { window.timing.answered = performance.now() - clicked; }));
});
clickAtFirstProgress.observe(progress, { childList: true, characterData: true, subtree: true });
const pressed = performance.now();
new MutationObserver((_, watcher) => {
  watcher.disconnect();
  window.timing.run = performance.now() - pressed;
}).observe(document.body, { attributeFilter: ['data-runs'] });
document.getElementById('run').click();
"""


# Has the page note the time from a click of Run, dispatched by a script,
# which scrolls nothing, to the moment the exit status it shows is a number.
TIME_TO_STATUS = """
const status = document.getElementById('status');
window.timing = { status: null };
const pressed = performance.now();
new MutationObserver((_, watcher) => {
  if (/^[0-9]+$/.test(status.textContent)) {
    watcher.disconnect();
    window.timing.status = performance.now() - pressed;
  }
}).observe(status, { childList: true, characterData: true, subtree: true });
document.getElementById('run').click();
"""

# The example typed in the box, run this many times at each speed of the
# processor; between runs the page is left this long, as a person would,
# to make the next run's worker ready.
EXAMPLE_RUNS = 25
BETWEEN_RUNS_SECONDS = 1.0


def serve():
    server = subprocess.Popen(
        ["/usr/bin/python3", "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", SITE],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return server, re.search(r" port (\d+) ", server.stdout.readline()).group(1)


def browse():
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ["--headless", "--no-first-run", "--window-size=1280,800"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def renderers():
    """The processes that render pages, which run the page's workers too."""
    found = []
    for status in Path("/proc").glob("[0-9]*/cmdline"):
        try:
            if b"--type=renderer" in status.read_bytes():
                found.append(status.parent)
        except OSError:
            pass
    return found


def resident_kib(processes):
    total = 0
    for process in processes:
        try:
            total += int(re.search(r"VmRSS:\s+(\d+)", (process / "status").read_text()).group(1))
        except (OSError, AttributeError):
            pass
    return total


class PeakMemory:
    """The most the renderers hold while it is kept, sampled every few milliseconds."""

    def __init__(self):
        self.processes = renderers()
        self.before = resident_kib(self.processes)
        self.peak = self.before
        self.going = True
        self.sampler = threading.Thread(target=self.sample)
        self.sampler.start()

    def sample(self):
        while self.going:
            self.peak = max(self.peak, resident_kib(self.processes))
            time.sleep(0.002)

    def stop(self):
        self.going = False
        self.sampler.join()
        return self.peak - self.before


def page_run(browser, path):
    browser.find_element(By.ID, "input-file").send_keys(str(path))
    WebDriverWait(browser, 60).until(lambda seen: path.name in seen.find_element(By.ID, "source").text)
    browser.execute_script(WATCH)
    WebDriverWait(browser, 60).until(lambda seen: seen.execute_script("return window.timing.run !== undefined"))
    WebDriverWait(browser, 60).until(
        lambda seen: seen.execute_script("return window.timing.answered !== null || window.timing.run > 0"))
    return browser.execute_script("return window.timing")


def example_runs(browser, slowdown):
    """The times from Run to the exit status of the example typed in the box, with the processor slowed as
    given."""
    browser.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": slowdown})
    box = browser.find_element(By.ID, "input")
    browser.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))", box,
                           ITEMS.decode())
    times = []
    for _ in range(EXAMPLE_RUNS + 1):
        time.sleep(BETWEEN_RUNS_SECONDS * slowdown)
        browser.execute_script("document.getElementById('status').textContent = ''")
        browser.execute_script(TIME_TO_STATUS)
        WebDriverWait(browser, 60).until(lambda seen: seen.execute_script("return window.timing.status !== null"))
        times.append(browser.execute_script("return window.timing.status"))
    browser.execute_cdp_cmd("Emulation.setCPUThrottlingRate", {"rate": 1})
    return times[1:]  # the first warms up


def node_run(path):
    with open(path, "rb") as standard_input:
        started = time.perf_counter()
        subprocess.run(["node", NODE_PROGRAM], stdin=standard_input, stdout=subprocess.DEVNULL, check=True)
        return (time.perf_counter() - started) * 1000


def main():
    server, port = serve()
    browser = browse()
    scratch = tempfile.TemporaryDirectory()
    try:
        browser.get(f"http://127.0.0.1:{port}/#input=3%201%202%203%204%205%206%207%208%209%2010")
        WebDriverWait(browser, 60).until(lambda seen: seen.execute_script("return document.body.dataset.runs"))
        print(f"The example typed in the box, {EXAMPLE_RUNS} runs, from Run to the exit status:")
        print("| Processor | Min | Median | Max |")
        print("|---|---:|---:|---:|")
        for slowdown in [1, 4]:
            times = example_runs(browser, slowdown)
            print(f"| {'full speed' if slowdown == 1 else f'{slowdown}x slower'} | {min(times):.0f} ms | "
                  f"{statistics.median(times):.0f} ms | {max(times):.0f} ms |")
        print()
        inputs = {}
        for size in [MEGABYTE, 100 * MEGABYTE]:
            inputs[size] = Path(scratch.name, f"spaces-{size}.txt")
            inputs[size].write_bytes(b" " * (size - len(ITEMS)) + ITEMS)
        page, node, ratios, answers, memory = ({size: [] for size in inputs} for _ in range(5))
        for round_number in range(ROUNDS + 1):
            for size, path in inputs.items():
                peak = PeakMemory()
                timing = page_run(browser, path)
                grown = peak.stop()
                took = node_run(path)
                if round_number == 0:
                    continue  # a round to warm up, not counted
                page[size].append(timing["run"])
                node[size].append(took)
                ratios[size].append(timing["run"] / took)
                memory[size].append(grown)
                if timing["answered"] is not None:
                    answers[size].append(timing["answered"])
        print(f"{ROUNDS} rounds; medians")
        print("| Input | Page run | Node.js run | Page against Node.js | Click answered in | Renderer memory grown |")
        print("|---|---:|---:|---:|---:|---:|")
        for size in inputs:
            answered = f"{statistics.median(answers[size]):.1f} ms" if answers[size] else "no progress told"
            print(f"| {size // MEGABYTE} MB of spaces, then the items | {statistics.median(page[size]):.0f} ms | "
                  f"{statistics.median(node[size]):.0f} ms | {statistics.median(ratios[size]):.2f}x | {answered} | "
                  f"{statistics.median(memory[size]) / 1024:.0f} MiB |")
    finally:
        browser.quit()
        server.kill()
        scratch.cleanup()


if __name__ == "__main__":
    main()
