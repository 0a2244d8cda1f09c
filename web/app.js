// The page: takes the input from the text box, a file or the page's
// address, runs the program on it in a worker, shows what it wrote, and
// steps through the run as the program's records tell it. The module is
// compiled once per page load; each run instantiates it in a worker of its
// own, which Stop ends.
'use strict';

// Inputs up to this many bytes are kept in the page's address; an address
// much longer than that is more than a link can be trusted to carry.
const longestInputInALink = 4096;
const linkPrefix = '#input=';

const page = Object.fromEntries(
  ['served-only', 'run-form', 'input', 'input-file', 'source', 'run', 'stop', 'copy-link', 'link-note',
    'progress-row', 'progress', 'progress-text', 'results', 'stdout', 'stderr', 'status', 'outcome', 'steps',
    'items', 'controls', 'previous', 'next', 'play', 'pause', 'speed', 'motion-note', 'step', 'drawing',
    'source-note', 'source-listing', 'so-far']
    .map((id) => [id.replace(/-(.)/g, (_, letter) => letter.toUpperCase()), document.getElementById(id)]),
);
const boxSource = page.source.textContent;
const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

// --- The input -------------------------------------------------------------

// What the next run reads: the text box, a file, or the bytes of a link.
let chosen = { kind: 'box' };

function byteCount(count) {
  return count === 1 ? '1 byte' : `${count.toLocaleString('en')} bytes`;
}

async function chosenBytes() {
  if (chosen.kind === 'file') {
    return new Uint8Array(await chosen.file.arrayBuffer());
  }
  if (chosen.kind === 'link') {
    return chosen.bytes.slice();
  }
  return new TextEncoder().encode(page.input.value);
}

function chooseFile(file) {
  chosen = { kind: 'file', file };
  page.source.textContent = `The input is the file ${file.name}, ${byteCount(file.size)}, read as it is. `
    + 'Typing in the box above makes the text the input again.';
}

function chooseTheBox() {
  chosen = { kind: 'box' };
  page.inputFile.value = '';
  page.source.textContent = boxSource;
}

function chooseTheLink(bytes) {
  chosen = { kind: 'link', bytes };
  page.input.value = new TextDecoder().decode(bytes);
  page.inputFile.value = '';
  page.source.textContent = `The input is the link's, ${byteCount(bytes.length)}, as it is. `
    + 'Typing in the box above makes the text the input again.';
}

// --- The link ----------------------------------------------------------------

const unreserved = /[A-Za-z0-9\-._~]/;

// Every byte as it is: those a link may not hold as they are, CR, NUL and
// those of 0x80 and above among them, as %XX.
function encodeBytes(bytes) {
  let text = '';
  for (const byte of bytes) {
    const character = String.fromCharCode(byte);
    text += unreserved.test(character) ? character : `%${byte.toString(16).toUpperCase().padStart(2, '0')}`;
  }
  return text;
}

function decodeBytes(text) {
  const bytes = [];
  for (let index = 0; index < text.length; index += 1) {
    const escaped = text[index] === '%' && /^[0-9A-Fa-f]{2}$/.test(text.slice(index + 1, index + 3));
    if (escaped) {
      bytes.push(parseInt(text.slice(index + 1, index + 3), 16));
      index += 2;
    } else {
      bytes.push(...new TextEncoder().encode(text[index]));
    }
  }
  return new Uint8Array(bytes);
}

// The page's address without an input, and a note that says why an input of
// the size is left out.
function linkWithout(size) {
  const url = new URL(window.location.href);
  url.hash = '';
  return { link: url.href, note: `This input, ${byteCount(size)}, is too long for a link: the link opens the page `
    + 'without it.' };
}

// The page's address that carries the bytes, unless they are too long for a link.
function linkFor(bytes) {
  if (bytes.length > longestInputInALink) {
    return linkWithout(bytes.length);
  }
  const url = new URL(window.location.href);
  url.hash = linkPrefix + encodeBytes(bytes);
  return { link: url.href, note: '' };
}

// Keeps the input in the page's address, or says why it is left out.
function keepInTheAddress(bytes) {
  const { link, note } = linkFor(bytes);
  page.linkNote.textContent = note;
  window.history.replaceState(null, '', link);
}

// Copies the link of the input on the page now, run or not; a file too long
// for a link is not read for it.
async function copyLink() {
  const tooLong = chosen.kind === 'file' && chosen.file.size > longestInputInALink;
  const { link, note } = tooLong ? linkWithout(chosen.file.size) : linkFor(await chosenBytes());
  try {
    await navigator.clipboard.writeText(link);
    page.linkNote.textContent = `${note} Link copied.`.trim();
  } catch {
    page.linkNote.textContent = 'The browser would not copy the link.';
  }
}

// An address changed to carry another input runs it.
function followTheAddress() {
  if (window.location.hash.startsWith(linkPrefix)) {
    chooseTheLink(decodeBytes(window.location.hash.slice(linkPrefix.length)));
    runAndShow();
  }
}

// --- Runs --------------------------------------------------------------------

let compiled = null;

// The program's module, compiled once per page load; fetched again at the
// next run when it could not be had.
function compiledModule() {
  compiled ??= fetch('stack-array.wasm')
    .then((response) => {
      if (!response.ok) {
        throw new Error(`stack-array.wasm: ${response.status} ${response.statusText}`);
      }
      return response.arrayBuffer();
    })
    .then((code) => WebAssembly.compile(code))
    .catch((error) => {
      compiled = null;
      throw error;
    });
  return compiled;
}

let running = null; // the run going on: its worker and its input's size

// The worker is started from a script made here, not from a file: a worker
// made from a blob keeps the page's Content-Security-Policy, where one
// started from a file has only what the server's headers give it, and a
// plain static server gives none.
const workerScripts = ['stack-array.js', 'program.js', 'run_worker.js']
  .map((name) => JSON.stringify(new URL(name, document.baseURI).href));
const workerStart = URL.createObjectURL(
  new Blob([`importScripts(${workerScripts.join(', ')});`], { type: 'text/javascript' }),
);

function setBusy(busy) {
  page.runForm.toggleAttribute('aria-busy', busy);
  page.stop.setAttribute('aria-disabled', String(!busy));
  page.progressRow.hidden = !busy;
}

function showProgress(read, total) {
  page.progress.max = Math.max(total, 1);
  page.progress.value = read;
  page.progressText.textContent = `${read.toLocaleString('en')} of ${byteCount(total)}`;
}

function setResults(stdout, stderr, status, outcome) {
  page.stdout.textContent = stdout;
  page.stderr.textContent = stderr;
  page.status.textContent = status;
  page.outcome.textContent = outcome;
}

function showResults(...results) {
  setResults(...results);
  document.body.dataset.runs = Number(document.body.dataset.runs || 0) + 1;
  // Where the results are below the view, as on a phone, they are brought
  // into it.
  if (page.outcome.getBoundingClientRect().bottom > window.innerHeight) {
    page.results.scrollIntoView({ block: 'start' });
  }
}

// The results first, whatever becomes of the drawing of the steps after.
function finished(data) {
  running = null;
  setBusy(false);
  const decoder = new TextDecoder();
  const run = { stdout: decoder.decode(data.stdout), stderr: decoder.decode(data.stderr), status: data.status };
  const outcome = run.status === 0
    ? 'The run ended with exit status 0.'
    : `The run failed, with exit status ${run.status}: ${run.stderr.trim()}`;
  showResults(run.stdout, run.stderr, String(run.status), outcome);
  try {
    showSteps(run, stepsOf(data.records));
  } catch (error) {
    clearSteps(`The steps of this run could not be drawn: ${error.message}`);
  }
}

async function runAndShow() {
  if (running) {
    return;
  }
  running = { worker: null }; // a second press meanwhile is ignored
  stopPlaying();
  try {
    const bytes = await chosenBytes();
    const module = await compiledModule();
    keepInTheAddress(bytes);
    const worker = new Worker(workerStart);
    running = { worker, total: bytes.length, read: 0 };
    setBusy(true);
    setResults('', '', 'none yet: the program is running', 'The program is running.');
    clearSteps('The program is running: its steps are drawn when it ends.');
    showProgress(0, bytes.length);
    worker.onmessage = ({ data }) => {
      if (data.kind === 'progress') {
        running.read = data.read;
        showProgress(data.read, data.total);
      } else if (data.kind === 'done') {
        worker.terminate();
        finished(data);
      } else {
        failed(data.message);
      }
    };
    worker.onerror = (event) => {
      event.preventDefault();
      failed(event.message);
    };
    worker.postMessage({ module, input: bytes }, [bytes.buffer]);
  } catch (error) {
    failed(String(error));
  }
}

function endTheRun(words) {
  running?.worker?.terminate();
  running = null;
  setBusy(false);
  clearSteps(words);
}

function failed(message) {
  endTheRun('The program did not run: there is nothing to draw.');
  showResults('', '', 'none', `The page could not run the program: ${message}`);
}

function stop() {
  if (!running || page.stop.getAttribute('aria-disabled') === 'true') {
    return;
  }
  const { read, total } = running;
  endTheRun('The run was stopped before it ended: there is nothing to draw.');
  showResults('', '', 'none: the run was stopped',
    `The run was stopped, having read ${read.toLocaleString('en')} of ${byteCount(total)}.`);
}

// --- Steps -------------------------------------------------------------------

let shown = null; // the run whose steps are drawn, and the step in view
let playing = null;

function isOff(button) {
  return button.getAttribute('aria-disabled') === 'true';
}

function setOff(button, off) {
  button.setAttribute('aria-disabled', String(off));
}

function clearSteps(words) {
  stopPlaying();
  shown = null;
  page.items.replaceChildren();
  page.drawing.replaceChildren();
  page.soFar.replaceChildren();
  page.sourceNote.textContent = '';
  page.sourceListing.replaceChildren();
  page.step.textContent = words;
  for (const button of [page.previous, page.next, page.play]) {
    setOff(button, true);
  }
}

function showSteps(run, { steps, items: names }) {
  stopPlaying();
  shown = { run, steps, index: 0 };
  const items = [];
  for (const [item, name] of names.entries()) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = itemLabel(steps[item], name);
    setOff(button, item >= steps.length);
    button.addEventListener('click', () => {
      if (!isOff(button)) {
        goTo(item);
      }
    });
    const entry = document.createElement('li');
    entry.append(button);
    items.push(entry);
  }
  page.items.replaceChildren(...items);
  showStep();
}

function showStep() {
  const { run, steps, index } = shown;
  const step = steps[index];
  const isLast = index === steps.length - 1;
  page.step.textContent = wordsFor(step, isLast, run);
  page.drawing.replaceChildren(drawStep(step));
  page.soFar.replaceChildren(...drawLinesSoFar(step));
  showSource(step);
  page.items.querySelectorAll('button').forEach((button, item) => {
    if (item === index) {
      button.setAttribute('aria-current', 'step');
      // Where the items scroll sideways, the current one is kept in view.
      const left = button.offsetLeft - page.items.offsetLeft;
      const right = left + button.offsetWidth;
      page.items.scrollLeft = Math.min(left, Math.max(page.items.scrollLeft, right - page.items.clientWidth));
    } else {
      button.removeAttribute('aria-current');
    }
  });
  // The buttons are only marked as of no use at either end, never
  // disabled, so that the keyboard's focus stays where the person put it.
  setOff(page.previous, index === 0);
  setOff(page.next, isLast);
  setOff(page.play, isLast || playing !== null || reducedMotion.matches);
  setOff(page.pause, playing === null);
  if (isLast) {
    stopPlaying();
  }
}

// The function that gave the step's value, with the lines the step ran marked.
function showSource(step) {
  page.sourceNote.textContent = callsInWords(step.calls);
  sourceListing()
    .then((listing) => {
      if (shown?.steps[shown.index] === step) {
        page.sourceListing.replaceChildren(...drawSource(listing, step.calls));
      }
    })
    .catch((error) => {
      page.sourceListing.textContent = `The source could not be had: ${error.message}`;
    });
}

function goTo(index) {
  if (!shown || index < 0 || index >= shown.steps.length || index === shown.index) {
    return;
  }
  shown.index = index;
  showStep();
  // The controls stay at the top of the view, and the stack as the step
  // left it is brought into view under them where it is out of view.
  const left = page.drawing.querySelector('figure:last-child .top') ?? page.drawing.querySelector('figure:last-child');
  const box = left?.getBoundingClientRect();
  if (box && (box.bottom > window.innerHeight || box.top < page.controls.getBoundingClientRect().bottom)) {
    left.scrollIntoView({ block: 'nearest' });
  }
}

function step(by) {
  if (shown) {
    goTo(shown.index + by);
  }
}

function stopPlaying() {
  if (playing !== null) {
    window.clearInterval(playing);
    playing = null;
    if (shown) {
      showStep();
    }
  }
}

function play() {
  if (!shown || isOff(page.play)) {
    return;
  }
  playing = window.setInterval(() => step(1), Number(page.speed.value));
  showStep();
}

function followMotionSetting() {
  page.motionNote.hidden = !reducedMotion.matches;
  if (reducedMotion.matches) {
    stopPlaying();
  }
  if (shown) {
    showStep();
  }
}

// --- Wiring ------------------------------------------------------------------

const keys = { ArrowLeft: () => step(-1), ArrowRight: () => step(1), Home: () => goTo(0),
  End: () => goTo(shown.steps.length - 1) };

// The keys step from anywhere on the page but where they have work of their
// own: in the text box, the file control and the speed list, and in a box of
// lines, which they scroll.
function stepsByKey(event) {
  const move = keys[event.key];
  const theirOwn = event.target.closest('textarea, input, select, pre');
  if (!move || !shown || theirOwn || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) {
    return;
  }
  event.preventDefault();
  move();
}

function wire() {
  page.runForm.addEventListener('submit', (event) => {
    event.preventDefault();
    runAndShow();
  });
  page.input.addEventListener('input', chooseTheBox);
  page.inputFile.addEventListener('change', () => page.inputFile.files[0] && chooseFile(page.inputFile.files[0]));
  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (event.dataTransfer.files[0]) {
      chooseFile(event.dataTransfer.files[0]);
    }
  });
  page.stop.addEventListener('click', stop);
  page.copyLink.addEventListener('click', copyLink);
  page.previous.addEventListener('click', () => !isOff(page.previous) && step(-1));
  page.next.addEventListener('click', () => !isOff(page.next) && step(1));
  page.play.addEventListener('click', play);
  page.pause.addEventListener('click', stopPlaying);
  document.addEventListener('keydown', stepsByKey);
  window.addEventListener('hashchange', followTheAddress);
  reducedMotion.addEventListener('change', followMotionSetting);
  followMotionSetting();
}

// A browser that will not let a page opened from a file read the files
// beside it cannot run it; the page then says at once how to serve it.
async function start() {
  if (window.location.protocol === 'file:') {
    try {
      await compiledModule();
    } catch {
      page.servedOnly.hidden = false;
      page.servedOnly.textContent = 'This browser will not run the page from a file. Serve its folder and '
        + 'open it over HTTP, for instance with "python3 -m http.server --bind 127.0.0.1" in the folder, '
        + 'then http://127.0.0.1:8000/.';
      return;
    }
  }
  wire();
  wireTheClassByHand();
  clearSteps('Run the program to step through it.');
  page.run.disabled = false;
  followTheAddress();
}

start();
