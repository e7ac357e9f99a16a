// The browser's frame_bench: frame_bench's script played on the page in headless
// Chromium (bench/web/webframe.cpp prints frame_bench's table on the console),
// with what a page cannot see added here: Chromium's CPU time a frame (all its
// processes, from /proc), the load average, how soon the page's first frame is
// shown after it is opened, and the size of the module. tools/web bench runs it.
//   node tests/web/bench.mjs [--frames N] [--loads N] [--profile]
// --frames N   frames of the script (default 3600, a minute)
// --loads N    times the page is opened to time its first frame (default 5)
// --profile    also trace 5 s of the pull phase in a second run, say where each
//              thread of Chromium spends a frame, and keep the trace as
//              build/web-artifacts/bench-trace.json (Perfetto or chrome://tracing
//              open it)
import { mkdirSync, readFileSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { artifacts, chromium, open, pagefolder, root, serve, sleep } from './chromium.mjs';

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? Number(args[i + 1]) : fallback;
};
const frames = option('--frames', 3600);
const loads = option('--loads', 5);
const profile = args.includes('--profile');
const benchfolder = process.env.DRIFTWELL_BENCH_PAGE || join(root, 'build/wasm/bench/web');

const loadavg = () => readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

/// CPU time so far of `pid` and every process under it, ms, by kind of process.
function cputimes(pid) {
  const stats = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const cmd = readFileSync(`/proc/${name}/cmdline`, 'utf8');
      stats.set(Number(name), {
        ppid: Number(fields[1]),
        ms: (Number(fields[11]) + Number(fields[12])) * 10,  // utime + stime, at 100 ticks a second
        kind: (cmd.match(/--type=([a-z-]+)/) || [null, 'browser'])[1],
      });
    } catch {
      // gone meanwhile
    }
  }
  const out = {};
  const visit = (p) => {
    const s = stats.get(p);
    if (!s) return;
    out[s.kind] = (out[s.kind] || 0) + s.ms;
    for (const [child, c] of stats) if (c.ppid === p) visit(child);
  };
  visit(pid);
  return out;
}

function sizes() {
  const size = (f) => statSync(join(pagefolder, f)).size;
  const js = size('driftwell.js'), wasm = size('driftwell.wasm');
  console.log(`module: driftwell.wasm ${wasm} bytes + driftwell.js ${js} bytes = ` +
              `${((wasm + js) / 1024).toFixed(1)} KB (index.html ${size('index.html')} bytes)`);
}

/// ms from opening the page to its first frame on the <canvas>, `loads` times.
async function firstframes(browser, url) {
  const times = [];
  for (let i = 0; i < loads; ++i) {
    const page = await browser.newPage();
    // Every putImageData, timed from the navigation's start: the first is the
    // black area the page starts with, the second the first frame.
    await page.evaluateOnNewDocument(() => {
      window.shown = [];
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...a) {
        window.shown.push(performance.now());
        return put.apply(this, a);
      };
    });
    await page.setViewport({ width: 1100, height: 850 });
    await page.goto(url);
    await page.waitForFunction(() => window.shown.length >= 2, { timeout: 10000 });
    times.push(await page.evaluate(() => window.shown[1]));
    await page.close();
  }
  console.log(`first frame after opening the page: median ${median(times).toFixed(0)} ms ` +
              `(${times.map((t) => t.toFixed(0)).join(', ')})`);
}

/// One run of the script; with `trace`, 5 s of the pull phase traced.
async function run(browser, url, trace) {
  const { page } = await open(browser, `${url}?frames=${frames}`);
  const pid = browser.process().pid;
  let cpu0, load0, traced;
  await new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error('the benchmark did not finish')),
                             (frames / 60 + 60) * 1000);
    page.on('console', async (m) => {
      const text = m.text();
      if (!trace) console.log(text);
      if (text.startsWith('webframe: frame 1,')) {
        cpu0 = cputimes(pid);
        load0 = loadavg();
      } else if (text.endsWith(', done')) {
        const cpu1 = cputimes(pid);
        const per = Object.keys(cpu1).map((k) => `${k} ${((cpu1[k] - (cpu0[k] || 0)) / frames).toFixed(2)}`);
        const all = Object.keys(cpu1).reduce((s, k) => s + cpu1[k] - (cpu0[k] || 0), 0);
        if (!trace) {
          console.log(`Chromium's CPU a frame, all processes: ${(all / frames).toFixed(2)} ms (${per.join(', ')})`);
          console.log(`load average: ${load0} at start, ${loadavg()} at end`);
        }
      } else if (trace && text.endsWith(', pull')) {
        await page.tracing.start({ categories: ['toplevel', 'devtools.timeline', 'blink', 'cc', 'viz',
                                                'gpu', 'v8', 'disabled-by-default-devtools.timeline'] });
        await sleep(5000);
        traced = JSON.parse(Buffer.from(await page.tracing.stop()).toString('utf8'));
      } else if (text.startsWith('frame_bench summary')) {
        clearTimeout(timer);
        done();
      }
    });
  });
  await page.close();
  return traced;
}

/// Where each thread of Chromium spends a frame, from a trace.
function summary(trace) {
  const events = trace.traceEvents || trace;
  const names = new Map(), procs = new Map();
  for (const e of events) {
    if (e.ph === 'M' && e.name === 'thread_name') names.set(`${e.pid}:${e.tid}`, e.args.name);
    if (e.ph === 'M' && e.name === 'process_name') procs.set(e.pid, e.args.name);
  }
  const frames = events.filter((e) => e.name === 'FireAnimationFrame' && e.ph === 'X').length;
  const threads = new Map();
  for (const e of events) {
    if (e.ph !== 'X' || !e.dur) continue;
    const key = `${e.pid}:${e.tid}`;
    if (!threads.has(key)) threads.set(key, { busy: 0, by: new Map() });
    const t = threads.get(key);
    if (e.cat.split(',').includes('toplevel')) t.busy += e.dur;
    else t.by.set(e.name, (t.by.get(e.name) || 0) + e.dur);
  }
  console.log(`\nprofile: ${frames} display callbacks with a frame traced; ms a frame, by thread ` +
              '(busy: its tasks; then the events inside, which may nest)');
  const rows = [...threads].filter(([, t]) => t.busy > 0).sort((a, b) => b[1].busy - a[1].busy);
  for (const [key, t] of rows.slice(0, 8)) {
    const [pid] = key.split(':');
    const name = `${procs.get(Number(pid)) || pid} / ${names.get(key) || key}`;
    const top = [...t.by].sort((a, b) => b[1] - a[1]).slice(0, 14)
      .map(([n, d]) => `${n} ${(d / 1000 / frames).toFixed(3)}`);
    console.log(`  ${name}: busy ${(t.busy / 1000 / frames).toFixed(3)}\n    ${top.join('\n    ')}`);
  }
}

const product = await serve(pagefolder);
const bench = await serve(benchfolder);
const browser = await chromium();
try {
  console.log(`Chromium ${await browser.version()}; load average ${loadavg()}`);
  sizes();
  await firstframes(browser, product.url);
  await run(browser, bench.url, false);
  if (profile) {
    const trace = await run(browser, bench.url, true);
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, 'bench-trace.json'), JSON.stringify(trace));
    summary(trace);
  }
} finally {
  await browser.close();
  product.close();
  bench.close();
}
