// The steps of one run, made from what the program told as it took them
// (src/page_steps.cpp), and the words that tell each. One step an item: the
// capacity, then each value read, up to the item that stopped the run.
'use strict';

// The value that top() gives for an empty stack.
const emptyTop = -100000;

// Items are numbered as the program numbers them: 0 is the capacity.
function itemName(item) {
  return item === 0 ? 'the capacity' : `value ${item}`;
}

// The stack as its interface told it, with its stored values read from the
// lines print() wrote, bottom first.
function stateOf(told, capacity) {
  const cells = [...told.printed.matchAll(/^Stack \[ \d+ \]= (-?\d+)$/gm)].map((line) => line[1]);
  return { capacity, size: told.size, top: told.top, full: told.full, empty: told.empty, cells };
}

// Every step of the run, in order, from the program's own account of it.
function stepsOf(told) {
  const steps = [];
  let capacity = null;
  let current = null; // the step of the item being handled
  let stack = null; // the stack as the last step left it
  for (const event of told) {
    switch (event.kind) {
      case 'read':
        if (event.item === 0) {
          capacity = event.value;
        }
        current = {
          item: event.item, value: event.value, kind: event.item === 0 ? 'made' : 'value', before: stack, written: '',
        };
        steps.push(current);
        break;
      case 'made': // the stack the capacity made, or the one a value was pushed onto
      case 'pushed':
        stack = stateOf(event.stack, capacity);
        current.after = stack;
        break;
      case 'fullStackMet':
        current.metFull = true;
        current.written = event.stack.printed;
        break;
      case 'emptied':
        current.emptied = stateOf(event.stack, capacity);
        break;
      case 'stopped':
        if (!current || current.item !== event.item) {
          current = { item: event.item, before: stack, written: '' };
          steps.push(current);
        }
        current.kind = 'stopped';
        break;
      default:
        throw new Error(`the program told of a step of an unknown kind, ${event.kind}`);
    }
  }
  let soFar = '';
  for (const step of steps) {
    step.linesBefore = soFar;
    soFar += step.written;
  }
  return steps;
}

function valuesLeft(size) {
  return `${size === 1 ? '1 value is' : `${size} values are`} left in the stack, never written`;
}

// What the step did, in words; the last step also tells how the run ended.
function wordsFor(step, isLast, run) {
  let words;
  if (step.kind === 'made') {
    words = `Capacity ${step.value}: the stack is made, empty${step.after.full ? ' and full at once' : ''}.`;
  } else if (step.kind === 'value') {
    words = step.metFull
      ? `Value ${step.item}: ${step.value} meets a full stack, which is written out and emptied; `
        + `then ${step.value} is pushed.`
      : `Value ${step.item}: ${step.value} is pushed.`;
  } else {
    return `Stopped at ${itemName(step.item)}: ${run.stderr.trim()}; the run ended with exit status ${run.status}.`;
  }
  if (isLast) {
    words += ` The run has ended, with exit status ${run.status}: ${valuesLeft(step.after.size)}.`;
  }
  return words;
}

// The label of an item in the row of items: what was read there, if anything.
function itemLabel(step, item) {
  const name = item === 0 ? 'capacity' : `value ${item}`;
  if (!step) {
    return `${name}: not read`;
  }
  if (step.kind === 'stopped') {
    return `${name}: stopped here`;
  }
  return `${name}: ${step.value}`;
}
