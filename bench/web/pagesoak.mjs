// pagesoak: Driftwell's page played for a long time at the 1000-particle cap in
// headless Chromium, to see whether anything it holds grows. The mouse and the
// keyboard are real input events (the DevTools protocol's Input domain) over the
// drawing area, a minute at a time as frame_bench's soak plays its script: pour
// (left button held, the pointer sweeping across), settle (nothing held), pull
// (right button held, the pointer circling), streaks (V held). Every 10 s it
// weighs the page: its JavaScript heap after a full garbage collection (and as
// found, before it), the module's WebAssembly memory, the DOM's nodes and event
// listeners, the frames shown since the last sample and how many of them came
// late, and the machine's load average.
//
//   (cd tests/web && npm ci) && node bench/web/pagesoak.mjs [--minutes M] [--csv FILE]
//   bash tools/web soak [MINUTES [CSV]]
//
// --minutes M  minutes to play once the store is full (default 60; may be a fraction)
// --csv FILE   also every sample, one a line, written as it is taken
//
// It prints a line a minute as the minute ends (so a run stopped early still has
// its table; SIGINT or SIGTERM also stops it and prints what it has), then the
// means of the first 10 minutes after the cap against the last 10 (or halves of
// the time after the cap, when that is shorter than 20 minutes): each of the
// heap, the WebAssembly memory and the nodes must be within 1 %. Exit status 0
// when all three are, the page filled its store and reported no error; 1
// otherwise.
//
// A frame is a display callback (requestAnimationFrame) in which the page put
// rows on its <canvas>; it is late when it comes more than 1.5 slots of 60
// frames a second (25 ms) after the frame before, as the web frame_bench counts
// its frames apart. On a machine shared with other work the late frames follow
// the load, which each line gives.
import { appendFileSync, readFileSync, writeFileSync } from 'node:fs';
import { area, at, chromium, counters, pagefolder, serve, shot, sleep }
  from '../../tests/web/chromium.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 && i + 1 < args.length ? args[i + 1] : fallback;
};
const minutes = Number(option('--minutes', '60'));
const csv = option('--csv', null);
if (!(minutes > 0) || args.some((a) => a.startsWith('--') && !['--minutes', '--csv'].includes(a))) {
  console.error('usage: node bench/web/pagesoak.mjs [--minutes M] [--csv FILE]');
  process.exit(2);
}

const cycle = 60;                 // s: the script, played once a minute
const every = 10;                 // s between samples
const stretch = 600;              // s: the stretches compared (at most)
const bound = 1;                  // %: how far apart their means may be
const slot = 1000 / 60;           // ms
const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).map(Number);

/// What the script does at `s` seconds into its minute: the phase, and where the
/// pointer is, in drawing-area px (the fractions and paths of frame_bench's script).
function script(s) {
  if (s < 0.30 * cycle) {
    const k = (s % 4) / 4;  // a sweep there and back every 4 s, at y = 150
    return { phase: 'pour', x: 40 + Math.round(944 * (k < 0.5 ? 2 * k : 2 - 2 * k)), y: 150 };
  }
  if (s < 0.55 * cycle) return { phase: 'settled', x: 512, y: 450 };
  if (s < 0.80 * cycle) {
    const a = (2 * Math.PI * (s - 0.55 * cycle)) / 3;  // a turn every 3 s, radius 200 px
    return { phase: 'pull', x: 512 + Math.round(200 * Math.cos(a)), y: 450 + Math.round(200 * Math.sin(a)) };
  }
  return { phase: 'streaks', x: 512, y: 450 };
}

// Counts the page's frames from inside it, in fixed fields only, so that the
// counting itself leaves nothing to grow: a display callback that put rows on
// the canvas is a frame shown.
function counting() {
  const soak = { frames: 0, late: 0, worst: 0, last: 0 };
  window.pagesoak = soak;
  let put = false;
  const putImageData = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, dx, dy, w, h) {
    put = true;
    return arguments.length > 3 ? putImageData.call(this, image, x, y, dx, dy, w, h)
                                : putImageData.call(this, image, x, y);
  };
  const request = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => request((beat) => {
    put = false;
    callback(beat);
    if (!put) return;
    if (soak.last > 0) {
      const gap = beat - soak.last;
      if (gap > 1.5 * (1000 / 60)) ++soak.late;
      if (gap > soak.worst) soak.worst = gap;
    }
    soak.last = beat;
    ++soak.frames;
  });
}

const server = await serve(pagefolder);
const browser = await chromium();
let stopping = false;
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  // puppeteer's own handlers would close the browser and exit at once; this one
  // lets the run stop between two events and print what it has.
  process.removeAllListeners(signal);
  process.on(signal, () => {
    if (stopping) process.exit(1);
    stopping = true;
    console.log(`(${signal}: stopping)`);
  });
}

const samples = [];
let capped = null;  // s from the start when the store was seen full
let failed = null;  // what stopped the run, if anything went wrong
let worst = 0;      // the worst gap between two frames of the run, ms
let printed = 0;    // minutes whose line is out
const seen = { errors: [] };  // the page's errors
const mb = (b) => (b / 1048576).toFixed(3);
const clock = (s) => `${Math.floor(s / 60)}:${String(Math.floor(s % 60)).padStart(2, '0')}`;

// One line for a minute's samples: the last of its weights, its frames summed.
function row(minute) {
  const of = samples.filter((s) => s.minute === minute);
  if (of.length === 0) return;
  const last = of[of.length - 1];
  const sum = (k) => of.reduce((a, s) => a + s[k], 0);
  const worstof = Math.max(...of.map((s) => s.worst));
  console.log(`${String(minute).padStart(6)}  ${mb(last.heap).padStart(7)}  ${mb(last.wasm).padStart(7)}  ` +
              `${String(last.nodes).padStart(5)}  ${String(last.listeners).padStart(9)}  ` +
              `${String(sum('frames')).padStart(6)}  ${String(sum('late')).padStart(4)}  ` +
              `${(worstof > 0 ? worstof.toFixed(1) : '-').padStart(8)}  ${last.load[0].toFixed(2).padStart(5)}`);
}

try {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(counting);
  page.on('pageerror', (e) => seen.errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') seen.errors.push(m.text()); });
  await page.setViewport({ width: 1100, height: 850 });
  await page.goto(server.url);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  // The module's memory: emscripten keeps it in the script's global wasmMemory.
  await page.waitForFunction(() => typeof wasmMemory === 'object' && window.pagesoak.frames > 2,
                             { timeout: 20000 });
  const box = await area(page);
  console.log(`pagesoak: ${await browser.version()}, the page at ${server.url}, ` +
              `${minutes} minutes at the cap; load average ${loadavg().join(' ')}`);
  if (csv) {
    writeFileSync(csv, 't_s,minute,phase,capped,heap_bytes,heap_before_gc_bytes,heap_total_bytes,' +
                       'wasm_bytes,nodes,listeners,frames,late,worst_gap_ms,load1,load5,load15\n');
  }
  console.log('\nminute  heap MB  wasm MB  nodes  listeners  frames  late  worst ms  load1');

  const metrics = async () => Object.fromEntries(
    (await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
  let before = { frames: 0, late: 0 };
  async function sample(t, phase) {
    const raw = await metrics();
    await cdp.send('HeapProfiler.collectGarbage');
    const m = await metrics();
    // The counts so far, and the worst gap since the last sample (reset here).
    const page_ = await page.evaluate(() => {
      const now = { ...window.pagesoak, wasm: wasmMemory.buffer.byteLength };
      window.pagesoak.worst = 0;
      return now;
    });
    const load = loadavg();
    const s = {
      // The minute the sample's 10 s end in (sample n is due at n * 10 s).
      t, minute: Math.ceil(((samples.length + 1) * every) / 60), phase, capped: capped !== null && t >= capped,
      heap: m.JSHeapUsedSize, raw: raw.JSHeapUsedSize, total: m.JSHeapTotalSize, wasm: page_.wasm,
      nodes: m.Nodes, listeners: m.JSEventListeners, frames: page_.frames - before.frames,
      late: page_.late - before.late, worst: page_.worst, load,
    };
    worst = Math.max(worst, page_.worst);
    before = page_;
    samples.push(s);
    if (csv) {
      appendFileSync(csv, [s.t.toFixed(1), s.minute, s.phase, s.capped ? 1 : 0, s.heap, s.raw, s.total,
                           s.wasm, s.nodes, s.listeners, s.frames, s.late, s.worst.toFixed(1),
                           ...load].join(',') + '\n');
    }
  }

  const input = (p) => cdp.send('Input.dispatchMouseEvent', p);
  const key = (type) => cdp.send('Input.dispatchKeyEvent', {
    type, key: 'v', code: 'KeyV', windowsVirtualKeyCode: 86, nativeVirtualKeyCode: 86,
  });
  const start = performance.now();
  let phase = null, nextsample = every;
  for (;;) {
    const t = (performance.now() - start) / 1000;
    if (stopping || (capped !== null && t >= capped + minutes * 60)) break;
    const now = script(t % cycle);
    const p = at(box, now.x, now.y);
    if (now.phase !== phase) {
      // Let go of what the phase before held, then take hold of this one's.
      if (phase === 'pour') await input({ type: 'mouseReleased', ...p, button: 'left', buttons: 0, clickCount: 1 });
      if (phase === 'pull') await input({ type: 'mouseReleased', ...p, button: 'right', buttons: 0, clickCount: 1 });
      if (phase === 'streaks') await key('keyUp');
      if (phase === 'settled' && capped === null) {
        // The count the page draws, read once the heap lies on the floor (while
        // particles fly over the counters they cannot be read): full at 1000.
        const c = counters(await shot(page));
        if (c.count === 1000) capped = t;
        console.log(`(${clock(t)}: ${c.count} particles${capped !== null ? ', the cap' : ''})`);
      }
      await input({ type: 'mouseMoved', ...p, button: 'none', buttons: 0 });
      if (now.phase === 'pour') await input({ type: 'mousePressed', ...p, button: 'left', buttons: 1, clickCount: 1 });
      if (now.phase === 'pull') await input({ type: 'mousePressed', ...p, button: 'right', buttons: 2, clickCount: 1 });
      if (now.phase === 'streaks') await key('keyDown');
      phase = now.phase;
    } else if (phase === 'pour' || phase === 'pull') {
      const held = phase === 'pour' ? { button: 'left', buttons: 1 } : { button: 'right', buttons: 2 };
      await input({ type: 'mouseMoved', ...p, ...held });
    }
    if (t >= nextsample) {
      await sample(t, phase);
      nextsample += every;
      if ((samples.length * every) % 60 === 0) row(++printed);
    }
    const wait = start + (Math.floor((t * 1000) / slot) + 1) * slot - performance.now();
    await sleep(Math.max(1, wait));
  }
  if (phase === 'pour') await input({ type: 'mouseReleased', x: 0, y: 0, button: 'left', buttons: 0, clickCount: 1 });
  await shot(page, 'pagesoak-end');  // the page as the soak left it, to look at
} catch (e) {
  failed = e;
  console.error(`pagesoak: ${stopping ? '(while stopping) ' : ''}${e.stack || e}`);
} finally {
  await browser.close().catch(() => {});
  server.close();
}
for (; printed < (samples.length ? samples[samples.length - 1].minute : 0); ++printed) row(printed + 1);
process.exit(report());

/// The frames, the comparison and the summary line; the exit status.
function report() {
  const end = samples.length ? samples[samples.length - 1].t : 0;
  const after = capped === null ? [] : samples.filter((s) => s.t >= capped);
  const span = Math.min(stretch, (end - (capped ?? end)) / 2);
  const first = after.filter((s) => s.t < capped + span);
  const last = after.filter((s) => s.t > end - span);
  const frames = samples.reduce((a, s) => a + s.frames, 0);
  const late = samples.reduce((a, s) => a + s.late, 0);
  if (samples.length === 0) {
    console.log('no samples');
    return 1;
  }
  console.log(`\nframes ${frames}, late ${late} (${frames ? ((100 * late) / frames).toFixed(2) : '-'} %), ` +
              `worst gap ${worst.toFixed(1)} ms; load average ${loadavg().join(' ')} at the end, ` +
              `1-minute load over the samples ${Math.min(...samples.map((s) => s.load[0]))}-` +
              `${Math.max(...samples.map((s) => s.load[0]))}`);
  let verdict = 'fail';
  const parts = [];
  if (capped === null) {
    console.log('the store never showed 1000 particles: nothing to compare');
  } else if (first.length === 0 || last.length === 0) {
    console.log('too few samples after the cap to compare');
  } else {
    const mean = (v, k) => v.reduce((a, s) => a + s[k], 0) / v.length;
    console.log(`after the cap (at ${clock(capped)}): the ${(span / 60).toFixed(1)} minutes from ` +
                `${clock(capped)} (${first.length} samples) against those to ${clock(end)} ` +
                `(${last.length} samples), means:`);
    let all = true;
    for (const [name, k, unit] of [['JS heap', 'heap', 'MB'], ['WebAssembly memory', 'wasm', 'MB'],
                                   ['DOM nodes', 'nodes', ''], ['event listeners', 'listeners', '']]) {
      const a = mean(first, k), b = mean(last, k);
      const change = a > 0 ? (100 * (b - a)) / a : b > 0 ? Infinity : 0;
      const judged = k !== 'listeners';
      const ok = Math.abs(change) <= bound;
      if (judged) all &&= ok;
      const fig = (v) => (unit === 'MB' ? `${mb(v)} MB` : v.toFixed(1));
      console.log(`  ${name.padEnd(19)} ${fig(a).padStart(12)}  ${fig(b).padStart(12)}  ` +
                  `${(change >= 0 ? '+' : '') + change.toFixed(2)} %${judged ? (ok ? '  pass' : '  FAIL') : ''}`);
      if (judged) parts.push(`${k} ${(change >= 0 ? '+' : '') + change.toFixed(2)} %`);
    }
    if (all) verdict = 'pass';
  }
  if (seen.errors.length) {
    verdict = 'fail';
    console.log(`the page reported ${seen.errors.length} errors, the first: ${seen.errors[0]}`);
  }
  console.log(`pagesoak summary: minutes ${(end / 60).toFixed(2)} (${((end - (capped ?? end)) / 60).toFixed(2)} ` +
              `at the cap) frames ${frames} late ${late} ${parts.join(' ')} within ${bound} %: ${verdict}`);
  return verdict === 'pass' && failed === null ? 0 : 1;
}
