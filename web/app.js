// The page: takes the input from the text box, a file or the page's
// address, runs the program on it in a worker, shows what it wrote, and
// steps through the run as the program's records tell it. The module is
// compiled once per page load; each run has a worker of its own, made ready
// with the module before Run is pressed, which Stop ends.
'use strict';

// Inputs up to this many bytes are kept in the page's address; an address
// much longer than that is more than a link can be trusted to carry.
const longestInputInALink = 4096;
const linkPrefix = '#input=';
const outputInALink = '&output=';

const page = Object.fromEntries(
  ['served-only', 'run-form', 'input', 'input-file', 'source', 'run', 'stop', 'copy-link', 'link-note',
    'progress-row', 'progress', 'progress-text', 'results', 'stdout', 'stderr', 'status', 'outcome', 'steps',
    'to-results', 'items', 'previous', 'next', 'play', 'pause', 'speed', 'motion-note', 'step', 'drawing',
    'source-note', 'calls-made', 'source-listing', 'so-far', 'yours', 'yours-file', 'comparison']
    .map((id) => [id.replace(/-(.)/g, (_, letter) => letter.toUpperCase()), document.getElementById(id)]),
);
const boxSource = page.source.textContent;
const reducedMotion = window.matchMedia('(prefers-reduced-motion: reduce)');

// --- The input -------------------------------------------------------------

// What the next run reads: the text box, a file, or the bytes of a link.
let chosen = { kind: 'box' };

// The bytes of an input of the box or a link; a file's are read where they
// are needed: for a run, by its worker.
function bytesOf(input) {
  return input.kind === 'link' ? input.bytes.slice() : new TextEncoder().encode(page.input.value);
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

// The page's address that carries the input's bytes, and the learner's
// output's where it is given.
function linkFor(bytes, yours) {
  const url = new URL(window.location.href);
  url.hash = linkPrefix + encodeBytes(bytes) + (yours ? outputInALink + encodeBytes(yours) : '');
  return { link: url.href, note: '' };
}

// The link of an input, unless it is too long for one, with the learner's
// output where both together fit, or a note that says why it is left out;
// a file is read for it only when it fits.
async function linkOf(input) {
  const size = input.kind === 'file' ? input.file.size : bytesOf(input).length;
  if (size > longestInputInALink) {
    return linkWithout(size);
  }
  const bytes = input.kind === 'file' ? new Uint8Array(await input.file.arrayBuffer()) : bytesOf(input);
  const yoursSize = yoursChosen.kind === 'file' ? yoursChosen.file.size : yoursBytes().length;
  if (yoursSize === 0) {
    return linkFor(bytes, null);
  }
  if (size + yoursSize > longestInputInALink) {
    return { link: linkFor(bytes, null).link, note: `Your output, ${byteCount(yoursSize)}, is left out of the link: `
      + `with it, the link would carry more than ${byteCount(longestInputInALink)}.` };
  }
  return linkFor(bytes, yoursChosen.kind === 'file' ? new Uint8Array(await yoursChosen.file.arrayBuffer())
    : yoursBytes());
}

let addressOf = null; // the input whose link the address is to carry, the last one run

// Keeps the input in the page's address, or says why it is left out.
async function keepInTheAddress(input) {
  addressOf = input;
  const { link, note } = await linkOf(input);
  if (addressOf === input) {
    page.linkNote.textContent = note;
    window.history.replaceState(null, '', link);
  }
}

// Copies the link of the input on the page now, run or not.
async function copyLink() {
  const { link, note } = await linkOf(chosen);
  try {
    await navigator.clipboard.writeText(link);
    page.linkNote.textContent = `${note} Link copied.`.trim();
  } catch {
    page.linkNote.textContent = 'The browser would not copy the link.';
  }
}

// An address changed to carry another input runs it, and checks the
// output it carries against the run.
function followTheAddress() {
  if (window.location.hash.startsWith(linkPrefix)) {
    const [input, yours] = window.location.hash.slice(linkPrefix.length).split(outputInALink);
    chooseTheLink(decodeBytes(input));
    if (yours !== undefined) {
      chooseYoursOfTheLink(decodeBytes(yours));
    }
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

// The worker is started from a script made here, not from a file: a worker
// made from a blob keeps the page's Content-Security-Policy, where one
// started from a file has only what the server's headers give it, and a
// plain static server gives none.
const workerScripts = ['stack-array.js', 'program.js', 'run_worker.js']
  .map((name) => JSON.stringify(new URL(name, document.baseURI).href));
const workerStart = URL.createObjectURL(
  new Blob([`importScripts(${workerScripts.join(', ')});`], { type: 'text/javascript' }),
);

// The worker for the next run, started and given the module ahead of it, so
// that Run answers at once. One that could not start is never taken: the
// run makes another, so that a module or a script that could not be had is
// asked for again.
let ready = null;

function makeReady() {
  const worker = new Worker(workerStart);
  const prepared = { worker, failure: null };
  worker.onerror = (event) => {
    event.preventDefault();
    prepared.failure ??= event.message;
  };
  compiledModule().then(
    (module) => worker.postMessage({ kind: 'module', module }),
    (error) => { prepared.failure ??= String(error); },
  );
  ready = prepared;
}

function takeTheReadyWorker() {
  if (ready?.failure) {
    endWorker(ready.worker);
    ready = null;
  }
  if (!ready) {
    makeReady();
  }
  const taken = ready;
  ready = null;
  return taken;
}

// Ends a worker: nothing it sends after is heard.
function endWorker(worker) {
  if (worker) {
    worker.onmessage = null;
    worker.onerror = null;
    worker.terminate();
  }
}

let current = null; // the run going on: the input it runs, its worker, and how far it has gone

function setBusy(busy) {
  page.runForm.toggleAttribute('aria-busy', busy);
  page.stop.setAttribute('aria-disabled', String(!busy));
  page.progressRow.hidden = !busy;
}

function showProgress(words, done, total) {
  page.progress.max = Math.max(total, 1);
  page.progress.value = done;
  page.progressText.textContent = words;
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
}

// Ends the run going on, whichever way, and readies the worker of the next.
function endTheRun(run) {
  endWorker(run.worker);
  current = null;
  setBusy(false);
  if (!ready) {
    makeReady();
  }
}

// The results first, whatever becomes of the drawing of the steps after.
function finished(run, data) {
  endTheRun(run);
  const decoder = new TextDecoder();
  const result = { stdout: decoder.decode(data.stdout), stderr: decoder.decode(data.stderr), status: data.status,
    unread: data.unread };
  const outcome = result.status === 0
    ? 'The run ended with exit status 0.'
    : `The run failed, with exit status ${result.status}: ${result.stderr.trim()}`;
  showResults(result.stdout, result.stderr, String(result.status), outcome);
  result.stdoutBytes = data.stdout;
  try {
    showSteps(result, stepsOf(data.records));
  } catch (error) {
    clearSteps(`The steps of this run could not be drawn: ${error.message}`);
  }
  checked = result;
  checkYours();
  bringTheStepIntoView();
}

function failed(run, message) {
  endTheRun(run);
  clearSteps('The program did not run: there is nothing to draw.');
  showResults('', '', 'none', `The page could not run the program: ${message}`);
}

// What a worker tells of its run, heard only while the run is the page's.
function listen(run) {
  run.worker.onmessage = ({ data }) => {
    if (run !== current) {
      return;
    }
    if (data.kind === 'loading') {
      showProgress(`loading the file, ${byteCount(data.total)}`, 0, data.total);
    } else if (data.kind === 'progress') {
      run.read = data.read;
      showProgress(`${data.read.toLocaleString('en')} of ${byteCount(data.total)}`, data.read, data.total);
    } else if (data.kind === 'done') {
      finished(run, data);
    } else {
      failed(run, data.message);
    }
  };
  run.worker.onerror = (event) => {
    event.preventDefault();
    if (run === current) {
      failed(run, event.message);
    }
  };
}

// The input of the run as the worker takes it: a file as it is, which the
// worker reads, or the bytes.
function inputOf(input) {
  return input.kind === 'file' ? input.file : bytesOf(input);
}

// Runs the input on the page. A run going on of another input is stopped
// first, so that what the page shows is of the input it has now; pressed
// again with the same input, Run lets the run go on.
async function runAndShow() {
  if (current?.input === chosen) {
    return;
  }
  if (current) {
    endTheRun(current);
  }
  stopPlaying();
  const input = inputOf(chosen);
  const run = { input: chosen, worker: null, read: 0, total: input instanceof Blob ? input.size : input.length };
  current = run;
  setBusy(true);
  setResults('', '', 'none yet: the program is running', 'The program is running.');
  clearSteps('The program is running: its steps are drawn when it ends.');
  showProgress(`0 of ${byteCount(run.total)}`, 0, run.total);
  keepInTheAddress(run.input);
  try {
    await compiledModule();
    if (run !== current) {
      return;
    }
    run.worker = takeTheReadyWorker().worker;
    listen(run);
    run.worker.postMessage({ kind: 'run', input }, input instanceof Blob ? [] : [input.buffer]);
  } catch (error) {
    if (run === current) {
      failed(run, String(error));
    }
  }
}

function stop() {
  const run = current;
  if (!run) {
    return;
  }
  endTheRun(run);
  clearSteps('The run was stopped before it ended: there is nothing to draw.');
  showResults('', '', 'none: the run was stopped',
    `The run was stopped, having read ${run.read.toLocaleString('en')} of ${byteCount(run.total)}.`);
}

// --- Your program's output ---------------------------------------------------

// What is checked against the run: the text box, a file, or the bytes of a link.
let yoursChosen = { kind: 'box' };
let checked = null; // the run it is checked against, with its standard output as bytes

// The bytes of the box or a link; a file's are read where they are needed.
function yoursBytes() {
  return yoursChosen.kind === 'link' ? yoursChosen.bytes : new TextEncoder().encode(page.yours.value);
}

// The output is checked again, and the address made to carry it.
function yoursChanged() {
  checkYours();
  if (addressOf) {
    keepInTheAddress(addressOf);
  }
}

function chooseYoursInTheBox() {
  yoursChosen = { kind: 'box' };
  page.yoursFile.value = '';
  yoursChanged();
}

function chooseYoursFile(file) {
  yoursChosen = { kind: 'file', file };
  yoursChanged();
}

function chooseYoursOfTheLink(bytes) {
  yoursChosen = { kind: 'link', bytes };
  page.yours.value = new TextDecoder().decode(bytes);
  page.yoursFile.value = '';
}

// The difference found, with both lines, and a button that opens the step
// that wrote the run's line, where there is one.
function drawDifference(difference) {
  const parts = [element('p', 'differs', `Not the same: ${difference.words}.`)];
  const lines = element('dl', 'lines-compared');
  for (const [whose, line] of [['The run\'s', difference.expected], ['Your', difference.yours]]) {
    const shownAs = element('dd');
    shownAs.append(line ? element('code', '', shownLine(line)) : 'none');
    lines.append(element('dt', '', `${whose} line ${difference.line}`), shownAs);
  }
  parts.push(lines);
  const writer = difference.expected && shown ? stepWriting(shown.steps, difference.expected.start) : -1;
  if (writer >= 0) {
    const open = element('button', 'quiet', `Open the step that wrote line ${difference.line}: `
      + `${shown.steps[writer].name}`);
    open.type = 'button';
    open.addEventListener('click', () => {
      goTo(writer);
      bringTheStepIntoView();
    });
    parts.push(open);
  }
  return parts;
}

// The learner's output against the run's, once there is output to check.
function drawComparison(yours) {
  if (yours.length === 0 && yoursChosen.kind !== 'file') {
    return [];
  }
  if (!checked) {
    return [element('p', '', 'Run the program to check your output against its standard output.')];
  }
  const difference = firstDifference(checked.stdoutBytes, yours);
  return difference ? drawDifference(difference)
    : [element('p', 'same', 'The same: your output is the run\'s standard output, byte for byte.')];
}

let checking = null; // the latest check: one asked before it that ends after it is not shown

async function checkYours() {
  const asked = {};
  checking = asked;
  const yours = yoursChosen.kind === 'file' ? new Uint8Array(await yoursChosen.file.arrayBuffer()) : yoursBytes();
  if (checking === asked) {
    page.comparison.replaceChildren(...drawComparison(yours));
  }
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
  checked = null;
  checkYours();
  page.items.replaceChildren();
  page.drawing.replaceChildren();
  page.soFar.replaceChildren();
  page.sourceNote.textContent = '';
  page.callsMade.replaceChildren();
  page.sourceListing.replaceChildren();
  page.step.textContent = words;
  for (const button of [page.previous, page.next, page.play]) {
    setOff(button, true);
  }
}

// A run that stopped opens at the item where it stopped; one that ended, at
// its first.
function showSteps(run, { steps, items: names }) {
  stopPlaying();
  const stopped = steps.at(-1)?.outcome === 'stopped';
  shown = { run, steps, index: stopped ? steps.length - 1 : 0 };
  const items = [];
  for (const [item, name] of names.entries()) {
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = itemLabel(steps[item], name);
    setOff(button, item >= steps.length);
    button.addEventListener('click', (event) => {
      if (!isOff(button)) {
        goTo(item, byPointer(event));
      }
    });
    const entry = document.createElement('li');
    entry.append(button);
    items.push(entry);
  }
  page.items.replaceChildren(...items);
  showStep();
}

// Draws the step: every change to the page first, and only then what reads
// its layout, so that the browser lays the page out once for it. Moving,
// the change is shown as it happens, unless the system asks for less motion.
function showStep(moving = false) {
  const { run, steps, index } = shown;
  const step = steps[index];
  const isLast = index === steps.length - 1;
  const animated = moving && !reducedMotion.matches;
  page.drawing.classList.toggle('moving', animated);
  page.soFar.classList.toggle('moving', animated);
  page.step.textContent = wordsFor(step, isLast, run);
  page.drawing.replaceChildren(drawStep(step));
  page.soFar.replaceChildren(...drawLinesSoFar(step));
  showSource(step);
  const itemFocused = page.items.contains(document.activeElement);
  const buttons = [...page.items.querySelectorAll('button')];
  buttons.forEach((button, item) => {
    if (item === index) {
      button.setAttribute('aria-current', 'step');
      // The focus on an item follows the step.
      if (itemFocused) {
        button.focus({ preventScroll: true });
      }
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
  keepInView(buttons[index]);
}

// Where the items scroll sideways, the current one is kept in view.
function keepInView(button) {
  const left = button.offsetLeft - page.items.offsetLeft;
  const right = left + button.offsetWidth;
  page.items.scrollLeft = Math.min(left, Math.max(page.items.scrollLeft, right - page.items.clientWidth));
}

// The operations whose calls are open: each stays open from step to step.
const openCalls = new Set();

// The calls the step made, in order, each of which opens to show inside it.
function drawCallsMade(calls) {
  return calls.map((call) => {
    const inside = drawInside(call);
    inside.open = openCalls.has(call.name);
    inside.addEventListener('toggle', () => {
      if (inside.open) {
        openCalls.add(call.name);
      } else {
        openCalls.delete(call.name);
      }
    });
    const entry = element('li');
    entry.append(inside);
    return entry;
  });
}

// The function that gave the step's value, with the lines of the calls the
// step made marked, and those calls: at once where the source has been
// had, and once it is otherwise.
function showSource(step) {
  const names = step.calls.map((call) => call.name);
  page.sourceNote.textContent = callsInWords(step.calls);
  const draw = () => {
    page.callsMade.replaceChildren(...drawCallsMade(step.calls));
    page.sourceListing.replaceChildren(...drawSource(programListing(), names));
  };
  if (sourcesAreHad()) {
    draw();
    return;
  }
  sources()
    .then(() => {
      if (shown?.steps[shown.index] === step) {
        draw();
      }
    })
    .catch((error) => {
      page.sourceListing.textContent = `The source could not be had: ${error.message}`;
    });
}

// The step's view, its controls first, is brought into view where any of it
// is out of view: where it fits the screen, all of it is then in view.
function bringTheStepIntoView() {
  const box = page.steps.getBoundingClientRect();
  if (box.top < 0 || box.bottom > window.innerHeight) {
    page.steps.scrollIntoView({ block: 'start' });
  }
}

// A click of a pointer, not of a key: a key steps at once.
function byPointer(click) {
  return click.detail > 0;
}

// Goes to the step; moving, where a click or Play asked for it.
function goTo(index, moving = false) {
  if (!shown || index < 0 || index >= shown.steps.length || index === shown.index) {
    return;
  }
  shown.index = index;
  showStep(moving);
  bringTheStepIntoView();
}

function step(by, moving = false) {
  if (shown) {
    goTo(shown.index + by, moving);
  }
}

function stopPlaying() {
  if (playing !== null) {
    window.clearTimeout(playing);
    playing = null;
    if (shown) {
      showStep();
    }
  }
}

// The next step comes after the time the speed list gives as it is taken,
// so that a speed chosen during Play holds from the next step.
function playOn() {
  playing = window.setTimeout(() => {
    step(1, true);
    if (playing !== null) {
      playOn();
    }
  }, Number(page.speed.value));
}

function play() {
  if (!shown || isOff(page.play)) {
    return;
  }
  playOn();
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
// lines, which they scroll; and in the class by hand, whose stack is not the
// run's.
function stepsByKey(event) {
  const move = keys[event.key];
  const theirOwn = event.target.closest('textarea, input, select, pre, #by-hand');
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
  page.toResults.addEventListener('click', () => {
    page.results.scrollIntoView({ block: 'start' });
    page.stdout.focus({ preventScroll: true });
  });
  page.copyLink.addEventListener('click', copyLink);
  page.previous.addEventListener('click', (event) => !isOff(page.previous) && step(-1, byPointer(event)));
  page.next.addEventListener('click', (event) => !isOff(page.next) && step(1, byPointer(event)));
  page.yours.addEventListener('input', chooseYoursInTheBox);
  page.yoursFile.addEventListener('change', () => page.yoursFile.files[0] && chooseYoursFile(page.yoursFile.files[0]));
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
  makeReady();
  sources().catch(() => {}); // had ahead, for the first run's steps; a step asks again where it failed
  clearSteps('Run the program to step through it.');
  page.run.disabled = false;
  followTheAddress();
}

start();
