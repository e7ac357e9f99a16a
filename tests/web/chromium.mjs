// What the browser tests and the benchmark share: Debian's Chromium, headless,
// driven by puppeteer-core; the page served from a folder on 127.0.0.1; and the
// picture read back from screenshots, counters and all.
import { mkdtempSync, readFileSync, rmSync, mkdirSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';
import { serve } from '../../tools/webserve.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
/// The page as tools/web builds it, unless DRIFTWELL_PAGE names another folder.
export const pagefolder = process.env.DRIFTWELL_PAGE || join(root, 'build/web');
/// Where screenshots are kept for people to look at.
export const artifacts = process.env.DRIFTWELL_ARTIFACTS || join(root, 'build/web-artifacts');

/// Chromium, headless, in a profile of its own that goes when it closes. Without
/// the background services (updates, sync, safe browsing) it opens no connection
/// of its own, which a machine without the internet would refuse many at a time.
export async function chromium() {
  const profile = mkdtempSync(join(tmpdir(), 'driftwell-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir: profile,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--hide-scrollbars', '--mute-audio'],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

export { serve };

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

/// What every page opened so far has seen (open()'s `seen`), for a test to check
/// when it is done.
export const opened = [];

/// Opens `url` in a new page of `browser`, keeping every console line, page error,
/// request and Content-Security-Policy violation (seen.violations: the page's
/// `securitypolicyviolation` events). `view`: puppeteer's viewport (default
/// 1100 x 850, the drawing area whole and at whole pixels in the middle).
/// `fresh`: in a browser context of its own, with nothing kept from other pages
/// (no cache, no service worker); `before(page)` runs before it is loaded.
export async function open(browser, url, view = { width: 1100, height: 850 },
                           { fresh = false, before = null } = {}) {
  const page = await (fresh ? (await browser.createBrowserContext()) : browser).newPage();
  const seen = { console: [], errors: [], requests: [], violations: [] };
  opened.push(seen);
  page.on('console', (m) => {
    const text = m.text();
    if (text.startsWith('securitypolicyviolation: ')) seen.violations.push(text);
    else seen.console.push({ type: m.type(), text });
  });
  page.on('pageerror', (e) => seen.errors.push(String(e)));
  page.on('request', (r) => seen.requests.push(r.url()));
  await page.evaluateOnNewDocument(() => {
    document.addEventListener('securitypolicyviolation', (e) => {
      console.log(`securitypolicyviolation: ${e.violatedDirective} ${e.blockedURI}`);
    });
  });
  await page.setViewport(view);
  if (before) await before(page);
  await page.goto(url);
  return { page, seen };
}

/// The drawing area's box on the page, CSS px.
export async function area(page) {
  return page.$eval('#driftwell', (c) => {
    const r = c.getBoundingClientRect();
    return { x: r.left, y: r.top, w: r.width, h: r.height, scale: r.width / c.width };
  });
}

/// Page coordinates of drawing-area point (x, y), px, at the middle of its pixel.
export function at(box, x, y) {
  return { x: box.x + (x + 0.5) * box.scale, y: box.y + (y + 0.5) * box.scale };
}

/// A PNG as RGBA pixels (8 bits a channel, not interlaced: what Chromium writes).
export function png(bytes) {
  let w = 0, h = 0, type = 0;
  const data = [];
  for (let i = 8; i < bytes.length;) {
    const n = bytes.readUInt32BE(i);
    const kind = bytes.toString('latin1', i + 4, i + 8);
    const body = bytes.subarray(i + 8, i + 8 + n);
    if (kind === 'IHDR') {
      w = body.readUInt32BE(0);
      h = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) {
        throw new Error('a PNG of a kind this reader does not take');
      }
    } else if (kind === 'IDAT') {
      data.push(body);
    }
    i += 12 + n;
  }
  const bpp = type === 6 ? 4 : 3;
  const raw = inflateSync(Buffer.concat(data));
  const stride = w * bpp;
  const out = new Uint8Array(w * h * 4);
  let prev = new Uint8Array(stride);
  for (let y = 0; y < h; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const cur = new Uint8Array(stride);
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? cur[x - bpp] : 0, b = prev[x], c = x >= bpp ? prev[x - bpp] : 0;
      let p = line[x];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const q = a + b - c, pa = Math.abs(q - a), pb = Math.abs(q - b), pc = Math.abs(q - c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[x] = p & 255;
    }
    for (let x = 0; x < w; ++x) {
      out.set(cur.subarray(x * bpp, x * bpp + 3), (y * w + x) * 4);
      out[(y * w + x) * 4 + 3] = bpp === 4 ? cur[x * bpp + 3] : 255;
    }
    prev = cur;
  }
  return picture(w, h, out);
}

function picture(w, h, px) {
  return {
    w, h, px,
    /// [r, g, b] at (x, y).
    rgb(x, y) {
      const i = (y * w + x) * 4;
      return [px[i], px[i + 1], px[i + 2]];
    },
    /// Whether (x, y) holds anything but black (a little above it: the sprite's
    /// faint rim is not counted).
    lit(x, y) {
      const i = (y * w + x) * 4;
      return px[i] + px[i + 1] + px[i + 2] > 60;
    },
  };
}

/// A screenshot of the drawing area (at the size it is shown), saved as
/// artifacts/NAME.png when a name is given.
export async function shot(page, name) {
  const box = await area(page);
  const bytes = Buffer.from(await page.screenshot({
    clip: { x: box.x, y: box.y, width: box.w, height: box.h },
  }));
  if (name) {
    mkdirSync(artifacts, { recursive: true });
    writeFileSync(join(artifacts, `${name}.png`), bytes);
  }
  return png(bytes);
}

/// A screenshot of the whole page, saved as artifacts/NAME.png.
export async function pageshot(page, name) {
  mkdirSync(artifacts, { recursive: true });
  await page.screenshot({ path: join(artifacts, `${name}.png`) });
}

// The counters, read from the picture with the font the program draws them in.
const digits = (() => {
  const source = readFileSync(join(root, 'app/images/font.cpp'), 'utf8');
  const glyphs = new Map();
  for (const block of source.matchAll(/\{([^{}]*)\}/g)) {
    const name = block[1].match(/\/\/ 0x3([0-9]) '/);
    if (!name) continue;
    const rows = block[1].replace(/\/\/[^\n]*/g, '').match(/0x[0-9a-fA-F]{2}/g).map(Number);
    if (rows.length === 16) glyphs.set(Number(name[1]), rows);
  }
  if (glyphs.size !== 10) throw new Error('cannot find the digits in app/images/font.cpp');
  return glyphs;
})();

/// The number drawn with its top-left corner at (x, y) of a picture at full size,
/// or null when there is none.
function number(p, x, y) {
  let text = '';
  for (let cx = x; cx + 8 <= p.w; cx += 8) {
    let found = null;
    for (const [d, rows] of digits) {
      let same = true;
      for (let r = 0; r < 16 && same; ++r) {
        for (let b = 0; b < 8 && same; ++b) {
          same = p.lit(cx + b, y + r) === (((rows[r] >> (7 - b)) & 1) === 1);
        }
      }
      if (same) found = d;
    }
    if (found === null) break;
    text += found;
  }
  return text === '' ? null : Number(text);
}

/// The particle count and the frame time as the page draws them at the top-left.
export function counters(p) {
  return { count: number(p, 1, 1), ms: number(p, 1, 20) };
}

/// Waits until the page shows its counters; returns them.
export async function running(page, timeout = 5000) {
  const until = Date.now() + timeout;
  for (;;) {
    const c = counters(await shot(page));
    if (c.count !== null) return c;
    if (Date.now() > until) throw new Error('the page drew no counters');
    await sleep(100);
  }
}
