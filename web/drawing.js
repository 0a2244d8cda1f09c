// Draws a step of a run: each stack it passed through, its cells bottom
// first, and the lines written so far, with those the step wrote marked.
'use strict';

// The free cells of a stack of up to this capacity are drawn one by one; a
// larger stack's are counted, however full it is, so that its drawing keeps
// one form as it fills.
const mostFreeCellsDrawn = 16;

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

// One drawing of the stack: its cells bottom first, the top marked, a
// caption of what its interface says, notes of what the step did there,
// and the cell a push wrote, where one did.
function drawStack(title, state, notes = [], written = undefined) {
  const { capacity } = state;
  const figure = element('figure', state.full ? 'stack full-stack' : 'stack');
  Object.assign(figure.dataset, { size: state.size, top: state.top, full: state.full, empty: state.empty });
  figure.append(element('figcaption', 'title', title));
  for (const [className, text] of notes) {
    figure.append(element('p', className, text));
  }
  const cells = element('ol', 'cells');
  cells.setAttribute('aria-label', `Cells, bottom first, of ${capacity}`);
  state.cells.forEach((value, index) => {
    const isTop = index === state.cells.length - 1;
    const cell = element('li', `used${isTop ? ' top' : ''}${index === written ? ' written' : ''}`);
    cell.dataset.value = value;
    cell.append(element('span', 'index', `[${index}]`), element('span', 'value', value));
    if (isTop) {
      cell.append(element('span', 'top-mark', 'top'));
    }
    cells.append(cell);
  });
  const free = capacity - state.size;
  if (capacity > mostFreeCellsDrawn) {
    cells.append(element('li', 'free-count', free === 1 ? '1 free cell' : `${free} free cells`));
  } else {
    for (let index = state.size; index < capacity; index += 1) {
      cells.append(element('li', 'free', `[${index}] free`));
    }
  }
  figure.append(cells);
  const says = element('p', 'says');
  says.append(`getSize() = ${state.size} of ${capacity} · top() = ${state.top}`);
  if (state.empty) {
    says.append(element('span', 'empty-top', ` (${state.top} is the value the class gives for an empty stack)`));
  }
  says.append(` · ${state.full ? 'full' : 'not full'} · ${state.empty ? 'empty' : 'not empty'}`);
  figure.append(says);
  return figure;
}

// The stacks a step passed through, in order, each as a call left it.
function drawStep(step) {
  const panels = element('div', 'panels');
  if (step.outcome === 'made') {
    panels.append(drawStack('The stack', step.after));
  } else if (step.outcome === 'pushed' || step.outcome === 'dropped') {
    const arriving = [['arriving', `Arriving: ${step.value}`]];
    if (step.metFullStack) {
      arriving.push(['meets-full', 'It meets a full stack.']);
    }
    panels.append(drawStack('As the value arrives', step.before, arriving));
    if (step.emptied) {
      const emptied = drawStack('Written out and emptied', step.emptied);
      emptied.classList.add('emptied');
      panels.append(emptied);
    }
    const dropped = step.outcome === 'dropped' ? [['dropped', `${step.value} is dropped: the stack is full.`]] : [];
    const push = step.calls.find((call) => call.name === 'push');
    panels.append(drawStack('After', step.after, dropped, push.cell));
  } else if (step.before) {
    panels.append(drawStack('The stack as it was', step.before));
  }
  return panels;
}

// The lines written up to and with the step, those it wrote marked.
function drawLinesSoFar(step) {
  const lines = [document.createTextNode(step.linesBefore)];
  if (step.written) {
    lines.push(element('mark', 'written-now', step.written));
  }
  return lines;
}
