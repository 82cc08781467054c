// Times the page in Chromium against the command-line program, in one run: how soon the page is
// ready after it is opened, and how long it takes to classify 4 million numerals (86 MB, --all),
// from the click to the results offered, against the program's run on the same list. The runs
// alternate; each figure is the median of the pairs' ratios. Also gives the page's size, and the
// tab's peak memory with 100 MB and 500 MB of odd numerals, which should be about the same.
//   node bench/page.js PAGE PROGRAM GENERATOR [RUNS]     (default: 7 runs)
// Needs the page (cmake --workflow --preset web) and tests/web's packages (npm ci there).
const { chromium } = require('../tests/web/node_modules/playwright-core');
const { spawnSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');

const [pageFile, program, generator] = process.argv.slice(2, 5).map((file) => path.resolve(file));
const runs = Number(process.argv[5] ?? 7);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The peak resident memory (VmHWM) of the largest renderer among process `pid` and its
// descendants, in MB: the tab's, whose page has the run's worker and the reader.
function tabPeakMemoryOf(pid) {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const parent = Number(fs.readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch { /* gone meanwhile */ }
  }
  let kilobytes = 0;
  for (const pending = [pid]; pending.length > 0;) {
    const next = pending.pop();
    if (fs.readFileSync(`/proc/${next}/cmdline`, 'utf8').includes('--type=renderer')) {
      const status = fs.readFileSync(`/proc/${next}/status`, 'utf8');
      kilobytes = Math.max(kilobytes, Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0));
    }
    pending.push(...(children.get(next) ?? []));
  }
  return Math.round(kilobytes / 1024);
}

(async () => {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'klasyfikator-page-bench-'));
  const list = path.join(work, 'liczby.txt');
  fs.writeFileSync(list, spawnSync(generator, ['--count', '4000000'], { maxBuffer: 1 << 30 }).stdout);
  fs.readFileSync(list);  // in the page cache for both
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
  const ready = [];
  const ratios = [];
  const times = { page: [], program: [] };
  for (let run = 0; run < runs; run++) {
    const page = await browser.newPage();
    const opened = performance.now();
    await page.goto('file://' + pageFile);
    await page.waitForSelector('body[data-state=ready]');
    ready.push(performance.now() - opened);
    await page.setInputFiles('#list', list);
    await page.check('#all');
    // Timed in the page, from the click to the results offered: Playwright's own steps, in the
    // hundreds of milliseconds, are no part of it.
    await page.evaluate(() => {
      document.getElementById('classify').addEventListener('click', () => { window.clicked = performance.now(); });
      new MutationObserver(() => {
        if (document.body.dataset.state === 'classified') window.classified ??= performance.now();
      }).observe(document.body, { attributes: true });
    });
    await page.click('#classify');
    await page.waitForSelector('body[data-state=classified]', { timeout: 300000 });
    const in_page = await page.evaluate(() => window.classified - window.clicked);
    await page.close();
    const started = performance.now();
    spawnSync(program, ['-a', '-i', list, '-o', work]);
    const by_program = performance.now() - started;
    times.page.push(in_page);
    times.program.push(by_program);
    ratios.push(in_page / by_program);
  }
  await browser.close();

  // The tab's memory with lists of odd numerals, whose results are tiny, each list in a browser
  // of its own.
  const memory = {};
  const ready_memory = {};
  for (const megabytes of [100, 500]) {
    const odd = path.join(work, `odd${megabytes}.txt`);
    const ten = '1011001110001111000011111000001111110000001\n'.repeat(10e6 / 44);
    fs.writeFileSync(odd, ten.repeat(megabytes / 10));
    const server = await chromium.launchServer({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
    const alone = await chromium.connect(server.wsEndpoint());
    const page = await alone.newPage();
    await page.goto('file://' + pageFile);
    await page.waitForSelector('body[data-state=ready]');
    ready_memory[megabytes] = tabPeakMemoryOf(server.process().pid);
    await page.setInputFiles('#list', odd);
    await page.check('#all');
    await page.click('#classify');
    await page.waitForSelector('body[data-state=classified]', { timeout: 300000 });
    memory[megabytes] = tabPeakMemoryOf(server.process().pid);
    await alone.close();
    await server.close();
  }
  fs.rmSync(work, { recursive: true });
  console.log(`page: ${fs.statSync(pageFile).size} bytes`);
  console.log(`ready after opening: median ${median(ready).toFixed(0)} ms, slowest ${Math.max(...ready).toFixed(0)} ms`);
  console.log(`the tab's peak memory, a list of odd numerals: 100 MB ${memory[100]} MB, 500 MB ${memory[500]} MB` +
    ` (when ready: ${ready_memory[100]} MB, ${ready_memory[500]} MB)`);
  console.log(`4 million numerals: page ${median(times.page).toFixed(0)} ms, program ${median(times.program).toFixed(0)} ms (medians); median ratio ${median(ratios).toFixed(2)}`);
})();
