// Driftwell's page in headless Chromium, driven like a user would: mouse, keys
// and touches through the browser's own input, the picture read back from
// screenshots (kept in build/web-artifacts/ to be looked at).
//   node --test tests/web/page.test.mjs      (tools/web test builds the page first)
import { after, afterEach, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import {
  area, at, chromium, counters, open, opened, pagefolder, pageshot, running, serve, shot, sleep,
} from './chromium.mjs';

let browser, server;
const scratch = mkdtempSync(join(tmpdir(), 'driftwell-pages-'));

before(async () => {
  browser = await chromium();
  server = await serve(pagefolder);
});
after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});
// No page opened by a test met a Content-Security-Policy violation.
afterEach(() => {
  const violations = opened.splice(0).flatMap((seen) => seen.violations);
  assert.deepEqual(violations, []);
});

/// Lit pixels in rows [y0, y1) of a picture: how many, the mean row, and how
/// many are blue (blue the strongest channel, as additive blue sprites give
/// where they brighten towards white).
function lit(p, y0 = 0, y1 = p.h) {
  let n = 0, rows = 0, blue = 0;
  for (let y = y0; y < y1; ++y) {
    for (let x = 0; x < p.w; ++x) {
      if (!p.lit(x, y)) continue;
      const [r, g, b] = p.rgb(x, y);
      ++n;
      rows += y;
      if (b >= r && b >= g) ++blue;
    }
  }
  return { n, meany: n ? rows / n : NaN, blue };
}

/// The widths of the runs of lit pixels along row y.
function runs(p, y) {
  const out = [];
  let run = 0;
  for (let x = 0; x <= p.w; ++x) {
    if (x < p.w && p.lit(x, y)) {
      ++run;
    } else if (run) {
      out.push(run);
      run = 0;
    }
  }
  return out;
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

/// Lit pixels within `r` px of (x, y).
function near(p, x, y, r) {
  let n = 0;
  for (let j = Math.max(0, y - r); j < Math.min(p.h, y + r); ++j) {
    for (let i = Math.max(0, x - r); i < Math.min(p.w, x + r); ++i) n += p.lit(i, j);
  }
  return n;
}

/// The same page folder without file `file`, or with `bytes` in it.
function pagewith(name, file, bytes) {
  const folder = join(scratch, name);
  cpSync(pagefolder, folder, { recursive: true });
  rmSync(join(folder, file));
  if (bytes) writeFileSync(join(folder, file), bytes);
  return folder;
}

/// Opens the page and waits for its first frame; the page, what it logged, and
/// where its drawing area is.
async function started(url = server.url, view = undefined) {
  // A folder of its own is opened with nothing kept from other pages: its port
  // may have served another folder, whose service worker would answer for it.
  const { page, seen } = await open(browser, url, view, { fresh: url !== server.url });
  await running(page);
  return { page, seen, box: await area(page) };
}

/// Moves the mouse to drawing-area point (x, y) and presses a button there.
async function press(page, box, x, y, button = 'left') {
  const p = at(box, x, y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down({ button });
  return p;
}

test('the page loads from its own origin alone, without a console error, and draws', async () => {
  const { page, seen } = await open(browser, server.url);
  const c = await running(page);
  assert.equal(c.count, 0, 'the particle count at the top-left');
  assert.notEqual(c.ms, null, 'the frame time under it');
  assert.equal(await page.title(), 'Driftwell');
  assert.deepEqual(await page.$eval('#driftwell', (e) => [e.width, e.height]), [1024, 768]);
  const p = await shot(page, 'at-rest');
  // No particle drawn yet: the counters are opaque white on black.
  for (const [x, y] of [[1, 1], [20, 30], [500, 400], [1023, 767]]) {
    const [r, g, b] = p.rgb(x, y);
    assert.ok(r === g && g === b && (r === 0 || r === 255), `(${x}, ${y}) is ${[r, g, b]}`);
  }
  assert.ok(lit(p, 0, 40).n > 20 && lit(p, 40).n === 0, 'only the counters are drawn');
  await pageshot(page, 'page-at-rest');
  assert.deepEqual(seen.errors, []);
  assert.deepEqual(seen.console.filter((m) => m.type === 'error' || m.type === 'warn'), []);
  assert.ok(seen.requests.length >= 4);
  for (const url of seen.requests) assert.ok(url.startsWith(server.url), url);
  await page.close();
});

test('a heap poured, pulled and streaked', async (t) => {
  const { page, box } = await started();
  let rest;

  await t.test('the left button pours particles that gather blue on the floor', async () => {
    await press(page, box, 200, 150);
    for (let x = 200; x <= 800; x += 10) {  // across the middle, 10 px a step
      const to = at(box, x, 150);
      await page.mouse.move(to.x, to.y);
      await sleep(25);
    }
    const pouring = await shot(page, 'pouring');
    await page.mouse.up();
    const poured = counters(pouring).count;
    assert.ok(poured > 60, `${poured} particles poured`);
    assert.ok(lit(pouring, 100, 400).n > 5000, 'falling from where they were poured');
    const c = counters(await shot(page)).count;
    await sleep(3500);
    rest = await shot(page, 'poured-heap');
    assert.equal(counters(rest).count, c, 'no pouring once the button is up');
    const floor = lit(rest, 700, 768), above = lit(rest, 40, 600);
    assert.ok(floor.n > 20000, `${floor.n} lit pixels on the floor`);
    assert.ok(floor.blue === floor.n, 'all of them blue, or white where many overlap');
    assert.ok(above.n < floor.n / 10, `${above.n} lit pixels above the heap`);
    assert.ok(floor.meany > 730);
  });

  await t.test('the right button pulls them up to the pointer', async () => {
    await press(page, box, 800, 200, 'right');
    await sleep(1500);
    const pulled = await shot(page, 'pulling');
    await page.mouse.up({ button: 'right' });
    const before = lit(rest, 40), now = lit(pulled, 40);
    assert.ok(before.meany - now.meany > 100, `lit rows from ${before.meany} to ${now.meany}`);
    assert.ok(near(pulled, 800, 200, 100) > 5000, 'gathered about the pointer');
    assert.equal(counters(pulled).count, counters(rest).count, 'pulling pours nothing');
  });

  await t.test('V draws each particle as a streak', async () => {
    const sprites = await shot(page);
    await page.keyboard.down('KeyV');
    await sleep(300);
    const streaks = await shot(page, 'streaks');
    await page.keyboard.up('KeyV');
    await sleep(300);
    const again = await shot(page);
    const s = lit(sprites, 40).n, v = lit(streaks, 40).n, a = lit(again, 40).n;
    assert.ok(v < s / 4 && v < a / 4, `lit pixels: sprites ${s}, streaks ${v}, sprites ${a}`);
    // Lines in the particles' blue, brighter where they cross.
    let pure = 0;
    for (let y = 40; y < 768; ++y) {
      for (let x = 0; x < 1024; ++x) {
        const [r, g, b] = streaks.rgb(x, y);
        if (streaks.lit(x, y) && r === g && b === 255 && r % 100 === 0) ++pure;
      }
    }
    assert.ok(pure > v * 0.8, `${pure} of ${v} pixels in the streaks' blue`);
  });
  await page.close();
});

test('a drag released outside the drawing area ends the pour', async () => {
  const { page, box } = await started(server.url, { width: 1200, height: 900 });
  await press(page, box, 500, 300);
  await sleep(300);
  await page.mouse.move(box.x - 40, box.y + 300, { steps: 5 });  // left of the area
  await sleep(1000);
  const held = counters(await shot(page)).count;
  await sleep(500);
  const still = counters(await shot(page)).count;
  assert.ok(still > held, `pouring goes on outside the area while held (${held}, ${still})`);
  await page.mouse.up();
  const released = counters(await shot(page)).count;
  await sleep(1000);
  const p = await shot(page, 'released-outside');
  assert.equal(counters(p).count, released, 'no pouring after the release outside');
  // What was poured outside the left edge came in there, at the wall (and flies
  // off to the right, as the wall leaves its previous position outside).
  assert.ok(lit(p, 40).n > 0);
  await page.close();
});

test('losing the focus lets go of a held button', async () => {
  const { page, box } = await started();
  await press(page, box, 300, 300);
  await sleep(500);
  assert.ok(counters(await shot(page)).count > 5);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));  // as switching away does
  const c = counters(await shot(page)).count;
  await sleep(500);
  assert.equal(counters(await shot(page)).count, c, 'no pouring with the button still down');
  await page.mouse.up();
  await page.close();
});

test('the right-click menu, middle-click scrolling and drags over the page do nothing', async () => {
  const { page, box } = await started();
  await page.evaluate(() => {
    window.menus = [];
    window.addEventListener('contextmenu', (e) => window.menus.push(e.defaultPrevented));
  });
  const p = at(box, 600, 400);
  await page.mouse.click(p.x, p.y, { button: 'right' });
  // A right drag let go outside the area.
  await page.mouse.move(p.x, p.y);
  await page.mouse.down({ button: 'right' });
  await page.mouse.move(box.x + box.w + 30, p.y, { steps: 4 });
  await page.mouse.up({ button: 'right' });
  await page.mouse.click(p.x, p.y, { button: 'middle' });
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.move(box.x + 10, box.y + 10, { steps: 4 });
  await page.mouse.up();
  const menus = await page.evaluate(() => window.menus);
  assert.ok(menus.length >= 1, 'the browser was asked for its menu');
  assert.ok(menus.every((prevented) => prevented), `menus: ${menus}`);
  const state = await page.evaluate(() => ({
    selected: String(window.getSelection()), x: window.scrollX, y: window.scrollY,
  }));
  assert.deepEqual(state, { selected: '', x: 0, y: 0 });
  await page.close();
});

test('Escape ends the run and the page says how to start again', async () => {
  const { page, box } = await started();
  await press(page, box, 512, 300);
  await sleep(500);
  await page.mouse.up();
  assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
  await page.keyboard.down('Escape');
  await sleep(300);
  await page.keyboard.up('Escape');
  assert.equal(await page.$eval('#ended', (e) => e.hidden), false);
  const message = await page.$eval('#ended', (e) => e.innerText);
  assert.match(message, /Driftwell has ended/);
  assert.match(message, /Start again/);
  await pageshot(page, 'ended');
  // The particles were in the air: had the loop gone on, the picture would move.
  const a = await shot(page);
  await sleep(500);
  const b = await shot(page);
  assert.ok(Buffer.from(a.px).equals(Buffer.from(b.px)), 'nothing is drawn after the end');
  // The link starts a new run.
  await Promise.all([page.waitForNavigation(), page.click('#ended a')]);
  assert.equal((await running(page)).count, 0);
  assert.equal(await page.$eval('#ended', (e) => e.hidden), true);
  await page.close();
});

test('on a phone: fitted to the screen, a finger pours, a second one pulls', async () => {
  const { page } = await open(browser, server.url,
                              { width: 390, height: 844, isMobile: true, hasTouch: true });
  await sleep(500);
  const box = await area(page);
  assert.ok(Math.abs(box.w - 390) < 0.5 && Math.abs(box.w / box.h - 4 / 3) < 0.01,
            `shown ${box.w} x ${box.h}`);
  const touch = await page.createCDPSession();
  const finger = (id, x, y) => ({ ...at(box, x, y), id });
  const send = (type, points) => touch.send('Input.dispatchTouchEvent', { type, touchPoints: points });

  // One finger at (200, 650) of the drawing area: particles come up there.
  const one = finger(1, 200, 650);
  await send('touchStart', [one]);
  await sleep(700);
  const pouring = await shot(page, 'phone-pouring');
  await send('touchEnd', []);
  let n = 0, xs = 0;
  for (let y = 0; y < pouring.h; ++y) {
    for (let x = 0; x < pouring.w; ++x) {
      if (pouring.lit(x, y) && y > 30 * box.scale) {
        ++n;
        xs += x;
      }
    }
  }
  assert.ok(n > 100, `${n} lit pixels`);
  const cx = xs / n / box.scale;
  assert.ok(Math.abs(cx - 200) < 25, `poured about x = ${cx} of the drawing area`);
  await sleep(1500);
  const rest = await shot(page, 'phone-at-rest');

  // A second finger up at the top right pulls them to itself.
  const two = finger(2, 850, 150);
  await send('touchStart', [one]);
  await send('touchStart', [one, two]);
  await sleep(1500);
  const pulled = await shot(page, 'phone-pulling');
  await pageshot(page, 'phone-page-pulling');
  await send('touchEnd', []);
  const r = Math.round(120 * box.scale);
  const sx = Math.round(850 * box.scale), sy = Math.round(150 * box.scale);
  assert.ok(near(pulled, sx, sy, r) > 4 * near(rest, sx, sy, r) + 50,
            `about the second finger: ${near(rest, sx, sy, r)} then ${near(pulled, sx, sy, r)}`);
  // Pulled, not poured there: what lay on the floor has left it.
  const floor = Math.round(700 * box.scale);
  const before = lit(rest, floor).n, now = lit(pulled, floor).n;
  assert.ok(before > 100 && now < before / 3, `lit on the floor: ${before} then ${now}`);
  await page.close();
});

test('without its sprite file the page draws the built-in disc and says why', async (t) => {
  /// Pours a few particles at a time, 60 px apart, just above the floor, and lets
  /// them settle there; the widths of their pictures just above it.
  async function settled(url, name) {
    const { page, seen, box } = await started(url);
    await press(page, box, 100, 740);
    for (let x = 100; x <= 900; x += 60) {
      const p = at(box, x, 740);
      await page.mouse.move(p.x, p.y);
      await sleep(34);
    }
    await page.mouse.up();
    await sleep(4500);
    const picture = await shot(page, name);
    await page.close();
    return { widths: runs(picture, 757), seen };
  }
  const sprite = await settled(server.url, 'sprites-apart');
  const missing = await serve(pagewith('missing', 'blob.bmp'));
  const disc = await settled(missing.url, 'discs-apart');
  missing.close();
  const line = 'driftwell: blob.bmp: missing (HTTP 404); drawing a plain disc instead';
  assert.ok(disc.seen.console.some((m) => m.text === line), JSON.stringify(disc.seen.console));
  assert.ok(!sprite.seen.console.some((m) => m.text.includes('plain disc')));
  // The disc is 16 px across, drawn at 1.5: 24 px; the sprite, 32 px, 48.
  assert.ok(disc.widths.length >= 8 && sprite.widths.length >= 1);
  assert.ok(Math.max(...disc.widths) <= 24, `disc widths ${disc.widths}`);
  assert.ok(median(sprite.widths) > median(disc.widths) + 8,
            `sprite widths ${sprite.widths}, disc widths ${disc.widths}`);

  await t.test('a file that is no BMP is refused the same way', async () => {
    const bad = await serve(pagewith('bad', 'blob.bmp', Buffer.from('<html>not a picture</html>')));
    const { page, seen } = await started(bad.url);
    await page.close();
    bad.close();
    assert.ok(seen.console.some((m) => /^driftwell: blob\.bmp: .+; drawing a plain disc instead$/
                                          .test(m.text)), JSON.stringify(seen.console));
  });
});
