// The class by hand: one StackArray of the page's WebAssembly module, made
// and called an operation at a time from the buttons. The module does
// every operation, gives the record of each call, and reads every value as
// the program reads one; this script only puts what the record says into
// words, opens the call, and draws the stack.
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

// What each call gave, in one sentence, from its record alone.
const operations = {
  push(call) {
    return call.cell === undefined
      ? `push(${call.argument}) dropped ${call.argument}, silently: isFull() was ${call.before.full} before the `
        + 'push, and the stack is as it was.'
      : `push(${call.argument}) stored ${call.argument} on top, in cell [${call.cell}].`;
  },
  pop(call) {
    return call.after.size < call.before.size
      ? `pop() dropped the top value, ${call.before.top}, and gave nothing back.`
      : `pop() did nothing: isEmpty() was ${call.before.empty} before it.`;
  },
  top(call, instance) {
    if (call.before.empty) {
      return `top() gave ${call.returned}: the stack is empty, and ${call.returned} is the class's emptyTop, which `
        + `a stored ${call.returned} cannot be told from.`;
    }
    return call.returned === instance.emptyTop
      ? `top() gave ${call.returned}, which is stored, and is the class's emptyTop too: only isEmpty() tells them `
        + 'apart.'
      : `top() gave ${call.returned}.`;
  },
  clear(call) {
    return call.before.size === 0
      ? 'clear() left the stack empty: getSize() gave 0 before it and gives 0 now.'
      : `clear() emptied the stack at once: getSize() gave ${call.before.size} before it and gives `
        + `${call.after.size} now.`;
  },
  print(call) {
    const count = lineCount(call.printed);
    return { words: `print() wrote ${plural(count, 'line', 'lines')}${count > 1 ? ', bottom first' : ''}:`,
      lines: call.printed };
  },
  isFull: (call) => `isFull() gave ${call.returned}.`,
  isEmpty: (call) => `isEmpty() gave ${call.returned}.`,
  getSize: (call) => `getSize() gave ${call.returned}.`,
};

const calling = { push: 'stackPush', pop: 'stackPop', top: 'stackTop', clear: 'stackClear', print: 'stackPrint',
  isFull: 'stackIsFull', isEmpty: 'stackIsEmpty', getSize: 'stackGetSize' };

// The answer, and the call listed once with what the answer says of it
// after; a call made has its inside beside the answer and in the list.
function answerWith(said, call, made) {
  const { words, lines } = typeof said === 'string' ? { words: said } : said;
  const answer = [words];
  if (lines !== undefined) {
    answer.push(element('pre', 'printed', lines));
  }
  const inside = () => (made ? [drawInside(made, 'Inside the call')] : []);
  hand.answer.replaceChildren(...answer, ...inside());
  if (call) {
    const entry = element('li');
    const rest = words.startsWith(call) ? words.slice(call.length) : ` ${words}`;
    entry.append(element('code', 'call', call), rest, ...answer.slice(1).map((part) => part.cloneNode(true)),
      ...inside());
    hand.calls.append(entry);
  }
}

// The stack, with the cell a call wrote marked, and shown arriving where
// motion is welcome.
function drawHandStack(instance, made) {
  const state = instance.stackState();
  hand.handDrawing.classList.toggle('moving', made !== undefined && !reducedMotion.matches);
  hand.handDrawing.replaceChildren(...(state ? [drawStack('The stack', state, [], made?.cell)] : []));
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
    } else if (instance.stackState().full && instance.stackState().empty) {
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
  let made;
  if (name === 'push') {
    const value = valueOf(instance, hand.handValue, 'a value');
    if (value.refused) {
      answerWith(value.refused);
      return;
    }
    call = `push(${value.value})`;
    made = instance.stackPush(value.value);
  } else {
    made = instance[calling[name]]();
  }
  answerWith(operations[name](made, instance), call, made);
  drawHandStack(instance, made);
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
