// The program's own source as the page shows it, copied into the site at
// every build: the function that gives the stack each value, with the
// lines of the calls a step made marked, and each member function of the
// class, which a call opens.
'use strict';

const programFile = 'feed_value.hpp';
const classFile = 'stack_array.hpp';

// A function of the file, found by its name where it is declared, a
// template or not: with the comment above it, through the line that ends
// it, and the number of its first line in the file.
function functionOf(text, file, name) {
  const lines = text.split('\n');
  const declaration = new RegExp(`^\\s*(template <[^>]*> )?(\\[\\[nodiscard\\]\\] )?[\\w:]+ ${name}\\(`);
  const start = lines.findIndex((line) => declaration.test(line));
  if (start < 0) {
    throw new Error(`${file} has no function ${name}`);
  }
  let first = start;
  while (first > 0 && /^\s*\/\//.test(lines[first - 1])) {
    first -= 1;
  }
  const closing = `${lines[start].match(/^\s*/)[0]}}`;
  const last = lines[start].trimEnd().endsWith('}') ? start
    : lines.findIndex((line, index) => index > start && line === closing);
  return { file, firstLine: first + 1, lines: lines.slice(first, last + 1) };
}

const sourcesAsked = new Map(); // each file's promise of its text
const sourcesHad = new Map(); // each file's text, once had, for a step to draw at once

function sourceOf(file) {
  if (!sourcesAsked.has(file)) {
    sourcesAsked.set(file, fetch(file)
      .then((response) => {
        if (!response.ok) {
          throw new Error(`${file}: ${response.status} ${response.statusText}`);
        }
        return response.text();
      })
      .then((text) => {
        sourcesHad.set(file, text);
        return text;
      })
      .catch((error) => {
        sourcesAsked.delete(file);
        throw error;
      }));
  }
  return sourcesAsked.get(file);
}

// Both files, had ahead of the steps and the class by hand that show them.
function sources() {
  return Promise.all([sourceOf(programFile), sourceOf(classFile)]);
}

function sourcesAreHad() {
  return sourcesHad.has(programFile) && sourcesHad.has(classFile);
}

// Each function's listing, found once in its file's text and kept, as a
// step draws the same ones again and again.
const listings = new Map();

function listingOf(file, name) {
  const key = `${file} ${name}`;
  if (!listings.has(key)) {
    listings.set(key, functionOf(sourcesHad.get(file), file, name));
  }
  return listings.get(key);
}

function programListing() {
  return listingOf(programFile, 'feedValue');
}

function memberListing(name) {
  return listingOf(classFile, name);
}

// The listing's lines, each numbered as in the file, those that call one of
// the operations named in calls marked.
function drawSource(listing, calls = []) {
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
    : `Marked, the lines of the calls this step made: ${calls.map((call) => `${call.name}()`).join(', ')}. `
      + insideInWords;
}
