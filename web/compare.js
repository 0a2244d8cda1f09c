// A learner's own program's output, checked against the run's standard
// output, line by line and byte by byte: the first difference, named, with
// both lines as they are.
'use strict';

const newline = 0x0a;
const carriageReturn = 0x0d;

// The lines of the bytes: each with where it starts, its bytes up to its
// newline, and whether it has one.
function linesOf(bytes) {
  const lines = [];
  for (let start = 0; start < bytes.length;) {
    const end = bytes.indexOf(newline, start);
    if (end < 0) {
      lines.push({ start, bytes: bytes.subarray(start), ended: false });
      break;
    }
    lines.push({ start, bytes: bytes.subarray(start, end), ended: true });
    start = end + 1;
  }
  return lines;
}

function sameBytes(one, other) {
  return one.length === other.length && one.every((byte, index) => byte === other[index]);
}

function isBlank(byte) {
  return byte === 0x20 || byte === 0x09;
}

function withoutTrailingBlanks(bytes) {
  let end = bytes.length;
  while (end > 0 && isBlank(bytes[end - 1])) {
    end -= 1;
  }
  return bytes.subarray(0, end);
}

function endsInCarriageReturn(bytes) {
  return bytes.at(-1) === carriageReturn;
}

// A byte as it is shown on its own.
function shownByte(byte) {
  if (byte === undefined) {
    return 'nothing';
  }
  return byte >= 0x21 && byte <= 0x7e ? `"${String.fromCharCode(byte)}"` : `byte 0x${byte.toString(16).padStart(2, '0')}`;
}

// What tells the run's line and the learner's apart, in words, or null
// where nothing does.
function howTheyDiffer(expected, yours) {
  if (sameBytes(expected.bytes, yours.bytes)) {
    if (expected.ended === yours.ended) {
      return null;
    }
    return expected.ended ? 'it has no newline at its end, where the run\'s has one'
      : 'it ends in a newline, where the run\'s ends without one';
  }
  if (endsInCarriageReturn(yours.bytes) && sameBytes(yours.bytes.subarray(0, -1), expected.bytes)) {
    return 'it ends in CR LF, a Windows line end, where the run\'s ends in LF alone';
  }
  const yoursTrimmed = withoutTrailingBlanks(yours.bytes);
  const expectedTrimmed = withoutTrailingBlanks(expected.bytes);
  if (sameBytes(yoursTrimmed, expectedTrimmed)) {
    const extra = yours.bytes.length - yoursTrimmed.length - (expected.bytes.length - expectedTrimmed.length);
    return extra > 0 ? `it has ${extra === 1 ? '1 trailing space' : `${extra} trailing spaces`} more than the run's`
      : `it has ${-extra === 1 ? '1 trailing space' : `${-extra} trailing spaces`} fewer than the run's`;
  }
  let index = 0;
  while (expected.bytes[index] === yours.bytes[index]) {
    index += 1;
  }
  return `it differs from byte ${index + 1} on: the run's has ${shownByte(expected.bytes[index])} there, yours `
    + `${shownByte(yours.bytes[index])}`;
}

// The first line where the learner's output differs from the run's, with
// both lines and why, or null where the two are the same, byte for byte.
function firstDifference(expectedBytes, yoursBytes) {
  const expected = linesOf(expectedBytes);
  const yours = linesOf(yoursBytes);
  for (let index = 0; index < Math.max(expected.length, yours.length); index += 1) {
    const line = index + 1;
    if (index >= yours.length) {
      return { line, expected: expected[index], yours: null, words: `your output ends before line ${line}` };
    }
    if (index >= expected.length) {
      return { line, expected: null, yours: yours[index],
        words: `your output goes on after the run's last line, with line ${line}` };
    }
    const words = howTheyDiffer(expected[index], yours[index]);
    if (words) {
      return { line, expected: expected[index], yours: yours[index], words: `line ${line} differs: ${words}` };
    }
  }
  return null;
}

const escapes = { '\r': '\\r', '\t': '\\t', '"': '\\"', '\\': '\\\\' };

// A line as it is shown: quoted, its newline as \n, and any character that
// would not show as an escape.
function shownLine(line) {
  const text = [...new TextDecoder().decode(line.bytes)].map((character) => escapes[character]
    ?? (character < ' ' || character === '\x7f' ? `\\x${character.charCodeAt(0).toString(16).padStart(2, '0')}`
      : character)).join('');
  return `"${text}${line.ended ? '\\n' : ''}"`;
}
