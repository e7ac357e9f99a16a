// putrows: what the page's way of showing a frame costs Chromium, a call of
// putImageData for a stretch of rows of a 1024 x 768 <canvas> (the page's
// whole-area ImageData, as page.js keeps it), against the number of rows.
// Medians of 7 rounds of 2000 calls each, the stretches spread over the area.
//
//   (cd tests/web && npm ci) && node bench/web/putrows.mjs
import { chromium } from '../../tests/web/chromium.mjs';

const browser = await chromium();
try {
  const page = await browser.newPage();
  await page.setContent('<canvas id="area" width="1024" height="768"></canvas>');
  const times = await page.evaluate(async () => {
    const w = 1024, h = 768, calls = 2000, rounds = 7;
    const context = document.getElementById('area').getContext('2d', { alpha: false });
    const px = new Uint8ClampedArray(w * h * 4);
    for (let i = 0; i < px.length; ++i) px[i] = (i * 7) & 255;
    const shown = new ImageData(px, w, h);
    const out = {};
    for (let round = 0; round < rounds; ++round) {
      for (const rows of [1, 2, 4, 8, 16, 32, 168]) {
        const t0 = performance.now();
        for (let i = 0; i < calls; ++i) {
          context.putImageData(shown, 0, 0, 0, (i * 37) % (h - rows), w, rows);
        }
        (out[rows] ||= []).push(((performance.now() - t0) / calls) * 1000);
        await new Promise((done) => requestAnimationFrame(done));  // the page shows it
      }
    }
    return out;
  });
  console.log(`putrows: ${(await browser.version())}, a call of putImageData, us:`);
  for (const [rows, v] of Object.entries(times)) {
    v.sort((a, b) => a - b);
    const median = v[v.length >> 1];
    console.log(`  ${String(rows).padStart(3)} rows: median ${median.toFixed(2)} ` +
                `(${v[0].toFixed(2)}-${v[v.length - 1].toFixed(2)}), ${(median / rows).toFixed(2)} a row`);
  }
} finally {
  await browser.close();
}
