// The class by hand: one StackArray of the page's WebAssembly module, made
// and called an operation at a time from the buttons. The module does
// every operation and reads every value as the program reads one; this
// script only puts what the class gave into words and draws the stack.
'use strict';

const hand = Object.fromEntries(
  ['make-form', 'hand-capacity', 'call-form', 'hand-value', 'operations', 'answer', 'hand-drawing', 'calls']
    .map((id) => [id.replace(/-(.)/g, (_, letter) => letter.toUpperCase()), document.getElementById(id)]),
);

let handModule = null; // the promise of the module's instance on the page

// An instance of the program's module on the page itself, whose main never
// runs; it is the compiled module of the runs, instantiated once.
function handInstance() {
  handModule ??= compiledModule()
    .then((module) => instantiateProgram(module, { print() {}, printErr() {} }))
    .catch((error) => {
      handModule = null;
      throw error;
    });
  return handModule;
}

// What the program's reader makes of a field's text, or the one line that
// says why it is no value.
function valueOf(instance, field, what) {
  const read = instance.readInteger(field.value);
  const range = `a whole number from ${instance.lowestValue} to ${instance.highestValue}`;
  switch (read.status) {
    case 'ok':
      return { value: read.value };
    case 'nothing':
      return { refused: `Give ${what}: ${range}.` };
    case 'outOfRange':
      return { refused: `${field.value.trim()} is out of range for ${what}, which is ${range}.` };
    default:
      return { refused: `"${field.value.trim()}" is not an integer: ${what} is ${range}.` };
  }
}

function plural(count, one, many) {
  return count === 1 ? `1 ${one}` : `${count} ${many}`;
}

// Each operation: calls the class, and says in one sentence what it gave.
const operations = {
  push(instance, value) {
    const before = instance.stackGetSize();
    instance.stackPush(value);
    return instance.stackGetSize() > before
      ? `push(${value}) stored ${value} on top.`
      : `push(${value}) dropped ${value}, silently: the stack is full, and is as it was.`;
  },
  pop(instance) {
    const before = instance.stackState();
    instance.stackPop();
    return instance.stackGetSize() < before.size
      ? `pop() dropped the top value, ${before.cells.at(-1)}, and gave nothing back.`
      : 'pop() did nothing: the stack is empty.';
  },
  top(instance) {
    const top = instance.stackTop();
    if (instance.stackIsEmpty()) {
      return `top() gave ${top}: the stack is empty, and ${top} is the class's emptyTop, which a stored `
        + `${instance.emptyTop} cannot be told from.`;
    }
    return top === instance.emptyTop
      ? `top() gave ${top}, which is stored, and is the class's emptyTop too: only isEmpty() tells them apart.`
      : `top() gave ${top}.`;
  },
  clear(instance) {
    instance.stackClear();
    return `clear() emptied the stack at once: getSize() gives ${instance.stackGetSize()}, and the cells keep `
      + 'what they held until a push writes over them.';
  },
  print(instance) {
    const lines = instance.stackPrint();
    const count = lines.split('\n').length - 1;
    return { words: `print() wrote ${plural(count, 'line', 'lines')}${count > 1 ? ', bottom first' : ''}:`, lines };
  },
  isFull: (instance) => `isFull() gave ${instance.stackIsFull()}.`,
  isEmpty: (instance) => `isEmpty() gave ${instance.stackIsEmpty()}.`,
  getSize: (instance) => `getSize() gave ${instance.stackGetSize()}.`,
};

function answerWith(said, call) {
  const { words, lines } = typeof said === 'string' ? { words: said } : said;
  const answer = [words];
  if (lines !== undefined) {
    answer.push(element('pre', 'printed', lines));
  }
  hand.answer.replaceChildren(...answer);
  if (call) {
    // The call once, and what the answer says of it after.
    const entry = element('li');
    const said = words.startsWith(call) ? words.slice(call.length) : ` ${words}`;
    entry.append(element('code', 'call', call), said, ...answer.slice(1).map((part) => part.cloneNode(true)));
    hand.calls.append(entry);
  }
}

function drawHandStack(instance) {
  const state = instance.stackState();
  hand.handDrawing.replaceChildren(...(state ? [drawStack('The stack', state)] : []));
  for (const button of hand.operations.querySelectorAll('button')) {
    button.setAttribute('aria-disabled', String(!state));
  }
}

async function makeTheStack() {
  try {
    const instance = await handInstance();
    const capacity = valueOf(instance, hand.handCapacity, 'a capacity');
    if (capacity.refused) {
      answerWith(capacity.refused);
      return;
    }
    const call = `StackArray(${capacity.value})`;
    const refused = instance.stackMake(capacity.value);
    hand.calls.replaceChildren();
    if (refused === 'std::bad_array_new_length') {
      answerWith(`${call} threw ${refused}: the class refuses a negative capacity, and one whose cells would `
        + 'take more bytes than this machine can count. There is no stack.', call);
    } else if (refused) {
      answerWith(`${call} threw ${refused}: the page's memory cannot hold ${capacity.value} cells. There is `
        + 'no stack, and the page goes on.', call);
    } else if (instance.stackIsFull() && instance.stackIsEmpty()) {
      answerWith(`${call} made a stack of capacity ${capacity.value}, which is full and empty at once.`, call);
    } else {
      answerWith(`${call} made an empty stack of capacity ${capacity.value}.`, call);
    }
    drawHandStack(instance);
  } catch (error) {
    answerWith(`The page could not make the stack: ${error.message}`);
  }
}

async function callOperation(name) {
  const instance = await handInstance();
  if (!instance.stackState()) {
    answerWith('Make the stack first.');
    return;
  }
  let call = `${name}()`;
  let said;
  if (name === 'push') {
    const value = valueOf(instance, hand.handValue, 'a value');
    if (value.refused) {
      answerWith(value.refused);
      return;
    }
    call = `push(${value.value})`;
    said = operations.push(instance, value.value);
  } else {
    said = operations[name](instance);
  }
  answerWith(said, call);
  drawHandStack(instance);
}

function wireTheClassByHand() {
  hand.makeForm.addEventListener('submit', (event) => {
    event.preventDefault();
    makeTheStack();
  });
  hand.callForm.addEventListener('submit', (event) => {
    event.preventDefault();
    callOperation('push');
  });
  for (const name of Object.keys(operations)) {
    const button = element('button', 'operation', name);
    button.type = name === 'push' ? 'submit' : 'button';
    button.setAttribute('aria-disabled', 'true');
    if (name !== 'push') {
      button.addEventListener('click', () => callOperation(name));
    }
    hand.operations.append(button);
  }
}
