// One run of the program, in a worker of its own, so that the page goes on
// answering while it runs and can end it by ending the worker. The page
// starts the worker from a script of its own making, which loads the
// program's module, stack-array.js, then program.js and this one; it sends
// the compiled module and the input's bytes. The worker instantiates the
// module, runs main once on those bytes as its standard input, and sends
// back the records the program made of its run, each with the bytes it
// wrote to standard output while the record's item was handled, then what
// it wrote and its exit status. While it reads, it sends how far it has
// read. Whatever keeps it from running is sent back as a failure.
'use strict';

// Progress is sent at most this often, however small the reads.
const progressIntervalMilliseconds = 100;

// Makes the bytes the program's standard input: a file of the worker's own
// file system that holds them without a copy, read as a file is, with each
// read told to onRead.
function giveAsStandardInput(FS, input, onRead) {
  FS.writeFile('/input', input, { canOwn: true });
  FS.close(FS.getStream(0));
  const stream = FS.open('/input', 'r');
  const operations = stream.stream_ops;
  stream.stream_ops = {
    ...operations,
    read(...call) {
      const count = operations.read(...call);
      onRead(stream.position + count);
      return count;
    },
  };
}

async function run(module, input) {
  const records = [];
  const output = [];
  const errors = [];
  let outputRecorded = 0; // the bytes of standard output that a record has taken
  let lastProgress = -Infinity; // the first read is always told
  const instance = await instantiateProgram(module, {
    recordStep(record) {
      records.push({ ...record, written: new Uint8Array(output.slice(outputRecorded)) });
      outputRecorded = output.length;
    },
    preRun: [
      (started) => {
        started.FS.init(null, (byte) => output.push(byte & 0xff), (byte) => errors.push(byte & 0xff));
        giveAsStandardInput(started.FS, input, (read) => {
          const now = performance.now();
          if (now - lastProgress >= progressIntervalMilliseconds) {
            lastProgress = now;
            postMessage({ kind: 'progress', read, total: input.length });
          }
        });
      },
    ],
  });
  const status = instance.callMain([]);
  postMessage({
    kind: 'done',
    records,
    stdout: new Uint8Array(output),
    stderr: new Uint8Array(errors),
    status,
  });
}

onmessage = ({ data }) => {
  run(data.module, data.input).catch((error) => postMessage({ kind: 'failed', message: String(error) }));
};
