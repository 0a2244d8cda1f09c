// Runs the program, compiled to WebAssembly, on the input, and draws its
// stack. Every figure drawn comes from the program's own code: its main for
// what it writes, and its reader, stack and handling of a value, walked a
// value at a time, for the steps. This file only draws.
import createStackArray from './stack-array.js';

// Up to this many free cells are drawn one by one; more are counted.
const mostFreeCellsDrawn = 16;

const page = {
  form: document.getElementById('run-form'),
  input: document.getElementById('input'),
  run: document.getElementById('run'),
  stdout: document.getElementById('stdout'),
  stderr: document.getElementById('stderr'),
  status: document.getElementById('status'),
  previous: document.getElementById('previous'),
  next: document.getElementById('next'),
  step: document.getElementById('step'),
  drawing: document.getElementById('drawing'),
  soFar: document.getElementById('so-far'),
};

// Runs main in a fresh instance of the module, since main runs once per
// instance. Standard input, output and error are the program's bytes, taken
// and given one at a time, so nothing it writes reaches the console.
async function runProgram(text) {
  const input = new TextEncoder().encode(text);
  let position = 0;
  const output = [];
  const errors = [];
  const module = await createStackArray({
    preRun: [
      (instance) =>
        instance.FS.init(
          () => (position < input.length ? input[position++] : null),
          (byte) => output.push(byte & 0xff),
          (byte) => errors.push(byte & 0xff),
        ),
    ],
  });
  const status = module.callMain([]);
  const decoder = new TextDecoder();
  return {
    module,
    stdout: decoder.decode(new Uint8Array(output)),
    stderr: decoder.decode(new Uint8Array(errors)),
    status,
  };
}

// The stack as its interface shows it, its stored values read from the lines
// print() writes, beside the capacity it was made with.
function snapshot(walk) {
  const cells = [...walk.printed().matchAll(/^Stack \[ \d+ \]= (-?\d+)$/gm)].map((line) => line[1]);
  return {
    capacity: walk.capacity(),
    size: walk.getSize(),
    top: walk.top(),
    full: walk.isFull(),
    empty: walk.isEmpty(),
    cells,
  };
}

// Every step of the run: the stack once made, then one step a value, and,
// where an item could not be read, a last step that stops at it.
function walkThrough(module, text) {
  const walk = new module.Walk(text);
  try {
    if (!walk.made()) {
      return [{ kind: 'stopped', item: 'the capacity', soFar: '' }];
    }
    let state = snapshot(walk);
    const steps = [{ kind: 'made', after: state, soFar: '' }];
    let soFar = '';
    for (let number = 1; number <= module.valueCount; number += 1) {
      const before = state;
      if (!walk.next()) {
        steps.push({ kind: 'stopped', item: `value ${number}`, before, soFar });
        break;
      }
      soFar += walk.written();
      state = snapshot(walk);
      steps.push({ kind: 'value', number, value: walk.value(), metFull: before.full, before, after: state, soFar });
    }
    return steps;
  } finally {
    walk.delete();
  }
}

function element(tag, className, text) {
  const made = document.createElement(tag);
  if (className) {
    made.className = className;
  }
  if (text !== undefined) {
    made.textContent = text;
  }
  return made;
}

// One drawing of the stack: its cells bottom first, the top marked, and a
// caption of what its interface says.
function drawStack(title, state, arriving) {
  const { capacity } = state;
  const figure = element('figure', state.full ? 'stack full-stack' : 'stack');
  Object.assign(figure.dataset, {
    size: state.size,
    top: state.top,
    full: state.full,
    empty: state.empty,
  });
  figure.append(element('h4', '', title));
  if (arriving) {
    figure.append(element('p', 'arriving', `Arriving: ${arriving.value}`));
    if (arriving.metFull) {
      figure.append(element('p', 'meets-full', 'It meets a full stack: the stack is written out and emptied.'));
    }
  }
  const cells = element('ol', 'cells');
  cells.setAttribute('aria-label', `Cells, bottom first, of ${capacity}`);
  state.cells.forEach((value, index) => {
    const isTop = index === state.cells.length - 1;
    const cell = element('li', isTop ? 'used top' : 'used');
    cell.dataset.value = value;
    cell.append(element('span', 'index', `[${index}]`), element('span', 'value', value));
    if (isTop) {
      cell.append(element('span', 'top-mark', 'top'));
    }
    cells.append(cell);
  });
  const free = capacity - state.size;
  if (free > mostFreeCellsDrawn) {
    cells.append(element('li', 'free-count', `${free} free cells`));
  } else {
    for (let index = state.size; index < capacity; index += 1) {
      cells.append(element('li', 'free', `[${index}] free`));
    }
  }
  figure.append(cells);
  const says = [`getSize() = ${state.size} of ${capacity}`, `top() = ${state.top}`];
  says.push(state.full ? 'full' : 'not full', state.empty ? 'empty' : 'not empty');
  figure.append(element('figcaption', '', says.join(' · ')));
  return figure;
}

function describe(step, diagnostic) {
  switch (step.kind) {
    case 'made':
      return `Capacity ${step.after.capacity}: the stack is made, empty${step.after.full ? ' and full at once' : ''}.`;
    case 'value':
      return step.metFull
        ? `Value ${step.number}: ${step.value} meets a full stack, which is written out and emptied; then ${step.value} is pushed.`
        : `Value ${step.number}: ${step.value} is pushed.`;
    default:
      return `Stopped at ${step.item}: ${diagnostic.trim()}`;
  }
}

function showStep(run, index) {
  const step = run.steps[index];
  page.step.textContent = describe(step, run.stderr);
  page.drawing.dataset.step = index;
  page.drawing.dataset.kind = step.kind;
  const panels = element('div', 'panels');
  if (step.kind === 'made') {
    panels.append(drawStack('The stack', step.after));
  } else if (step.kind === 'value') {
    panels.append(drawStack('As the value arrives', step.before, step));
    panels.append(drawStack('After', step.after));
  } else if (step.before) {
    panels.append(drawStack('The stack as it was', step.before));
  }
  page.drawing.replaceChildren(panels);
  page.soFar.textContent = step.soFar;
  // A button that is of no more use hands the keyboard's focus to the other.
  const hadFocus = document.activeElement;
  page.previous.disabled = index === 0;
  page.next.disabled = index === run.steps.length - 1;
  if (hadFocus === page.previous && page.previous.disabled && !page.next.disabled) {
    page.next.focus();
  } else if (hadFocus === page.next && page.next.disabled && !page.previous.disabled) {
    page.previous.focus();
  }
}

let shown = null;
let running = false;

// Run stays enabled, and keeps the keyboard's focus, while a run is made;
// a second press meanwhile is ignored.
async function runAndShow() {
  if (running) {
    return;
  }
  running = true;
  page.form.setAttribute('aria-busy', 'true');
  try {
    const text = page.input.value;
    const run = await runProgram(text);
    run.steps = walkThrough(run.module, text);
    page.stdout.textContent = run.stdout;
    page.stderr.textContent = run.stderr;
    page.status.textContent = String(run.status);
    shown = { run, index: 0 };
    showStep(run, 0);
    document.body.dataset.runs = Number(document.body.dataset.runs || 0) + 1;
  } finally {
    running = false;
    page.form.removeAttribute('aria-busy');
  }
}

page.form.addEventListener('submit', (event) => {
  event.preventDefault();
  runAndShow();
});
page.previous.addEventListener('click', () => {
  shown.index -= 1;
  showStep(shown.run, shown.index);
});
page.next.addEventListener('click', () => {
  shown.index += 1;
  showStep(shown.run, shown.index);
});
page.run.disabled = false;
