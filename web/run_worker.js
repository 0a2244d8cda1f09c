// One run of the program, in a worker of its own, so that the page goes on
// answering while it runs and can end it by ending the worker. The page
// starts the worker ahead of the run, from a script of its own making, which
// loads the program's module, stack-array.js, then program.js and this one,
// and sends it the compiled module at once: the worker instantiates it then,
// so that it is ready when the run's input comes. The input comes as bytes,
// or as the file chosen, which is read here, so that reading it is part of
// the run that Stop ends. The worker runs main once on those bytes as its
// standard input, and sends back the records the program made of its run,
// each with the bytes it wrote to standard output while the record's item
// was handled, then what it wrote, its exit status and how much of the input
// it left unread. While it reads, it sends how far it has read. Whatever
// keeps it from running is sent back as a failure. The page makes a fresh
// worker for every run, so that no run shares an instance with another.
'use strict';

// Progress is sent at most this often, however small the reads.
const progressIntervalMilliseconds = 100;

const records = [];
const output = [];
const errors = [];
let outputRecorded = 0; // the bytes of standard output that a record has taken
let lastProgress = -Infinity; // the first read is always told

// Tells the page how far the run has gone: the file loaded, or the input read.
function tellProgress(message) {
  const now = performance.now();
  if (now - lastProgress >= progressIntervalMilliseconds) {
    lastProgress = now;
    postMessage(message);
  }
}

let moduleGiven = null; // settles the promise of the instance with the page's module
const instance = new Promise((given) => { moduleGiven = given; })
  .then((module) => instantiateProgram(module, {
    recordStep(record) {
      records.push({ ...record, written: new Uint8Array(output.slice(outputRecorded)) });
      outputRecorded = output.length;
    },
    preRun: [
      (started) => started.FS.init(null, (byte) => output.push(byte & 0xff), (byte) => errors.push(byte & 0xff)),
    ],
  }));
// A failure to instantiate is told to the run that needs the instance.
instance.catch(() => {});

// The bytes of a file, read whole at once, which holds no more than the
// one copy, once the page is told that it is being read.
async function bytesOfFile(file) {
  postMessage({ kind: 'loading', total: file.size });
  return new Uint8Array(await file.arrayBuffer());
}

// Makes the bytes the program's standard input: a file of the worker's own
// file system that holds them without a copy, read as a file is, with each
// read told as progress; gives the stream.
function giveAsStandardInput(FS, input) {
  lastProgress = -Infinity; // the program's first read is told, however soon after the file's loading
  FS.writeFile('/input', input, { canOwn: true });
  FS.close(FS.getStream(0));
  const stream = FS.open('/input', 'r');
  const operations = stream.stream_ops;
  stream.stream_ops = {
    ...operations,
    read(...call) {
      const count = operations.read(...call);
      tellProgress({ kind: 'progress', read: stream.position + count, total: input.length });
      return count;
    },
  };
  return stream;
}

// Whether the bytes hold anything but the white space between items.
function holdsMoreThanSpace(bytes) {
  return bytes.some((byte) => byte !== 0x20 && (byte < 0x09 || byte > 0x0d));
}

async function run(input) {
  const started = await instance;
  const bytes = input instanceof Blob ? await bytesOfFile(input) : input;
  const stream = giveAsStandardInput(started.FS, bytes);
  const status = started.callMain([]);
  // The program leaves a file just after the last item it used.
  const unread = bytes.subarray(Math.min(stream.position, bytes.length));
  postMessage({
    kind: 'done',
    records,
    stdout: new Uint8Array(output),
    stderr: new Uint8Array(errors),
    status,
    unread: { bytes: unread.length, items: holdsMoreThanSpace(unread) },
  });
}

onmessage = ({ data }) => {
  if (data.kind === 'module') {
    moduleGiven(data.module);
  } else {
    run(data.input).catch((error) => postMessage({ kind: 'failed', message: String(error) }));
  }
};
