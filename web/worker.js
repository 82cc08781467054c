// The page's worker: the program's core runs here, so the page stays responsive while it works.
// The chosen list is read a slice at a time as the core asks for it, so it is never held whole.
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

// The core's reads of `file`, a slice at a time: while the core classifies one slice, the
// browser reads the next few (it reads several at once faster than one after another), and the
// page is told how far the reading has come. The first slices are short, so that the core starts
// soon; each is twice the last, up to kSlice.
function listOf(file) {
  const kFirstSlice = 1 << 20;
  const kSlice = 8 << 20;
  const kSlicesAhead = 4;
  let read = { at: 0, bytes: new Uint8Array(0) };
  let ahead = [];  // slices being read, in order
  const readAhead = (from) => {
    while (ahead.length < kSlicesAhead) {
      const last = ahead.at(-1);
      const at = last ? last.end : from;
      if (at >= file.size) return;
      const end = Math.min(file.size, at + (last ? Math.min(kSlice, 2 * (last.end - last.at)) : kFirstSlice));
      ahead.push({ at, end, bytes: file.slice(at, end).arrayBuffer() });
    }
  };
  return {
    copyRead(offset, pointer, capacity) {
      if (offset >= file.size) return 0;
      if (offset < read.at || offset >= read.at + read.bytes.length) return -1;
      const bytes = read.bytes.subarray(offset - read.at, offset - read.at + capacity);
      self.core.HEAPU8.set(bytes, pointer);
      return bytes.length;
    },
    async readAt(offset) {
      if (ahead.length === 0 || ahead[0].at !== offset) ahead = [];  // gone back, for a long numeral
      readAhead(offset);
      const slice = ahead.shift();
      read = { at: slice.at, bytes: new Uint8Array(await slice.bytes) };
      readAhead(offset);
      self.postMessage({ kind: 'progress', done: offset, size: file.size });
    },
  };
}

// The bytes of result `index` of the core's last run, valid until the next.
function resultBytes(core, index) {
  const start = core._resultBytes(index);
  return core.HEAPU8.subarray(start, start + core._resultSize(index));
}

async function classify(core, { file, limit, crlf }) {
  core.list = listOf(file);
  const name = cString(core, file.name);
  const status = await core.ccall('classifyChosenList', 'number', ['number', 'number', 'number'],
    [name, limit, crlf ? 1 : 0], { async: true });
  core._free(name);
  return {
    status,
    results: status !== 0 ? [] : [0, 1, 2].map((index) => new Blob([resultBytes(core, index)], { type: 'text/plain' })),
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
    self.postMessage({ kind: 'words', words: useLanguage(core, request) });
  } else if (request.kind === 'classify') {
    const answer = await classify(core, request);
    self.postMessage({ kind: 'classified', ...answer });
    // Then the three in one archive, should the page's user want them so.
    const files = ['przez2.txt', 'przez8.txt', 'maxmin.txt'].map((name, index) => ({ name, bytes: resultBytes(core, index) }));
    if (answer.status === 0 && files.every(({ bytes }) => bytes.length < 2 ** 32 - 1)) {
      self.postMessage({ kind: 'zip', zip: zipOf(files, new Date()) });
    }
  } else if (request.kind === 'check') {
    self.postMessage({ kind: 'checked', ...check(core, request) });
  }
};
