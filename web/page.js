// The page: the user's choices, sent to the worker where the program's core runs, and what it
// answers shown. The page's words are translated by the core, from the program's catalogue.

// Marks a word for po/update.sh, which collects it into the catalogue; the core translates it.
function _(english) { return english; }

const kWords = {
  language: _('Language:'),
  about: _('Classifies a list of binary numerals as the klasyfikator program does, with the same results.'),
  offline: _('This page works without a network: it loads nothing from anywhere and sends nothing anywhere. Your list stays on this computer.'),
  list: _('List of numerals (liczby.txt):'),
  drop: _('or drop it here'),
  count: _('How many numerals:'),
  all: _('all'),
  crlf: _("CR LF line ends (for Windows' Notepad)"),
  classify: _('Classify'),
  results: _('Results:'),
  zip: _('all three (wyniki.zip)'),
  checkTitle: _('Check results'),
  checkAbout: _('Tells whether results made elsewhere are right for the list and the count chosen above, and where they first go wrong.'),
  checkFiles: _('The results (przez2.txt, przez8.txt, maxmin.txt):'),
  checkFolder: _("or their folder, or a folder of students' folders:"),
  check: _('Check'),
};
let resultNames = [];  // as the core names them

const worker = new Worker(URL.createObjectURL(new Blob(
  [document.getElementById('worker-source').textContent], { type: 'text/javascript' })));
const polishCatalogue = Uint8Array.from(
  atob(document.getElementById('polish-catalogue').textContent), (c) => c.charCodeAt(0));
let words = kWords;
let downloadUrls = [];

const element = (id) => document.getElementById(id);

function chooseLanguage(language) {
  document.documentElement.lang = language;
  element('language').value = language;
  worker.postMessage({
    kind: 'language',
    catalogue: language === 'pl' ? polishCatalogue : new Uint8Array(0),
    words: Object.values(kWords),
  });
}

function showWords(translations) {
  words = Object.fromEntries(Object.keys(kWords).map((key, index) => [key, translations[index]]));
  for (const shown of document.querySelectorAll('[data-word]')) {
    shown.textContent = words[shown.dataset.word];
  }
}

function classify() {
  const file = element('list').files[0];
  if (!file) return;
  const limit = element('all').checked ? 0 : Number(element('count').value);
  document.body.dataset.state = 'working';
  element('classify').disabled = true;
  element('progress').hidden = false;
  element('progress').removeAttribute('value');
  worker.postMessage({ kind: 'classify', file, limit, crlf: element('crlf').checked });
}

function offerDownloads(results) {
  downloadUrls.forEach((url) => URL.revokeObjectURL(url));
  downloadUrls = [];
  const downloads = element('downloads');
  downloads.textContent = '';
  if (results.length === 0) return;
  downloads.append(words.results, ' ');
  const offer = (blob, name, id) => {
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    downloadUrls.push(link.href);
    link.download = name;
    link.textContent = name;
    link.id = id;
    downloads.append(link, ' ');
  };
  results.forEach((blob, index) => offer(blob, resultNames[index], 'download-' + index));
}

function offerZip(zip) {
  if (downloadUrls.length === 0) return;  // a run failed since
  const link = document.createElement('a');
  link.href = URL.createObjectURL(zip);
  downloadUrls.push(link.href);
  link.download = 'wyniki.zip';
  link.textContent = words.zip;
  link.id = 'download-zip';
  element('downloads').append(link);
}

// The folders of results among `files`, chosen one by one or as a folder (whose files' paths
// then name their folders): { name, files } each, with the result files alone.
function foldersOf(files) {
  const folders = new Map();
  for (const file of files) {
    if (!resultNames.includes(file.name)) continue;
    const path = file.webkitRelativePath;
    const name = path ? path.slice(0, path.lastIndexOf('/')) : '.';
    if (!folders.has(name)) folders.set(name, []);
    folders.get(name).push(file);
  }
  return [...folders].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)).map(([name, files]) => ({ name, files }));
}

function check() {
  const list = element('list').files[0];
  const chosen = [...element('results').files, ...element('folder').files];
  if (!list || chosen.length === 0) return;
  const limit = element('all').checked ? 0 : Number(element('count').value);
  document.body.dataset.state = 'working';
  element('check').disabled = true;
  worker.postMessage({ kind: 'check', list, limit, folders: foldersOf(chosen) });
}

function showChecked({ status, report, messages }) {
  element('check-messages').textContent = messages;
  element('report').textContent = report;
  element('check').disabled = false;
  document.body.dataset.state = 'checked';
  document.body.dataset.checkStatus = status;
}

function showClassified({ status, results, summary, messages }) {
  element('messages').textContent = messages;
  element('summary').textContent = summary;
  offerDownloads(results);
  element('progress').hidden = true;
  element('classify').disabled = false;
  document.body.dataset.state = status === 0 ? 'classified' : 'failed';
}

worker.onmessage = ({ data }) => {
  if (data.kind === 'words') {
    showWords(data.words);
    resultNames = data.resultNames;
    element('classify').disabled = false;
    element('check').disabled = false;
    if (document.body.dataset.state === 'loading') document.body.dataset.state = 'ready';
  } else if (data.kind === 'progress') {
    element('progress').max = data.size;
    element('progress').value = data.done;
  } else if (data.kind === 'classified') {
    showClassified(data);
  } else if (data.kind === 'zip') {
    offerZip(data.zip);
  } else if (data.kind === 'checked') {
    showChecked(data);
  }
};

element('language').onchange = () => chooseLanguage(element('language').value);
element('classify').onclick = classify;
element('check').onclick = check;
element('all').onchange = () => { element('count').disabled = element('all').checked; };
const drop = element('drop');
drop.ondragover = (event) => { event.preventDefault(); drop.classList.add('over'); };
drop.ondragleave = () => drop.classList.remove('over');
drop.ondrop = (event) => {
  event.preventDefault();
  drop.classList.remove('over');
  element('list').files = event.dataTransfer.files;
};
chooseLanguage(navigator.languages.some((language) => language.startsWith('pl')) ? 'pl' : 'en');
