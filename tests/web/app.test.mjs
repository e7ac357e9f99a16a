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

before(async () => {
  browser = await chromium();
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
    const files = ['index.html', 'page.css', 'driftwell.js', 'driftwell.wasm', 'blob.bmp',
                   'manifest.webmanifest', 'icon-192.png', 'icon-512.png',
                   'icon-maskable-512.png'].map((f) => join(folder, f));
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
