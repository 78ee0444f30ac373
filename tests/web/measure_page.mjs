// Measures the web page in headless Chromium, served from its folder: how
// soon it takes the first key, how soon the README's problem, typed, and the
// fifty equations, pasted, are on screen, and how soon a Ctrl-C pressed
// during a report ends it. Medians of several runs; the screenshot of the
// README's problem solved goes to SCREENSHOT.png.
//
// Usage: node measure_page.mjs SITE_DIR NODE_MODULES TRANSCRIPTS SCREENSHOT.png [REPEATS]
import fs from 'node:fs';
import path from 'node:path';

import { launchBrowser, paste, pressKey, serveSite, state, untilWaiting } from './page_session.mjs';

const [siteDir, nodeModules, transcripts, screenshot, repeatsArg] = process.argv.slice(2);
const repeats = Number(repeatsArg || 9);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
};

function siteBytes(dir) {
  return fs.readdirSync(dir).reduce((n, f) => n + fs.statSync(path.join(dir, f)).size, 0);
}

// Times kept by the page itself: the last key given, and when the terminal
// had parsed the last write and then painted the next frame.
async function instrument(page) {
  await page.evaluate(() => {
    const p = window.simeqPage;
    const t = (p.times = { key: 0, shown: 0, painted: 0, writes: 0 });
    const write = p.term.write.bind(p.term);
    p.term.write = (data, done) =>
      write(data, () => {
        if (done) done();
        t.shown = performance.now();
        requestAnimationFrame(() => (t.painted = performance.now()));
      });
    p.term.onData(() => (t.key = performance.now()));
  });
}

// Waits until the program waits for a key (or has ended) and the terminal has
// painted everything; the times of the page.
async function settle(page, waits) {
  await untilWaiting(page, waits);
  return page.evaluate(async () => {
    const p = window.simeqPage;
    await new Promise((resolve) => p.term.write('', resolve));
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    return { ...p.times, output: p.runs[p.runs.length - 1].output.join('') };
  });
}

const fiftyKeys = fs.readFileSync(path.join(transcripts, 'fifty_equations.keys'), 'latin1');

const server = await serveSite(path.resolve(siteDir));
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchBrowser(nodeModules);
const figures = { ready: [], typed: [], pasted: [], pastedWork: [], ctrlC: [] };
let ctrlCLate = 0;
try {
  for (let r = 0; r < repeats; ++r) {
    const page = await browser.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.simeqPage && window.simeqPage.waiting);
    // performance.now() counts from the start of the navigation.
    figures.ready.push(await page.evaluate(() => window.simeqPage.waitingSince));
    await instrument(page);

    // The README's problem, typed.
    for (const line of ['2', '1', '0', '1,1,3', '1,-1,1']) {
      const s = await state(page);
      await page.keyboard.type(line);
      await page.keyboard.press('Enter');
      const t = await settle(page, s.waits);
      if (line === '1,-1,1') figures.typed.push(t.painted - t.key);
    }
    if (r === 0) await page.screenshot({ path: screenshot });

    // The fifty equations, pasted at the first prompt.
    {
      const s = await state(page);
      const t0 = await page.evaluate(() => performance.now());
      await paste(page, fiftyKeys);
      const t = await settle(page, s.waits);
      const last = await page.evaluate(() => window.simeqPage.waitingSince);
      figures.pasted.push(t.painted - t0);
      figures.pastedWork.push(last - t0);
    }

    // The fifty equations again, and Ctrl-C pressed as soon as the report
    // has begun to come.
    {
      const s = await state(page);
      await page.evaluate((keys) => {
        const p = window.simeqPage;
        const run = p.runs[p.runs.length - 1];
        p.times.reportBegun = new Promise((resolve) => {
          const before = run.written;
          const timer = setInterval(() => {
            if (run.written > before + 4000) {
              clearInterval(timer);
              resolve();
            }
          }, 0);
        });
        p.term.paste(keys);
      }, fiftyKeys);
      await page.evaluate(() => window.simeqPage.times.reportBegun);
      await pressKey(page, '\x03');
      const t = await settle(page, s.waits);
      if (t.output.includes('CONSOLE ABORT')) figures.ctrlC.push(t.painted - t.key);
      else ctrlCLate += 1;
    }
    await page.close();
  }
} finally {
  await browser.close();
  browser.removeProfile();
  server.close();
}

const row = (what, xs, limit) =>
  console.log(`${what.padEnd(58)} ${xs.length ? median(xs).toFixed(1).padStart(7) : '    n/a'} ms` +
              `  (min ${xs.length ? Math.min(...xs).toFixed(1) : '-'}, max ${xs.length ? Math.max(...xs).toFixed(1) : '-'}; limit ${limit})`);
console.log(`site folder: ${siteBytes(siteDir)} bytes (limit 1572864)`);
row('page loaded to ready for the first key', figures.ready, 500);
row('last Enter of the README problem to its report painted', figures.typed, 50);
row('fifty equations pasted to the whole report painted', figures.pasted, 300);
row('fifty equations pasted to the program waiting again', figures.pastedWork, '-');
row('Ctrl-C during the report to CONSOLE ABORT painted', figures.ctrlC, 100);
console.log(`runs where the report ended before the Ctrl-C came: ${ctrlCLate} of ${repeats}`);
