// The steps of one run, as the program's own records of it give them
// (page_steps.cpp), and the words that tell each: one step an item the
// program handled, in order, and the run's end, which names every item.
'use strict';

// Every step of the run, each with the lines written before it and those it
// wrote, and where in standard output its bytes are, and the names of all
// the items, from the program's records.
function stepsOf(records) {
  const decoder = new TextDecoder();
  const steps = [];
  let end = null;
  let soFar = '';
  let writtenFrom = 0;
  for (const record of records) {
    if (record.kind === 'item') {
      const written = decoder.decode(record.written, { stream: true });
      steps.push({ ...record, written, linesBefore: soFar, writtenFrom, writtenBytes: record.written.length });
      soFar += written;
      writtenFrom += record.written.length;
    } else if (record.kind === 'end') {
      end = record;
    } else {
      throw new Error(`the program made a record of an unknown kind, ${record.kind}`);
    }
  }
  if (!end) {
    throw new Error('the program made no record of its end');
  }
  return { steps, items: end.items };
}

// The step that wrote the byte of standard output at the offset, or -1.
function stepWriting(steps, offset) {
  return steps.findIndex((step) => offset >= step.writtenFrom && offset < step.writtenFrom + step.writtenBytes);
}

function byteCount(count) {
  return count === 1 ? '1 byte' : `${count.toLocaleString('en')} bytes`;
}

function capitalised(text) {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

function valuesLeft(size) {
  return `${size === 1 ? '1 value is' : `${size} values are`} left in the stack, never written`;
}

// What the run left unread after the tenth value, where that holds more
// than white space.
function unreadInWords(run) {
  return run.unread?.items ? ` What follows the tenth value, ${byteCount(run.unread.bytes)}, is not read.` : '';
}

// What the step did, in words; the last step also tells how the run ended.
function wordsFor(step, isLast, run) {
  const name = capitalised(step.name);
  const metFull = step.metFullStack ? `${step.value} meets a full stack, which is written out and emptied; then ` : '';
  let words;
  switch (step.outcome) {
    case 'made':
      words = `${name} ${step.value}: the stack is made, empty${step.after.full ? ' and full at once' : ''}.`;
      break;
    case 'pushed':
      words = `${name}: ${metFull}${step.value} is pushed.`;
      break;
    case 'dropped':
      words = `${name}: ${metFull}${step.value} is dropped, as the stack is full: push leaves it as it was.`;
      break;
    default:
      return `Stopped at ${step.name}: ${run.stderr.trim()}; the run ended with exit status ${run.status}.`;
  }
  if (isLast) {
    words += ` The run has ended, with exit status ${run.status}: ${valuesLeft(step.after.size)}.${unreadInWords(run)}`;
  }
  return words;
}

// The label of an item in the row of items: what was read there, if anything.
function itemLabel(step, name) {
  if (!step) {
    return `${name}: not read`;
  }
  if (step.outcome === 'stopped') {
    return step.value === undefined ? `${name}: stopped here` : `${name}: ${step.value}, stopped here`;
  }
  return `${name}: ${step.value}`;
}
