// The page in Chromium, opened from disk with every network request blocked and logged: each
// case's list is classified in it, and its downloads, summary and messages are compared with the
// command-line program's for the same list and choices.
//   node page_test.js PAGE PROGRAM GENERATOR
const { chromium } = require('playwright-core');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [pageFile, program, generator] = process.argv.slice(2).map((file) => path.resolve(file));
const kExample = path.join(__dirname, '../../examples/Dane_PR2/liczby.txt');
const kNames = ['przez2.txt', 'przez8.txt', 'maxmin.txt'];

function generated(...options) {
  return spawnSync(generator, options, { maxBuffer: 1 << 30 }).stdout;
}
const utf16 = (bom, text) => Buffer.concat([Buffer.from(bom), Buffer.from(text, 'utf16le')]);

// Each case: its list's bytes, the page's choices (count, all numerals, CR LF line ends) and
// the language of the page and of the program.
const kCases = [
  { name: 'the example list', list: fs.readFileSync(kExample) },
  { name: 'the example list, its first 10 numerals, CR LF', list: fs.readFileSync(kExample), count: 10, crlf: true },
  { name: 'four million numerals', list: generated('--count', '4000000', '--seed', '7'), all: true },
  // The run stops reading long before the end, and the next run reads its own list only.
  { name: 'four million numerals, the first 1000', list: generated('--count', '4000000', '--seed', '8') },
  { name: 'one numeral of 10^7 digits', list: Buffer.from('1'.repeat(9999997) + '000\n'), all: true },
  // Each long numeral is kept as it comes and dropped again from the results where its value
  // does not belong: the odd ones from both, from what is kept (1 MiB), and from what is made
  // into Blobs (10^7 digits).
  { name: 'long numerals dropped again: odd ones, then one not divisible by 8', all: true,
    list: Buffer.from('10\n1000\n' + '1'.repeat(1 << 20) + '\n' + '1'.repeat(1e7) + '\n110\n' +
                      '1'.repeat(9e6) + '10\n1000\n') },
  { name: 'a list with CR LF line ends', list: Buffer.from('101\r\n1000\r\n0\r\n111\r\n'), all: true },
  { name: 'a list with a byte-order mark', list: Buffer.from('\ufeff110\n1\n1000\n'), all: true },
  { name: 'stray bytes', list: Buffer.from('10\n1a0\n1000\n10\u00e91\n2\n'), all: true },
  { name: 'stray bytes, in Polish', list: Buffer.from('10\n1a0\n1000\n10\u00e91\n'), all: true, language: 'pl' },
  { name: 'a list shorter than the count', list: Buffer.from('10\n11\n1000\n') },
  { name: 'a list shorter than a count chosen', list: Buffer.from('10\n11\n1000\n'), count: 5 },
  { name: 'a list shorter than the count, in Polish', list: Buffer.from('10\n11\n1000\n'), language: 'pl' },
  { name: 'UTF-16 with its mark', list: utf16([0xff, 0xfe], '10\r\n1000\r\n111\r\n'), all: true },
  { name: 'UTF-16 without a mark', list: Buffer.from('1\u00000\u0000\n\u0000', 'latin1'), all: true },
  { name: 'an empty file', list: Buffer.alloc(0) },
  { name: 'an empty file, in Polish', list: Buffer.alloc(0), language: 'pl' },
  { name: 'no numeral', list: Buffer.from(' \n\n\t\n') },
];

// A list changed after it was chosen, which the browser then refuses to read: the page says so as
// the program says of a list it can't read, in the page's language, with the browser's reason.
const kUnreadable = [
  { name: 'a list changed after it was chosen', words: "can't be read" },
  { name: 'a list changed after it was chosen, in Polish', language: 'pl', words: 'nie da się go odczytać' },
];

const kLocales = { en: 'C.UTF-8', pl: 'pl_PL.UTF-8' };

// What the command-line program writes and says for `c`, run where its list is.
function commandLine(c, folder) {
  const count = c.all ? ['-a'] : c.count ? ['-n', String(c.count)] : [];
  const run = spawnSync(program, ['-s', ...count, 'liczby.txt'], {
    cwd: folder,
    env: { ...process.env, LC_ALL: kLocales[c.language ?? 'en'], LANGUAGE: '' },
    maxBuffer: 1 << 30,
  });
  const results = run.status !== 0 ? [] : kNames.map((name) => {
    const bytes = fs.readFileSync(path.join(folder, name));
    return c.crlf ? Buffer.from(bytes.toString('latin1').replace(/\n/g, '\r\n'), 'latin1') : bytes;
  });
  return { results, summary: run.stdout.toString(), messages: run.stderr.toString() };
}

// What the page offers and says for `c`.
async function inThePage(page, c, file) {
  await page.selectOption('#language', c.language ?? 'en');
  await page.waitForSelector(`#classify:text-is("${c.language === 'pl' ? 'Klasyfikuj' : 'Classify'}")`);
  await page.setInputFiles('#list', file);
  await page.setChecked('#all', Boolean(c.all));
  if (!c.all) await page.fill('#count', String(c.count ?? 1000));
  await page.setChecked('#crlf', Boolean(c.crlf));
  c.beforeClassifying?.();
  await page.evaluate(() => { document.body.dataset.state = 'asked'; });
  await page.click('#classify');
  await page.waitForSelector('body[data-state=classified], body[data-state=failed]', { timeout: 300000 });
  const results = [];
  if (await page.evaluate(() => document.body.dataset.state) === 'classified') {
    for (const [index, name] of kNames.entries()) {
      // Chromium refuses a download that follows another too closely, as a page forcing
      // downloads on its user would.
      await page.waitForTimeout(300);
      const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-' + index)]);
      if (download.suggestedFilename() !== name) throw new Error(`offered ${download.suggestedFilename()} as ${name}`);
      results.push(fs.readFileSync(await download.path()));
    }
    await page.waitForTimeout(300);
    await page.waitForSelector('#download-zip');
    const [zip] = await Promise.all([page.waitForEvent('download'), page.click('#download-zip')]);
    const unzipped = unzip(await zip.path());
    if (zip.suggestedFilename() !== 'wyniki.zip' || !kNames.every((name, index) => unzipped[name]?.equals(results[index]))) {
      throw new Error('wyniki.zip does not hold the three results');
    }
  }
  return { results, summary: await page.textContent('#summary'), messages: await page.textContent('#messages') };
}

// The files that the zip archive `file` holds, by name, as Python's zipfile reads them.
function unzip(file) {
  const script = 'import base64, json, sys, zipfile\n' +
    'z = zipfile.ZipFile(sys.argv[1]); assert z.testzip() is None\n' +
    'print(json.dumps({n: base64.b64encode(z.read(n)).decode() for n in z.namelist()}))';
  const read = spawnSync('python3', ['-c', script, file], { maxBuffer: 1 << 30 });
  if (read.status !== 0) throw new Error(read.stderr.toString());
  return Object.fromEntries(Object.entries(JSON.parse(read.stdout)).map(([name, bytes]) => [name, Buffer.from(bytes, 'base64')]));
}

// Each check: the folders of results it is given (a file's bytes by its path, the folder first),
// whether they are chosen as a folder or as files, and the count and language of the run.
const kExampleResults = (() => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'klasyfikator-example-'));
  spawnSync(program, ['-i', kExample, '-o', folder]);
  const results = Object.fromEntries(kNames.map((name) => [name, fs.readFileSync(path.join(folder, name))]));
  fs.rmSync(folder, { recursive: true });
  return results;
})();
const resultsIn = (folder, results) =>
  Object.fromEntries(Object.entries(results).map(([name, bytes]) => [folder + '/' + name, bytes]));
const changed = (bytes) => Buffer.from(bytes.toString().replace(/\n[01]+\n/, '\n1111\n'));
const kChecks = [
  { name: 'right results, chosen as files', files: resultsIn('.', kExampleResults) },
  { name: 'a folder of right results', folder: 'jan', files: resultsIn('jan', kExampleResults) },
  {
    name: 'a folder of students\' folders, one wrong and one missing a file, in Polish', folder: 'klasa', language: 'pl',
    files: {
      ...resultsIn('klasa/ala', kExampleResults),
      ...resultsIn('klasa/jan', { ...kExampleResults, 'przez8.txt': changed(kExampleResults['przez8.txt']) }),
      ...resultsIn('klasa/ola', { 'przez2.txt': kExampleResults['przez2.txt'], 'maxmin.txt': Buffer.from('0\n0\n') }),
    },
  },
  { name: 'results of the whole list, checked against the first 1000', files: resultsIn('.', { 'maxmin.txt': Buffer.from('1\r\n2\r\n') }) },
];

// What the command-line program says of check `c` in `folder`, where the list and the results
// are, and what the page says.
function checkedByCommandLine(c, folder, folders) {
  const run = spawnSync(program, [...folders.map((name) => '--check=' + name), 'liczby.txt'], {
    cwd: folder,
    env: { ...process.env, LC_ALL: kLocales[c.language ?? 'en'], LANGUAGE: '' },
  });
  return { status: String(run.status), report: run.stdout.toString(), messages: run.stderr.toString() };
}
async function checkedInThePage(page, c, folder, list) {
  await page.selectOption('#language', c.language ?? 'en');
  await page.waitForSelector(`#check:text-is("${c.language === 'pl' ? 'Sprawdź' : 'Check'}")`);
  await page.setInputFiles('#list', list);
  await page.setChecked('#all', false);
  await page.fill('#count', '1000');
  await page.evaluate(() => { for (const id of ['results', 'folder']) document.getElementById(id).value = ''; });
  if (c.folder) await page.setInputFiles('#folder', path.join(folder, c.folder));
  else await page.setInputFiles('#results', Object.keys(c.files).map((name) => path.join(folder, name)));
  await page.evaluate(() => { document.body.dataset.state = 'asked'; });
  await page.click('#check');
  await page.waitForSelector('body[data-state=checked]', { timeout: 300000 });
  return {
    status: await page.evaluate(() => document.body.dataset.checkStatus),
    report: await page.textContent('#report'),
    messages: await page.textContent('#check-messages'),
  };
}

function differences(expected, found) {
  const found_differences = [];
  if (expected.results && expected.results.length !== found.results.length) {
    found_differences.push(`${found.results.length} results offered, ${expected.results.length} expected`);
  }
  (expected.results ?? []).forEach((bytes, index) => {
    if (found.results[index] && !bytes.equals(found.results[index])) found_differences.push(`${kNames[index]} differs`);
  });
  for (const shown of ['summary', 'messages', 'report', 'status'].filter((key) => key in expected)) {
    if (expected[shown] !== found[shown]) {
      found_differences.push(`${shown}: expected\n${expected[shown]}\n  found\n${found[shown]}`);
    }
  }
  return found_differences;
}

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  const context = await browser.newContext({ acceptDownloads: true, locale: 'en-GB' });
  const requests = [];
  await context.route('**/*', (route) => {
    const url = route.request().url();
    if (/^(file|blob|data):/.test(url)) return route.continue();
    requests.push(url);
    return route.abort();
  });
  const page = await context.newPage();
  const errors = [];
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(String(error)));
  await page.goto('file://' + pageFile);
  await page.waitForSelector('body[data-state=ready]');

  // The page speaks the browser's language until its user chooses another.
  let failed = 0;
  for (const [locale, language, word] of [['pl-PL', 'pl', 'Klasyfikuj'], ['en-GB', 'en', 'Classify'], ['de-DE', 'en', 'Classify']]) {
    const in_locale = await browser.newContext({ locale });
    const opened = await in_locale.newPage();
    await opened.goto('file://' + pageFile);
    await opened.waitForSelector('body[data-state=ready]');
    const found = await opened.evaluate(() => [document.documentElement.lang, document.getElementById('language').value, document.getElementById('classify').textContent]);
    const right = found.join(' ') === [language, language, word].join(' ');
    console.log(`${right ? 'ok' : 'FAILED'}: a browser in ${locale} is spoken to in ${language}${right ? '' : `: found ${found.join(', ')}`}`);
    failed += right ? 0 : 1;
    await in_locale.close();
  }

  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'klasyfikator-page-'));
  for (const [index, c] of kCases.entries()) {
    const folder = path.join(work, String(index));
    fs.mkdirSync(folder);
    const file = path.join(folder, 'liczby.txt');
    fs.writeFileSync(file, c.list);
    const expected = commandLine(c, folder);
    const found = await inThePage(page, c, file).catch((error) => {
      console.log(`FAILED: ${c.name}: ${error.message}`);
      process.exit(1);
    });
    const wrong = differences(expected, found);
    console.log(`${wrong.length === 0 ? 'ok' : 'FAILED'}: ${c.name}`);
    wrong.forEach((difference) => console.log('  ' + difference));
    failed += wrong.length === 0 ? 0 : 1;
    fs.rmSync(folder, { recursive: true });
  }
  for (const c of kUnreadable) {
    const file = path.join(work, 'liczby.txt');
    fs.writeFileSync(file, '10\n');
    const found = await inThePage(page, { ...c, all: true, beforeClassifying: () => fs.writeFileSync(file, '10\n11\n') }, file);
    // Chromium's reason, not a stream's "network error".
    const said = new RegExp(`^klasyfikator: liczby\\.txt: ${c.words}: The requested file could not be read\\b.*\n$`);
    const right = found.results.length === 0 && said.test(found.messages) && found.summary === '';
    console.log(`${right ? 'ok' : 'FAILED'}: ${c.name}${right ? '' : `: ${found.results.length} results offered, said ${found.messages}`}`);
    failed += right ? 0 : 1;
  }
  for (const [index, c] of kChecks.entries()) {
    const folder = path.join(work, 'check' + index);
    const list = path.join(folder, 'liczby.txt');
    for (const [name, bytes] of Object.entries({ 'liczby.txt': fs.readFileSync(kExample), ...c.files })) {
      fs.mkdirSync(path.dirname(path.join(folder, name)), { recursive: true });
      fs.writeFileSync(path.join(folder, name), bytes);
    }
    const folders = [...new Set(Object.keys(c.files).map((name) => path.dirname(name)))].sort();
    const wrong = differences(checkedByCommandLine(c, folder, folders), await checkedInThePage(page, c, folder, list));
    console.log(`${wrong.length === 0 ? 'ok' : 'FAILED'}: checking ${c.name}`);
    wrong.forEach((difference) => console.log('  ' + difference));
    failed += wrong.length === 0 ? 0 : 1;
  }
  fs.rmSync(work, { recursive: true });
  console.log(`requests blocked: ${requests.length}; console errors: ${errors.length}`);
  [...requests, ...errors].forEach((line) => console.log('  ' + line));
  await browser.close();
  process.exit(failed === 0 && requests.length === 0 && errors.length === 0 ? 0 : 1);
})();
