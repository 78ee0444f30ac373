// The web page in headless Chromium, for the page's tests and measurements:
// the site served from its folder as a static host would, and keys given as
// a person gives them (key events), a paste through xterm.js's own paste, or
// bytes that arrive in one go (xterm.js's input, as typed).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const kTypes = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
};

// Serves `root` on a free local port; resolves to the server.
export async function serveSite(root) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(root, name === '/' ? 'index.html' : path.normalize(name));
    fs.readFile(file, (err, data) => {
      if (err || !file.startsWith(root)) {
        res.writeHead(404);
        res.end();
        return;
      }
      res.writeHead(200, { 'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return server;
}

// Chromium, headless, with a profile of its own that is removed afterwards.
export async function launchBrowser(nodeModules) {
  const require = createRequire(path.join(nodeModules, 'package.json'));
  const puppeteer = require('puppeteer-core');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'simeq-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.SIMEQ_CHROMIUM || '/usr/bin/chromium',
    headless: false,  // --headless is among the arguments, as given
    args,
    defaultViewport: { width: 1100, height: 900 },
  });
  browser.removeProfile = () => fs.rmSync(profile, { recursive: true, force: true });
  return browser;
}

// A tab with the page loaded, its program waiting for the first key.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error(`page error: ${e.message}`));
  await page.goto(url);
  await page.waitForFunction(() => window.simeqPage && window.simeqPage.waiting);
  return page;
}

export const state = (page) =>
  page.evaluate(() => ({ ended: window.simeqPage.ended, waits: window.simeqPage.waits,
                         waiting: window.simeqPage.waiting, runs: window.simeqPage.runs.length }));

// Waits until the program waits for a key again (after `waits` waits) or the
// run has ended.
export async function untilWaiting(page, waits) {
  await page.waitForFunction(
      (w) => window.simeqPage.ended || (window.simeqPage.waiting && window.simeqPage.waits > w),
      { timeout: 10000 }, waits);
}

// One key as a keyboard gives it: a character, Enter, Escape, Backspace, a
// letter with Ctrl held, or a key by its name (Delete, ArrowUp, F1).
export async function pressKey(page, c) {
  const code = c.charCodeAt(0);
  if (c === '\r' || c === '\n') return page.keyboard.press('Enter');
  if (code === 27) return page.keyboard.press('Escape');
  if (code === 8 || code === 127) return page.keyboard.press('Backspace');
  if (c.length > 1) return page.keyboard.press(c);
  if (code >= 1 && code <= 26) {
    await page.keyboard.down('Control');
    await page.keyboard.press(`Key${String.fromCharCode(64 + code)}`);
    return page.keyboard.up('Control');
  }
  return page.keyboard.type(c);
}

// Bytes that arrive in one go, as from a terminal that sends keys typed
// ahead together: one onData of xterm.js, given as typed input.
export async function sendAtOnce(page, text) {
  await page.evaluate((t) => window.simeqPage.term.input(t, true), text);
}

// Text pasted into the terminal, marked as pasted while the program has
// bracketed paste on.
export async function paste(page, text) {
  await page.evaluate((t) => window.simeqPage.term.paste(t), text);
}

export const run = (page, n) =>
  page.evaluate((i) => {
    const r = window.simeqPage.runs[i < 0 ? window.simeqPage.runs.length + i : i];
    return { input: r.input, output: r.output.join(''), status: r.status };
  }, n);

// What the native program writes at a terminal for the same chunks of keys,
// each given once it waits for a key: its bytes (one character each) and
// exit status.
export function ptyRun(replay, simeq, chunks, argument) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'simeq-pty-'));
  const file = path.join(dir, 'chunks.json');
  fs.writeFileSync(file, JSON.stringify(chunks));
  const args = [replay, simeq, file].concat(argument === undefined ? [] : [argument]);
  const r = spawnSync('python3', args, { maxBuffer: 1 << 26 });
  fs.rmSync(dir, { recursive: true, force: true });
  if (r.status !== 0) throw new Error(`pty run failed: ${r.stderr}`);
  return { output: r.stdout.toString('latin1'), status: Number(r.stderr.toString().trim()) };
}

// Steps of keys given to the page's current run; each step's keys become one
// chunk of the pty run.
export class Steps {
  constructor(page) {
    this.page = page;
    this.marks = [];
  }

  async start() {
    const s = await state(this.page);
    this.waits = s.waits;
    this.runIndex = s.runs - 1;
    this.marks = [0];
  }

  // Does `give` (which gives keys), then waits until the program waits for a
  // key again or its run has ended. False when the run had ended already.
  async step(give) {
    if ((await state(this.page)).ended) return false;
    await give();
    await untilWaiting(this.page, this.waits);
    const s = await state(this.page);
    this.waits = s.waits;
    this.marks.push((await run(this.page, this.runIndex)).input.length);
    return true;
  }

  ended() {
    return state(this.page).then((s) => s.ended);
  }

  // The run's keys as chunks, its output and exit status.
  async result() {
    await this.page.waitForFunction((i) => window.simeqPage.runs[i].status !== null,
                                    { timeout: 10000 }, this.runIndex);
    const r = await run(this.page, this.runIndex);
    const chunks = [];
    for (let k = 1; k < this.marks.length; ++k) {
      chunks.push(r.input.slice(this.marks[k - 1], this.marks[k]).join(''));
    }
    const rest = r.input.slice(this.marks[this.marks.length - 1]).join('');
    if (rest) chunks.push(rest);
    return { chunks: chunks.filter((c) => c.length > 0), output: r.output, status: r.status };
  }
}
