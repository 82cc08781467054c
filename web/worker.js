// The page's worker: the program's core runs here, so the page stays responsive while it works.
// The chosen list is fed to the core a chunk at a time as it is read, so it is never held whole.
const coreReady = KlasyfikatorCore().then((core) => (self.core = core));

// Copies `text` into the core's memory as a C string; the caller frees it.
function cString(core, text) {
  const bytes = new TextEncoder().encode(text + '\0');
  const pointer = core._malloc(bytes.length);
  core.HEAPU8.set(bytes, pointer);
  return pointer;
}

// Speaks the language of `catalogue` (a .mo file's bytes, empty for English) and returns `words`
// in it.
function useLanguage(core, { catalogue, words }) {
  const pointer = core._malloc(Math.max(1, catalogue.length));
  core.HEAPU8.set(catalogue, pointer);
  core._useLanguage(pointer, catalogue.length);
  core._free(pointer);
  return words.map((english) => {
    const pointer = cString(core, english);
    const translation = core.UTF8ToString(core._translate(pointer));
    core._free(pointer);
    return translation;
  });
}

// What the reader, a worker of its own, does: reads the chosen file for the core's worker, for
// the browser's reading takes its reader's thread's time too. Told a file and a port, it reads
// the file in chunks, each twice the last from kFirst up to kLongest, and posts them in order to
// the port, as many as it is asked for, each read as soon as it is asked for. Each chunk is read,
// through a stream of its bytes, into a buffer of kLongest bytes, which comes back once the core
// has read it and is filled again: no chunk is left to the collector, so the tab's memory stays
// as it is however long the list. A chunk cut short (the file shrank) is the last.
function readerMain() {
  const kFirst = 1 << 20;
  const kLongest = 8 << 20;
  self.onmessage = ({ data: { file, port } }) => {
    const spare = [];  // buffers given back
    const streamed = async (start, end) => {
      let buffer = spare.pop() ?? new ArrayBuffer(kLongest);
      const stream = file.slice(start, end).stream().getReader({ mode: 'byob' });
      for (let length = 0; ;) {
        const { value, done } = await stream.read(new Uint8Array(buffer, length, end - start - length));
        if (done || value.byteLength === 0) return { buffer, length, last: true };
        buffer = value.buffer;
        length += value.byteLength;
        if (length === end - start) {
          stream.cancel();  // its end is not read: let go of it now, not when it is collected
          return { buffer, length, last: end === file.size };
        }
      }
    };
    // A stream that fails says only "network error": the chunk read whole says why, if it fails.
    const read = (start, end) => streamed(start, end).catch(async () => {
      const bytes = await file.slice(start, end).arrayBuffer();
      return { buffer: bytes, length: bytes.byteLength, last: end === file.size };
    });
    let at = 0;
    let size = kFirst;
    let posted = Promise.resolve();
    port.onmessage = ({ data }) => {
      if (typeof data !== 'number') {
        spare.push(data);  // a buffer given back
        return;
      }
      for (let wanted = data; wanted > 0 && at < file.size; wanted--) {
        const chunk = read(at, Math.min(file.size, at + size));
        at = Math.min(file.size, at + size);
        size = Math.min(kLongest, 2 * size);
        posted = posted.then(() => chunk).then((filled) => port.postMessage(filled, [filled.buffer]),
          (error) => port.postMessage({ failure: error.message }));
      }
    };
  };
}
const reader = new Worker(URL.createObjectURL(new Blob([`(${readerMain})()`], { type: 'text/javascript' })));

// The chunks of `file` in order, as the reader reads them: next() resolves to the next, or to
// null after the last, or rejects with the browser's reason when it could not read on; kAhead
// are asked for at first, and one more as each arrives. A chunk read is given back
// (giveBack()), to be filled again. close() ends the reading.
function chunksOf(file) {
  const kAhead = 4;
  const channel = new MessageChannel();
  const arrived = [];
  let ended = file.size === 0;
  let wake = () => {};
  channel.port1.onmessage = ({ data }) => {
    arrived.push(data);
    wake();
  };
  reader.postMessage({ file, port: channel.port2 }, [channel.port2]);
  channel.port1.postMessage(kAhead);
  return {
    async next() {
      if (ended) return null;
      if (arrived.length === 0) await new Promise((resolve) => (wake = resolve));
      const { buffer, length, last, failure } = arrived.shift();
      if (failure !== undefined) throw new Error(failure);
      channel.port1.postMessage(1);
      ended = last;
      return new Uint8Array(buffer, 0, length);
    },
    giveBack(chunk) {
      channel.port1.postMessage(chunk.buffer, [chunk.buffer]);
    },
    close() {
      channel.port1.close();
    },
  };
}

// The list as the core reads it: the worker feeds it chunk after chunk, then finishes it. A read
// that finds every chunk fed read waits for the next (nextChunk()). Feeding waits while kQueued
// chunks are fed and not read, so the list is never held whole, and stops once the core has
// stopped reading (close()). Each chunk read is handed to `spent`. Should the browser fail to read
// on, fail(reason) makes the core's next read fail, once it has read what was fed.
function fedList(spent) {
  const kQueued = 2;
  const queued = [];
  let reading = new Uint8Array(0);
  let at = 0;
  let ended = false;
  let closed = false;
  let failure;  // the browser's reason for not reading on
  let wakeCore = () => {};
  let wakeFeeder = () => {};
  return {
    // Resolves to false once the core reads no more.
    async feed(chunk) {
      if (chunk.length > 0) queued.push(chunk);
      wakeCore();
      while (!closed && queued.length > kQueued) await new Promise((resolve) => (wakeFeeder = resolve));
      return !closed;
    },
    finish() {
      ended = true;
      wakeCore();
    },
    fail(reason) {
      failure = reason;
      this.finish();
    },
    get failure() {
      return failure;
    },
    close() {
      closed = true;
      wakeFeeder();
    },
    copyFed(pointer, capacity) {
      if (at === reading.length) {
        if (queued.length === 0) return !ended ? -1 : failure === undefined ? 0 : -2;
        if (reading.length > 0) spent(reading);
        reading = queued.shift();
        at = 0;
        wakeFeeder();
      }
      const bytes = reading.subarray(at, at + capacity);
      self.core.HEAPU8.set(bytes, pointer);
      at += bytes.length;
      return bytes.length;
    },
    nextChunk() {
      return queued.length > 0 || ended ? Promise.resolve() : new Promise((resolve) => (wakeCore = resolve));
    },
  };
}

// The three results of a run, kept as the core writes them, outside the core's memory: each as
// Blobs of kPart bytes, gathered in a buffer first (the browser makes a few large Blobs faster
// than many small ones).
function keptResults() {
  const kPart = 8 << 20;
  const results = [0, 1, 2].map(() => ({ blobs: [], blobbed: 0, buffer: new Uint8Array(kPart), used: 0 }));
  return {
    keep(index, pointer, size) {
      const result = results[index];
      for (let at = 0; at < size;) {
        const bytes = self.core.HEAPU8.subarray(pointer + at, pointer + Math.min(size, at + kPart - result.used));
        result.buffer.set(bytes, result.used);
        result.used += bytes.length;
        at += bytes.length;
        if (result.used === kPart) {
          result.blobs.push(new Blob([result.buffer]));  // a copy: the buffer is used again
          result.blobbed += kPart;
          result.used = 0;
        }
      }
    },
    truncate(index, size) {
      const result = results[index];
      if (size >= result.blobbed) {
        result.used = size - result.blobbed;
        return;
      }
      while (result.blobbed > size) {
        const last = result.blobs.pop();
        result.blobbed -= last.size;
        if (result.blobbed < size) {
          result.blobs.push(last.slice(0, size - result.blobbed));
          result.blobbed = size;
        }
      }
      result.used = 0;
    },
    blobs() {
      return results.map(({ blobs, buffer, used }) => new Blob([...blobs, buffer.subarray(0, used)], { type: 'text/plain' }));
    },
  };
}

// The names of the results, in the core's order.
function resultNames(core) {
  return [0, 1, 2].map((index) => core.UTF8ToString(core._resultFileName(index)));
}

async function classify(core, { file, limit, crlf }) {
  const chunks = chunksOf(file);
  const list = (core.list = fedList((chunk) => chunks.giveBack(chunk)));
  core.results = keptResults();
  const name = cString(core, file.name);
  const running = core.ccall('classifyChosenList', 'number', ['number', 'number', 'number'],
    [name, limit, crlf ? 1 : 0], { async: true });
  running.then(() => list.close(), () => list.close());
  let fed = 0;
  try {
    for (let bytes; (bytes = await chunks.next()) !== null;) {
      if (!(await list.feed(bytes))) break;
      fed += bytes.length;
      self.postMessage({ kind: 'progress', done: fed, size: file.size });
    }
    list.finish();
  } catch (error) {
    list.fail(error.message);
  }
  chunks.close();
  const status = await running;
  core._free(name);
  return {
    status,
    results: status !== 0 ? [] : core.results.blobs(),
    summary: core.UTF8ToString(core._runSummary()),
    messages: core.UTF8ToString(core._runMessages()),
  };
}

// Checks the results in `folders` ({ name, files } each) against `list`, all put where the core
// finds them by name: in a folder of their own, read as the core reads them.
function check(core, { list, limit, folders }) {
  const blobs = [{ name: list.name, data: list }];
  for (const folder of folders) {
    const within = folder.name === '.' ? '' : folder.name + '/';  // files chosen one by one
    for (const file of folder.files) blobs.push({ name: within + file.name, data: file });
  }
  core.FS.mkdir('/chosen');
  core.FS.mount(core.FS.filesystems.WORKERFS, { blobs }, '/chosen');
  core.FS.chdir('/chosen');
  const name = cString(core, list.name);
  const names = cString(core, folders.map((folder) => folder.name + '\n').join(''));
  const status = core._checkChosenResults(name, limit, names);
  core._free(name);
  core._free(names);
  core.FS.chdir('/');
  core.FS.unmount('/chosen');
  core.FS.rmdir('/chosen');
  return {
    status,
    report: core.UTF8ToString(core._runSummary()),
    messages: core.UTF8ToString(core._runMessages()),
  };
}

self.onmessage = async (event) => {
  const core = await coreReady;
  const request = event.data;
  if (request.kind === 'language') {
    self.postMessage({ kind: 'words', words: useLanguage(core, request), resultNames: resultNames(core) });
  } else if (request.kind === 'classify') {
    const answer = await classify(core, request);
    self.postMessage({ kind: 'classified', ...answer });
    // Then the three in one archive, should the page's user want them so.
    if (answer.status === 0 && answer.results.every((blob) => blob.size < 2 ** 32 - 1)) {
      const names = resultNames(core);
      self.postMessage({ kind: 'zip', zip: await zipOf(answer.results.map((blob, index) => ({ name: names[index], blob })), new Date()) });
    }
  } else if (request.kind === 'check') {
    self.postMessage({ kind: 'checked', ...check(core, request) });
  }
};
