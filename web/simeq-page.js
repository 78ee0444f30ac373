// The page around simeq: an xterm.js terminal, and one program instance per
// run. The program reads the terminal's bytes and writes to it through the
// bridge below (its other half is src/runtime/web_console.cpp); after a run
// has ended, the next key starts a new instance. The page's address may give
// the program its command-line argument: index.html?arg=--debug.
'use strict';

(function () {
  const term = new Terminal({
    cols: 100,
    rows: 40,
    scrollback: 10000,
    cursorBlink: true,
    fontFamily: 'DejaVu Sans Mono, Menlo, Consolas, monospace',
    fontSize: 14,
  });
  term.open(document.getElementById('terminal'));
  term.focus();

  // Compiled once; each run instantiates it afresh. A host that does not
  // serve .wasm as application/wasm still works, a little later.
  const compiled = WebAssembly.compileStreaming(fetch('simeq.wasm')).catch(() =>
    fetch('simeq.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)));
  const encoder = new TextEncoder();

  // Hands control to the browser, so that it runs what is due (key events,
  // the terminal's own work) and comes back at once: a message is not held
  // back as a nested timer is.
  const yieldChannel = new MessageChannel();
  const yielded = [];
  yieldChannel.port1.onmessage = () => yielded.shift()();
  function yieldToBrowser() {
    return new Promise((resolve) => {
      yielded.push(resolve);
      yieldChannel.port2.postMessage(0);
    });
  }

  // The page's state, also for the tests: the keys each run was given and
  // every byte it wrote (one string per call, a character per byte), its exit
  // status, and whether it waits for a key (how many times it began to).
  const page = {
    term,
    runs: [],
    ended: true,
    waiting: false,
    waits: 0,
  };
  window.simeqPage = page;

  // How far the terminal may fall behind with the output before the program
  // waits, and how far it then catches up: flow control as xterm.js advises.
  const kBehindHigh = 16384;
  const kBehindLow = 4096;

  // One run's half of the bridge: the keys not yet taken, and the program's
  // output written to the terminal as it comes.
  function makeBridge(run) {
    const keys = [];  // Uint8Arrays
    let wake = null;
    let caughtUp = null;
    return {
      give(bytes) {
        keys.push(bytes);
        if (wake) wake();
      },
      takeKeys(heap, ptr, room) {
        let n = 0;
        while (keys.length > 0 && n < room) {
          const chunk = keys[0];
          const count = Math.min(room - n, chunk.length);
          heap.set(chunk.subarray(0, count), ptr + n);
          n += count;
          if (count === chunk.length) keys.shift();
          else keys[0] = chunk.subarray(count);
        }
        return n;
      },
      // A wait of 0 only yields; a negative one lasts until keys come.
      waitForKeys(ms) {
        if (ms === 0) return yieldToBrowser();
        if (keys.length > 0) return Promise.resolve();
        return new Promise((resolve) => {
          let timer = null;
          if (ms < 0) {
            page.waiting = true;
            page.waits += 1;
            page.waitingSince = performance.now();
          }
          wake = () => {
            wake = null;
            page.waiting = false;
            if (timer !== null) clearTimeout(timer);
            resolve();
          };
          if (ms > 0) timer = setTimeout(wake, ms);
        });
      },
      // Whether the terminal is now far behind.
      write(bytes) {
        run.output.push(String.fromCharCode.apply(null, bytes));
        run.written += bytes.length;
        term.write(bytes, () => {
          run.shown += bytes.length;
          if (caughtUp && run.written - run.shown <= kBehindLow) {
            const resume = caughtUp;
            caughtUp = null;
            resume();
          }
        });
        return run.written - run.shown > kBehindHigh;
      },
      waitForTerminal() {
        if (run.written - run.shown <= kBehindLow) return Promise.resolve();
        return new Promise((resolve) => (caughtUp = resolve));
      },
    };
  }

  let bridge = null;
  const argument = new URLSearchParams(location.search).get('arg');

  // main(argc, argv) of a new instance; resolves to its exit status.
  function runMain(instance) {
    const args = ['simeq'].concat(argument === null ? [] : [argument]);
    const argv = instance._malloc(4 * (args.length + 1));
    args.forEach((a, k) => instance.setValue(argv + 4 * k, instance.allocateUTF8(a), 'i32'));
    instance.setValue(argv + 4 * args.length, 0, 'i32');
    return instance.ccall('main', 'number', ['number', 'number'], [args.length, argv],
                          { async: true });
  }

  function startRun() {
    const run = {
      input: [],
      output: [],
      written: 0,
      shown: 0,
      status: null,
      started: performance.now(),
    };
    page.runs.push(run);
    page.ended = false;
    bridge = makeBridge(run);
    const ended = (status) => {
      if (run.status !== null) return;
      run.status = status;
      page.ended = true;
      page.waiting = false;
      term.write(`\r\n[The run ended with exit status ${status}. Press a key for a new run.]\r\n`);
    };
    createSimeq({
      simeqPage: bridge,
      instantiateWasm(imports, receive) {
        compiled
          .then((module) => WebAssembly.instantiate(module, imports))
          .then((instance) => receive(instance));
        return {};
      },
      print: (text) => console.log(text),
      printErr: (text) => console.error(text),
    }).then(runMain).then(ended);
  }

  term.onData((data) => {
    if (page.ended) {
      // This key only starts the new run.
      term.reset();
      startRun();
      return;
    }
    const bytes = encoder.encode(data);
    page.runs[page.runs.length - 1].input.push(String.fromCharCode.apply(null, bytes));
    bridge.give(bytes);
  });

  startRun();
})();
