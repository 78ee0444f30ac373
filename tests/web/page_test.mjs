// The web page end to end, in headless Chromium: keys go into the page as a
// person gives them, and every byte the program writes to xterm.js must equal
// what the native program writes at a terminal (a pseudo-terminal) for the
// same keys, given at the same points; the exit status too.
//
// Usage: node page_test.mjs SITE_DIR NODE_MODULES NATIVE_SIMEQ TRANSCRIPTS PTY_REPLAY
import fs from 'node:fs';
import path from 'node:path';

import {
  launchBrowser, openPage, paste, pressKey, ptyRun, run, sendAtOnce, serveSite, state, Steps,
  untilWaiting,
} from './page_session.mjs';

const [siteDir, nodeModules, nativeSimeq, transcripts, replay] = process.argv.slice(2);
const kPasteOn = '\x1b[?2004h';
const kPasteOff = '\x1b[?2004l';
const kCtrlZ = '\x1a';

// A transcript's keys: "^c" is the control code c XOR 64, each line feed an Enter.
function transcriptKeys(name) {
  const text = fs.readFileSync(path.join(transcripts, `${name}.keys`), 'latin1');
  let keys = '';
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '^' && i + 1 < text.length) keys += String.fromCharCode(text.charCodeAt(++i) ^ 64);
    else keys += text[i] === '\n' ? '\r' : text[i];
  }
  return keys;
}

// A transcript's screen: "^c" as above, "$" at a line's end its CR LF.
function transcriptScreen(name) {
  const text = fs.readFileSync(path.join(transcripts, `${name}.screen`), 'latin1');
  let screen = '';
  for (let i = 0; i < text.length; ++i) {
    if (text[i] === '^' && i + 1 < text.length) screen += String.fromCharCode(text.charCodeAt(++i) ^ 64);
    else if (text[i] === '$' && (i + 1 === text.length || text[i + 1] === '\n')) { screen += '\r\n'; ++i; }
    else if (text[i] !== '\n') screen += text[i];
  }
  return screen;
}

// Lines of keys, each ending at an Enter (a last one may have none).
function lines(keys) {
  return keys.match(/[^\r]*\r|[^\r]+$/g) || [];
}

// Types each line key by key once the program waits for it; Ctrl-Z when the
// run has not ended by then.
async function typeLines(steps, keyLines) {
  for (const line of keyLines) {
    if (!(await steps.step(async () => {
      for (const c of line) {
        if ((await state(steps.page)).ended) return;
        await pressKey(steps.page, c);
      }
    }))) break;
  }
  await steps.step(() => pressKey(steps.page, kCtrlZ));
}

// What the bytes look like in a .screen file, around the first difference.
function difference(web, pty) {
  let i = 0;
  while (i < web.length && web[i] === pty[i]) ++i;
  const show = (s) => JSON.stringify(s.slice(Math.max(0, i - 80), i + 80));
  return `first difference at byte ${i} of ${web.length} (page) and ${pty.length} (terminal):\n` +
         `  page:     ${show(web)}\n  terminal: ${show(pty)}`;
}

const failures = [];
function check(name, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}`);
  if (!ok) failures.push(`${name}: ${detail}`);
}

// The page's run against the terminal's, byte for byte; then the case's own checks.
function compareWithTerminal(name, web, ...extra) {
  const pty = ptyRun(replay, nativeSimeq, web.chunks, web.argument);
  const same = web.output === pty.output && web.status === pty.status;
  check(name, same, same ? '' : `exit ${web.status} vs ${pty.status}; ${difference(web.output, pty.output)}`);
  for (const [what, ok] of extra) check(`${name}: ${what}`, ok, web.output.slice(-300));
  return web;
}

const server = await serveSite(path.resolve(siteDir));
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchBrowser(nodeModules);
try {
  const page = await openPage(browser, url);
  // Each case begins at the first prompt of a fresh run, started by a key.
  async function freshRun() {
    const s = await state(page);
    if (!s.ended) {
      const steps = new Steps(page);
      await steps.start();
      await steps.step(() => pressKey(page, kCtrlZ));
    }
    const before = await state(page);
    await pressKey(page, ' ');
    await page.waitForFunction((n) => window.simeqPage.runs.length > n && window.simeqPage.waiting,
                               {}, before.runs);
    const steps = new Steps(page);
    await steps.start();
    return steps;
  }

  // ---- Every transcript, typed a line at a time after its prompt ----------------
  // One with a command-line argument runs in a page whose address gives it.
  const names = fs.readdirSync(transcripts).filter((f) => f.endsWith('.keys')).map((f) => f.slice(0, -5));
  for (const name of names.sort()) {
    const args = path.join(transcripts, `${name}.args`);
    if (fs.existsSync(args)) {
      const argument = fs.readFileSync(args, 'latin1').split('\n')[0];
      const own = await openPage(browser, `${url}?arg=${encodeURIComponent(argument)}`);
      const steps = new Steps(own);
      await steps.start();
      await typeLines(steps, lines(transcriptKeys(name)));
      compareWithTerminal(`transcript ${name} (${argument})`, { ...(await steps.result()), argument });
      await own.close();
      continue;
    }
    const steps = await freshRun();
    await typeLines(steps, lines(transcriptKeys(name)));
    compareWithTerminal(`transcript ${name}`, await steps.result());
  }

  // ---- The editing keys and the keys that are characters -----------------------
  {
    const steps = await freshRun();
    await typeLines(steps, ['3\b2\r', '1\r', `99${'\x1b'}0\r`, '1,1,x\x7f3\r']);
    const web = compareWithTerminal('Backspace, Escape and Ctrl-Z', await steps.result());
    check('Backspace reaches the program as DEL', web.chunks[0] === '3\x7f2\r', JSON.stringify(web.chunks));
  }
  {
    const steps = await freshRun();
    await steps.step(async () => {
      for (const k of ['2', '5', 'Delete', '\r']) await pressKey(page, k);
    });
    await steps.step(async () => {
      for (const k of ['1', '\x03', '\x13', 'Delete', 'Delete', '\r']) await pressKey(page, k);
    });
    await typeLines(steps, ['0\r', '1,1,3\r', '1,\x03\r']);
    const web = compareWithTerminal('Delete; Ctrl-C and Ctrl-S on an input line', await steps.result());
    check('Delete is sent as its escape sequence', web.chunks[0].includes('\x1b[3~'), JSON.stringify(web.chunks));
    check('a typed control character is shown in caret form', web.output.includes('1,^C'), web.output);
  }
  {
    const steps = await freshRun();
    await typeLines(steps, ['2\r', '1\r', '0\r', '1,1']);
    compareWithTerminal('Ctrl-Z in the middle of a line', await steps.result());
  }
  {
    // One key event each, so their sequences come whole.
    const steps = await freshRun();
    await steps.step(async () => {
      for (const k of ['2', 'ArrowUp', 'ArrowLeft', 'F1', 'Home', 'PageDown', '\r']) await pressKey(page, k);
    });
    await typeLines(steps, []);
    const web = compareWithTerminal('cursor and function keys', await steps.result());
    check('the cursor keys are sent as sequences', web.chunks[0].includes('\x1b[A') || web.chunks[0].includes('\x1bOA'),
          JSON.stringify(web.chunks));
  }

  // ---- A whole problem pasted at the first prompt --------------------------------
  const fifty = transcriptKeys('fifty_equations');
  {
    const steps = await freshRun();
    await steps.step(() => paste(page, fifty.replace(/\r/g, '\n')));
    await steps.step(() => pressKey(page, kCtrlZ));
    const web = await steps.result();
    compareWithTerminal('the fifty equations pasted', web,
                        ['the piped screen',
                         web.output === kPasteOn + transcriptScreen('fifty_equations') + kPasteOff],
                        ['pasted as one marked chunk', web.chunks[0].startsWith('\x1b[200~')]);
  }

  // ---- Ctrl-C and Ctrl-S while the fifty equations' report is written ---------
  // The problem is pasted but for the Enter of its last row; that Enter and
  // the keys behind it then come in one go, as keys typed ahead do, so that
  // the key check that finds the Ctrl-C (or Ctrl-S) is the same in every run:
  // each check before it takes one of the x's.
  const allButLastEnter = fifty.slice(0, fifty.length - 1);
  const fillers = 'x'.repeat(1200);
  {
    const steps = await freshRun();
    await steps.step(() => paste(page, allButLastEnter));
    await steps.step(() => sendAtOnce(page, `\r${fillers}\x03`));
    const web = await steps.result();
    compareWithTerminal('Ctrl-C during the report', web,
                        ['in one go', web.chunks[1] === `\r${fillers}\x03`],
                        ['CONSOLE ABORT', /Runtime error: CONSOLE ABORT\r\n\r\nPgm was executing line 00\d\d in routine MAIN  \r\n\r\n\x1b\[\?2004l$/.test(web.output)],
                        ['in the middle of the matrix', web.output.length > 20000 && web.output.length < 70000]);
  }
  {
    const steps = await freshRun();
    await steps.step(() => paste(page, allButLastEnter));
    await steps.step(() => sendAtOnce(page, `\r${fillers}\x13`));
    const paused = await run(page, -1);
    await steps.step(() => pressKey(page, 'q'));
    await steps.step(() => pressKey(page, kCtrlZ));
    const web = await steps.result();
    compareWithTerminal('Ctrl-S during the report, then a key', web,
                        ['paused in the middle of the matrix', paused.output.length > 20000 && paused.output.length < 70000],
                        ['the whole report after the key', web.output === kPasteOn + transcriptScreen('fifty_equations') + kPasteOff]);
  }

  // ---- A new run after the end -------------------------------------------------
  {
    const first = await freshRun();
    await typeLines(first, lines('2\r1\r0\r1,1,3\r1,-1,1\r'));
    const one = await first.result();
    const second = await freshRun();
    await typeLines(second, lines('2\r1\r0\r1,1,3\r1,-1,1\r'));
    const two = await second.result();
    check('a new run after the end starts afresh', one.output === two.output && two.output.startsWith(`${kPasteOn}TYPE IN`),
          difference(two.output, one.output));
    const pageText = await page.evaluate(async () => {
      // Once the terminal has parsed everything written to it.
      await new Promise((resolve) => window.simeqPage.term.write('', resolve));
      const b = window.simeqPage.term.buffer.active;
      const rows = [];
      for (let y = 0; y < b.length; ++y) rows.push(b.getLine(y).translateToString(true));
      return rows.join('\n');
    });
    check('the page says how the run ended', pageText.includes('The run ended with exit status 255'), pageText);
  }
} finally {
  await browser.close();
  browser.removeProfile();
  server.close();
}

if (failures.length > 0) {
  console.error(`\n${failures.length} failed:\n${failures.join('\n\n')}`);
  process.exit(1);
}
console.log('all passed');
