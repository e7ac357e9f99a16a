// Driftwell's page as an app, in headless Chromium: installable, playing offline,
// replaced by a new build, full screen on a phone, and steady through what
// browsers do to pages (hidden, resized, turned, its pixels lost, files missing
// or damaged), with its Content-Security-Policy never breached. One browser for
// them all; pages that keep a service worker or meet a fault get a browser
// context of their own. Screenshots are kept in build/web-artifacts/.
//   node --test tests/web/app.test.mjs      (tools/web test builds the page first)
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { cpSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  area, at, chromium, counters, open, opened, pagefolder, pageshot, png, root, running, serve,
  shot, sleep,
} from './chromium.mjs';

let browser;
const servers = [];
const scratch = mkdtempSync(join(tmpdir(), 'driftwell-app-'));

let page0;
/// The page's folder as built, served for the tests that change nothing in it.
const s0 = () => page0;

before(async () => {
  browser = await chromium();
  page0 = await server(pagefolder);
});
after(async () => {
  for (const s of servers) s.stop();
  await browser?.close();
  rmSync(scratch, { recursive: true, force: true });
});
// No page opened by a test met a Content-Security-Policy violation.
afterEach(() => {
  const violations = opened.splice(0).flatMap((seen) => seen.violations);
  assert.deepEqual(violations, []);
});

/// A copy of the page's folder in the scratch folder, at `name`/`path`.
function copy(name, path = '') {
  const folder = join(scratch, name, path);
  mkdirSync(folder, { recursive: true });
  cpSync(pagefolder, folder, { recursive: true });
  return folder;
}

/// A server for `folder` (on `port`, or any free one) that can be stopped for
/// good, as a network that went away; stopped when the tests are done.
async function server(folder, port = 0) {
  const s = await serve(folder, port);
  s.stop = () => {
    s.close();
    s.closeAllConnections();
  };
  servers.push(s);
  return s;
}

/// Waits until the page is controlled by its service worker (which keeps its files).
async function kept(page) {
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null,
                             { timeout: 15000 });
}

/// Lit pixels of picture `p` within `r` px of (x, y), in the picture's pixels.
function near(p, x, y, r) {
  let n = 0;
  for (let j = Math.max(0, Math.round(y - r)); j < Math.min(p.h, y + r); ++j) {
    for (let i = Math.max(0, Math.round(x - r)); i < Math.min(p.w, x + r); ++i) n += p.lit(i, j);
  }
  return n;
}

/// Waits until the module runs (it sizes the drawing area when it starts): for
/// pages shown too small to read their counters.
async function begun(page) {
  await page.waitForFunction(() => document.getElementById('driftwell').width === 1024,
                             { timeout: 5000 });
  await sleep(100);
}

/// The particles poured (the count drawn at the top-left) over `ms` while held.
async function pours(page, ms = 600) {
  const a = counters(await shot(page)).count;
  await sleep(ms);
  return counters(await shot(page)).count - a;
}

test('the page is installable from any folder of a server, with its manifest and icons', async () => {
  const folder = copy('installable', 'games/driftwell');
  const s = await server(join(scratch, 'installable'));
  const url = `${s.url}games/driftwell/`;
  // Not in a context of its own: Chromium installs nothing from those. The
  // server's port is new, and with it the origin.
  const { page, seen } = await open(browser, url);
  await running(page);
  await kept(page);
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);
  const parsed = await cdp.send('Page.getAppManifest');
  assert.equal(parsed.url, `${url}manifest.webmanifest`);
  assert.deepEqual(parsed.errors, []);

  const manifest = JSON.parse(readFileSync(join(folder, 'manifest.webmanifest'), 'utf8'));
  assert.equal(manifest.name, 'Driftwell');
  assert.equal(manifest.short_name, 'Driftwell');
  assert.ok(manifest.description.length > 10);
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display), manifest.display);
  assert.equal(manifest.orientation, 'landscape');
  assert.equal(manifest.background_color, '#000000');
  assert.equal(manifest.theme_color, '#000000');
  // Relative, so that the folder is the app wherever it is served from.
  for (const key of ['start_url', 'scope']) {
    assert.equal(new URL(manifest[key], parsed.url).href, url, key);
  }
  // The icons as served, their sizes read back from the pictures.
  const icons = manifest.icons.map((i) => ({ ...i, purpose: i.purpose || 'any' }));
  for (const want of ['192x192 any', '512x512 any', '512x512 maskable']) {
    assert.ok(icons.some((i) => `${i.sizes} ${i.purpose}` === want), want);
  }
  for (const icon of icons) {
    const bytes = await page.evaluate(async (src) => {
      const r = await fetch(src);
      return [r.headers.get('content-type'), Array.from(new Uint8Array(await r.arrayBuffer()))];
    }, icon.src);
    assert.equal(bytes[0], 'image/png', icon.src);
    const p = png(Buffer.from(bytes[1]));
    assert.equal(`${p.w}x${p.h}`, icon.sizes, icon.src);
    const edge = p.rgb(0, 0), centre = p.rgb(p.w >> 1, p.h >> 1);
    const alpha = (x, y) => p.px[(y * p.w + x) * 4 + 3];
    if (icon.purpose === 'maskable') {
      // Opaque black to the edge; the design (its tile, its blue drops) only
      // inside the circle of 40 % of the side that every launcher's mask keeps.
      let outside = 0, inside = 0;
      for (let y = 0; y < p.h; ++y) {
        for (let x = 0; x < p.w; ++x) {
          assert.equal(alpha(x, y), 255);
          const [r, g, b] = p.rgb(x, y);
          const far = Math.hypot(x + 0.5 - p.w / 2, y + 0.5 - p.h / 2) > 0.4 * p.w;
          if (r + g + b > 0) far ? ++outside : ++inside;
        }
      }
      assert.equal(outside, 0, 'drawn outside the safe zone');
      assert.ok(inside > 0.3 * p.w * p.h, `${inside} px of the design`);
    } else {
      assert.equal(alpha(0, 0), 0, `${icon.src}: transparent corner`);
      assert.deepEqual(edge, [0, 0, 0]);
    }
    assert.ok(alpha(p.w >> 1, p.h >> 1) === 255 && centre[2] > centre[0], `${icon.src} centre`);
  }
  assert.deepEqual(seen.errors, []);
  assert.deepEqual(seen.console.filter((m) => m.type === 'error' || m.type === 'warn'), []);
  await page.close();
});

test('a page opened once plays without the network, and a new build replaces it', async (t) => {
  const folder = copy('offline');
  let s = await server(folder);
  const port = new URL(s.url).port;
  const { page, seen } = await open(browser, s.url, undefined, { fresh: true });
  const box = await area(page);
  await running(page);
  await kept(page);

  await t.test('offline: the server gone, the page reloads and plays', async () => {
    s.stop();
    await page.reload();
    assert.equal((await running(page)).count, 0, 'a new run');
    const p = at(box, 512, 200);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    const n = await pours(page);
    await page.mouse.up();
    assert.ok(n > 20, `${n} particles poured offline`);
    await pageshot(page, 'offline');
    assert.deepEqual(seen.errors, []);
  });

  await t.test('the next build, once served, is what the next load plays', async () => {
    const version = (f) => readFileSync(join(f, 'sw.js'), 'utf8').match(/version = '(\w+)'/)[1];
    const old = version(folder);
    // The new build: a page that says so, its worker written as the build writes it.
    const index = join(folder, 'index.html');
    writeFileSync(index, readFileSync(index, 'utf8').replace('<title>Driftwell</title>',
                                                             '<title>Driftwell, rebuilt</title>'));
    const worker = readFileSync(join(folder, 'sw.js'), 'utf8');
    const files = [...worker.match(/const files = \[(.*)\];/)[1].matchAll(/'([^']+)'/g)]
      .map((m) => join(folder, m[1]));
    assert.ok(files.length >= 9, 'the worker keeps the page\'s files');
    execFileSync('cmake', [`-DTEMPLATE=${join(root, 'app/web/sw.js.in')}`,
                           `-DOUTPUT=${join(folder, 'sw.js')}`, `-DFILES=${files.join(';')}`,
                           '-P', join(root, 'app/web/swversion.cmake')]);
    const now = version(folder);
    assert.notEqual(now, old);
    s = await server(folder, Number(port));  // the same origin
    await page.reload();
    const until = Date.now() + 15000;
    let title;
    while ((title = await page.title().catch(() => '')) !== 'Driftwell, rebuilt') {
      assert.ok(Date.now() < until, `still "${title}"`);
      await sleep(200);
    }
    await running(page);
    // The old build's files are gone; only the new one's are kept.
    const names = await page.evaluate(() => caches.keys());
    assert.equal(names.length, 1, names.join(', '));
    assert.ok(names[0].endsWith(` ${now}`), names[0]);
    assert.deepEqual(seen.errors, []);
  });
  await page.close();
});

/// The box of element `selector` on the page, CSS px; null when it is not shown.
async function boxof(page, selector) {
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return r.width > 0 ? { x: r.left, y: r.top, w: r.width, h: r.height } : null;
  });
}

const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const turned = { ...phone, width: 844, height: 390, isLandscape: true };

test('on a phone the control under the area makes it full screen, turned to landscape', async () => {
  // Headless Chromium refuses to lock the orientation, as many browsers do: what
  // the page asks for is kept, and refused as before.
  const { page, seen } = await open(browser, s0().url, phone, {
    fresh: true,
    before: (p) => p.evaluateOnNewDocument(() => {
      window.locked = [];
      const lock = screen.orientation.lock.bind(screen.orientation);
      screen.orientation.lock = (to) => {
        window.locked.push(to);
        return lock(to);
      };
    }),
  });
  await begun(page);
  let box = await area(page);
  const control = await boxof(page, '#fullscreen');
  // A few particles poured at the right, to show where the area is.
  const cdp = await page.createCDPSession();
  const finger = (x, y) => ({ ...at(box, x, y), id: 1 });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger(900, 600)] });
  await sleep(300);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await sleep(700);
  await pageshot(page, 'phone-portrait');
  assert.ok(control, 'the control is shown');
  assert.ok(Math.abs(box.w - 390) < 0.5 && Math.abs(box.w / box.h - 4 / 3) < 0.01,
            `area ${box.w} x ${box.h}`);
  assert.ok(control.y >= box.y + box.h && control.y + control.h <= 844,
            `the control (${JSON.stringify(control)}) is under the area, on the screen`);

  // A real tap on it: full screen needs one.
  await page.touchscreen.tap(control.x + control.w / 2, control.y + control.h / 2);
  await page.waitForFunction(() => document.fullscreenElement?.id === 'stage', { timeout: 5000 });
  assert.equal(await boxof(page, '#fullscreen'), null, 'the control is hidden');
  assert.deepEqual(await page.evaluate(() => window.locked), ['landscape']);

  // The phone turned: the area as tall as the screen, at its shape, in the middle.
  await page.setViewport(turned);
  await sleep(300);
  box = await area(page);
  assert.ok(Math.abs(box.h - 390) < 0.5 && Math.abs(box.w - 520) < 0.5, `area ${box.w} x ${box.h}`);
  assert.ok(Math.abs(box.x - (844 - 520) / 2) < 0.5 && Math.abs(box.y) < 0.5, `at ${box.x}, ${box.y}`);

  // A finger pours under itself.
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [finger(700, 300)] });
  await sleep(400);
  const poured = await shot(page, 'phone-fullscreen-pouring');
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  const s = poured.w / 1024;  // picture px a drawing-area px: CSS px times the pixel ratio
  assert.ok(near(poured, 700 * s, 330 * s, 60 * s) > 200, 'particles under the finger');
  assert.ok(near(poured, 300 * s, 330 * s, 200 * s) === 0, 'and nowhere else');
  await pageshot(page, 'phone-fullscreen-landscape');

  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => !document.fullscreenElement);
  await sleep(100);
  assert.ok(await boxof(page, '#fullscreen'), 'the control is back');
  assert.deepEqual(seen.errors, []);
  await page.close();
});

test('input before the module runs is let be', async () => {
  // The module held back a while; the focus, keys and the pointer meanwhile.
  const { page, seen } = await open(browser, s0().url, undefined, {
    fresh: true,
    before: async (p) => {
      await p.setRequestInterception(true);
      p.on('request', (r) => {
        if (r.url().endsWith('/driftwell.wasm')) setTimeout(() => r.continue(), 1500);
        else r.continue();
      });
    },
  });
  await page.evaluate(() => {
    const canvas = document.getElementById('driftwell');
    window.dispatchEvent(new Event('blur'));
    window.dispatchEvent(new Event('focus'));
    document.dispatchEvent(new Event('visibilitychange'));
    window.dispatchEvent(new KeyboardEvent('keydown', { code: 'KeyV', key: 'v' }));
    canvas.dispatchEvent(new PointerEvent('pointerdown', { button: 0, buttons: 1 }));
    canvas.dispatchEvent(new PointerEvent('contextrestored'));
  });
  assert.equal(await page.$eval('#driftwell', (c) => c.width), 300, 'the module is not running yet');
  await running(page);
  assert.deepEqual(seen.errors, []);
  assert.equal(await pours(page, 300), 0, 'the press before the start pours nothing');
  await page.close();
});

test('a pour goes on steadily through what happens to the page', async (t) => {
  await t.test('hidden and shown again: the button held is let go, and the run goes on', async () => {
    const { page, seen, box } = await (async () => {
      const o = await open(browser, s0().url, undefined, { fresh: true });
      await running(o.page);
      return { ...o, box: await area(o.page) };
    })();
    const p = at(box, 400, 150);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    assert.ok(await pours(page, 400) > 10);
    // Another tab brought to the front hides the page (no frames while hidden),
    // then the page is brought back.
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    await sleep(300);
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    await sleep(700);
    await page.bringToFront();
    await other.close();
    const a = await shot(page);
    assert.equal(await pours(page, 500), 0, 'no pouring with the button still down');
    await sleep(200);
    const b = await shot(page);
    assert.ok(!Buffer.from(a.px).equals(Buffer.from(b.px)), 'the particles still move');
    await page.mouse.up();
    await page.mouse.down();
    assert.ok(await pours(page, 400) > 10, 'a new press pours');
    await page.mouse.up();
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  // The pointer held still while the area moves under it (the window resized,
  // the phone turned): the pour follows to where the pointer now is on the area.
  const cases = [
    { name: 'the window resized', from: { width: 1100, height: 850 }, to: { width: 500, height: 850 },
      press: [150, 400] },
    { name: 'the phone turned', from: phone, to: turned, press: [900, 20] },
  ];
  for (const c of cases) {
    await t.test(`${c.name}: the pour follows the pointer`, async () => {
      const { page, seen } = await open(browser, s0().url, c.from, { fresh: true });
      await begun(page);
      const p = at(await area(page), ...c.press);
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await sleep(200);
      await page.setViewport(c.to);
      await sleep(200);
      const box = await area(page);
      // The same point of the page, now over another point of the area.
      const x = (p.x - box.x) / box.scale, y = (p.y - box.y) / box.scale;
      assert.ok(Math.hypot(x - c.press[0], y - c.press[1]) > 100 && x > 50 && x < 974 &&
                y > 50 && y < 700, `the pointer now over (${x}, ${y})`);
      await sleep(600);
      const poured = await shot(page, `moved-${c.to.width}`);
      await page.mouse.up();
      const s = poured.w / 1024;
      const there = near(poured, x * s, (y + 40) * s, 50 * s);
      assert.ok(there > 1000 * s * s, `${there} px lit under the pointer`);
      assert.deepEqual(seen.errors, []);
      await page.close();
    });
  }

  await t.test('the canvas\'s pixels lost and given back: the next frame puts them all', async () => {
    // Chromium has no way to make a 2D context lose its pixels on demand: they
    // are wiped by hand and the browser's events dispatched to the canvas.
    const { page, seen } = await open(browser, s0().url, undefined, { fresh: true });
    await running(page);
    // Rows nothing is drawn in, painted white: the frames leave them be.
    const rows = (p) => {
      let white = 0;
      for (let y = 300; y < 400; ++y) white += p.rgb(512, y)[0] === 255;
      return white;
    };
    await page.$eval('#driftwell', (c) => {
      const context = c.getContext('2d');
      context.fillStyle = '#fff';
      context.fillRect(0, 300, c.width, 100);
    });
    await sleep(300);
    assert.equal(rows(await shot(page)), 100, 'rows that did not change are not put again');
    // The white rows stand for what a canvas given back holds: not the frame.
    await page.$eval('#driftwell', (c) => {
      c.dispatchEvent(new Event('contextlost'));
      c.dispatchEvent(new Event('contextrestored'));
    });
    await sleep(200);
    const p = await shot(page, 'repainted');
    assert.equal(rows(p), 0, 'every row put again');
    assert.equal(counters(p).count, 0);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });
});

test('a file missing or damaged: one line says so, and nothing else goes wrong', async (t) => {
  const junk = Buffer.from('<html>not what was asked for</html>');
  // Which file, what is served in its place (nothing: missing), and the line.
  const cases = [
    { file: 'driftwell.wasm', on: '#failed',
      line: /^Driftwell cannot start: driftwell\.wasm is missing from the server \(HTTP 404\)\.$/ },
    { file: 'driftwell.wasm', bytes: junk, on: '#failed',
      line: /^Driftwell cannot start: driftwell\.wasm is damaged .*\.$/ },
    { file: 'blob.bmp', plays: true,
      line: /^driftwell: blob\.bmp: missing \(HTTP 404\); drawing a plain disc instead$/ },
    { file: 'blob.bmp', bytes: junk, plays: true,
      line: /^driftwell: blob\.bmp: .+; drawing a plain disc instead$/ },
    { file: 'manifest.webmanifest', plays: true,
      line: /^driftwell: manifest\.webmanifest: missing \(HTTP 404\); the page plays, but cannot be installed$/ },
    { file: 'manifest.webmanifest', bytes: junk, plays: true,
      line: /^driftwell: manifest\.webmanifest: not readable as a manifest; the page plays, but cannot be installed$/ },
  ];
  for (const c of cases) {
    await t.test(`${c.file} ${c.bytes ? 'damaged' : 'missing'}`, async () => {
      const folder = copy(`${c.file}-${c.bytes ? 'damaged' : 'missing'}`);
      rmSync(join(folder, c.file));
      if (c.bytes) writeFileSync(join(folder, c.file), c.bytes);
      const s = await server(folder);
      const { page, seen } = await open(browser, s.url, undefined, { fresh: true });
      let said;
      if (c.plays) {
        await running(page);
        await sleep(500);
        said = seen.console.filter((m) => m.text.startsWith('driftwell: ')).map((m) => m.text);
      } else {
        await page.waitForSelector(`${c.on}:not([hidden])`, { timeout: 5000 });
        said = [await page.$eval(c.on, (e) => e.innerText)];
        assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
      }
      assert.equal(said.length, 1, JSON.stringify(said));
      assert.match(said[0], c.line);
      // Besides the line, only the browser's own word that the file was not found,
      // or for the browser's reading of the manifest.
      const others = seen.console.filter((m) => (m.type === 'error' || m.type === 'warn') &&
                                                !m.text.startsWith('driftwell: '));
      for (const m of others) {
        assert.ok((!c.bytes && /Failed to load resource: .* 404/.test(m.text)) ||
                  (c.file === 'manifest.webmanifest' && /^Manifest: /.test(m.text)), m.text);
      }
      assert.deepEqual(seen.errors, []);
      await page.close();
    });
  }

  await t.test('a browser without WebAssembly SIMD is told it cannot run the page', async () => {
    const { page, seen } = await open(browser, s0().url, undefined, {
      fresh: true,
      // As such a browser does: SIMD modules are not valid, and do not compile.
      before: (p) => p.evaluateOnNewDocument(() => {
        const validate = WebAssembly.validate;
        const simd = (bytes) => !validate(bytes) || new Uint8Array(bytes).includes(0xfd);
        WebAssembly.validate = (bytes) => validate(bytes) && !simd(bytes);
        WebAssembly.instantiate = () => Promise.reject(new WebAssembly.CompileError('SIMD'));
      }),
    });
    await page.waitForSelector('#failed:not([hidden])', { timeout: 5000 });
    assert.match(await page.$eval('#failed', (e) => e.innerText),
                 /^Driftwell cannot run in this browser: it needs WebAssembly with SIMD/);
    assert.deepEqual(seen.errors, []);
    assert.deepEqual(seen.console.filter((m) => m.type === 'error' || m.type === 'warn'), []);
    await page.close();
  });
});

test('the page\'s Content-Security-Policy refuses what the page does not use', async () => {
  // What the other tests check never happens, made to happen: a script written
  // into the page, and a request to another origin. Both are refused and reported.
  const { page, seen } = await open(browser, s0().url, undefined, { fresh: true });
  await running(page);
  const ran = await page.evaluate(async () => {
    const script = document.createElement('script');
    script.textContent = 'window.injected = true;';
    document.body.append(script);
    const fetched = await fetch('http://localhost:9/').then(() => true, () => false);
    await new Promise((done) => setTimeout(done, 200));
    return { injected: window.injected === true, fetched };
  });
  assert.deepEqual(ran, { injected: false, fetched: false });
  await sleep(200);
  assert.equal(seen.violations.length, 2, seen.violations.join('\n'));
  assert.match(seen.violations[0], /^securitypolicyviolation: script-src-elem inline$/);
  assert.match(seen.violations[1], /^securitypolicyviolation: connect-src http:\/\/localhost:9\//);
  seen.violations.length = 0;  // expected here, not a failure of the page
  await page.close();
});
