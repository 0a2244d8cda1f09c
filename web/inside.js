// Inside a call on the class: the member function's own code, from the
// class's header, beside what the call observably did, as the program's
// record of it gives it: what the interface gave just before and just after
// it, the cell a push wrote, the lines print wrote. Both the steps of a run
// and the class by hand open their calls here.
'use strict';

function lineCount(text) {
  return text.split('\n').length - 1;
}

function plural(count, one, many) {
  return count === 1 ? `1 ${one}` : `${count} ${many}`;
}

// What the call did, in a few words, from its record alone.
function callInWords(call) {
  switch (call.name) {
    case 'push':
      return call.cell === undefined
        ? `push(${call.argument}) stored nothing: isFull() was ${call.before.full} before the push`
        : `push(${call.argument}) stored ${call.argument} in cell [${call.cell}]`;
    case 'pop':
      return call.after.size < call.before.size
        ? `pop() dropped the top value, ${call.before.top}`
        : `pop() did nothing: isEmpty() was ${call.before.empty} before it`;
    case 'clear':
      return `clear(): getSize() went from ${call.before.size} to ${call.after.size}`;
    case 'print':
      return `print() wrote ${plural(lineCount(call.printed), 'line', 'lines')}`;
    default:
      return `${call.name}() gave ${call.returned}`;
  }
}

// What a call opened shows, and what its marks mean, in one sentence.
const insideInWords = 'Open a call to see the class\'s own code for it, beside what the class\'s interface '
  + 'gave just before and just after the call, marked where the call changed it.';

// A row of the table of what the call did: before, then after, marked where
// it changed.
function stateRow(what, before, after) {
  const row = element('tr');
  const heading = element('th', '', what);
  heading.scope = 'row';
  row.append(heading, element('td', '', String(before)));
  const now = element('td');
  now.append(before === after ? String(after) : element('mark', 'changed', String(after)));
  row.append(now);
  return row;
}

function drawWhatItDid(call) {
  const table = element('table', 'call-states');
  table.append(element('caption', '', `What ${call.name}() did`));
  const head = element('tr');
  head.append(element('td'));
  for (const text of ['before', 'after']) {
    const cell = element('th', '', text);
    cell.scope = 'col';
    head.append(cell);
  }
  table.append(head,
    stateRow('getSize()', call.before.size, call.after.size),
    stateRow('top()', call.before.top, call.after.top),
    stateRow('isFull()', call.before.full, call.after.full),
    stateRow('isEmpty()', call.before.empty, call.after.empty));
  const parts = [table];
  if (call.name === 'push') {
    parts.push(call.cell === undefined
      ? element('p', 'cell-written', `No cell written: isFull() was ${call.before.full} before the push, `
        + `and ${call.argument} is dropped.`)
      : element('p', 'cell-written', `Cell [${call.cell}] written: ${call.argument}.`));
  } else if (call.returned !== undefined) {
    parts.push(element('p', 'gave', `It gave ${call.returned}.`));
  } else if (call.name === 'print') {
    parts.push(element('p', 'gave', `It wrote ${lineCount(call.printed) === 1 ? 'this line' : 'these lines'} `
      + 'to standard output:'), element('pre', 'printed', call.printed));
  }
  return parts;
}

// The call, which opens to show the member's code and what the call did,
// under a summary: the call in words, unless told otherwise. The code is
// drawn once the class's header is had.
function drawInside(call, summaryText = callInWords(call)) {
  const inside = element('details', 'inside');
  inside.dataset.call = call.name;
  const summary = element('summary');
  summary.append(element('code', 'call', summaryText));
  inside.append(summary);
  const body = element('div', 'inside-body');
  const code = element('pre', 'member-code');
  code.tabIndex = 0;
  code.setAttribute('aria-label', `The class's code for ${call.name}()`);
  if (sourcesAreHad()) {
    code.append(...drawSource(memberListing(call.name)));
  } else {
    code.textContent = 'The class\'s code is being had.';
    sources()
      .then(() => code.replaceChildren(...drawSource(memberListing(call.name))))
      .catch((error) => { code.textContent = `The class's code could not be had: ${error.message}`; });
  }
  const did = element('div', 'what-it-did');
  did.append(...drawWhatItDid(call));
  body.append(code, did);
  inside.append(body);
  return inside;
}
