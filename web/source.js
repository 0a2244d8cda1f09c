// The function that gives the stack each value, as the program's source has
// it, copied into the site at every build, with the lines that a step ran
// marked: those of the class's operations that the step's record says the
// program called.
'use strict';

const sourceFile = 'feed_value.hpp';
const sourceFunction = 'inline bool feedValue(';

// The function, with the comment above it, and the number of its first line
// in the file.
function functionOf(text) {
  const lines = text.split('\n');
  const start = lines.findIndex((line) => line.startsWith(sourceFunction));
  if (start < 0) {
    throw new Error(`${sourceFile} has no ${sourceFunction}`);
  }
  let first = start;
  while (first > 0 && lines[first - 1].startsWith('//')) {
    first -= 1;
  }
  return { firstLine: first + 1, lines: lines.slice(first, lines.indexOf('}', start) + 1) };
}

let source = null; // the promise of the function's lines
let sourceHad = null; // the lines, once had, for a step to draw at once

function sourceListing() {
  source ??= fetch(sourceFile)
    .then((response) => {
      if (!response.ok) {
        throw new Error(`${sourceFile}: ${response.status} ${response.statusText}`);
      }
      return response.text();
    })
    .then((text) => {
      sourceHad = functionOf(text);
      return sourceHad;
    })
    .catch((error) => {
      source = null;
      throw error;
    });
  return source;
}

// The listing's lines, each numbered as in the file, those that call one of
// the operations named in calls marked.
function drawSource(listing, calls) {
  const nodes = [];
  listing.lines.forEach((text, index) => {
    const ran = calls.some((call) => text.includes(`stack.${call}(`));
    const line = element(ran ? 'mark' : 'span', ran ? 'line ran' : 'line');
    line.dataset.line = listing.firstLine + index;
    line.append(element('span', 'line-number', `${listing.firstLine + index}`.padStart(3)), ` ${text}`);
    nodes.push(line, '\n');
  });
  return nodes;
}

function callsInWords(calls) {
  return calls.length === 0
    ? 'No line of it ran at this step: the program calls it only for a value it has read.'
    : `Marked, the lines of the calls this step made: ${calls.map((call) => `${call}()`).join(', ')}.`;
}
