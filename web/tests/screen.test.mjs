// The built demo site on phone-sized screens: the canvas is the screen in device pixels, and
// the HUD laid out for another screen fits it, its panels as far from the right edge as from
// the left.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launchBrowser, siteDir } from './support/browser.mjs';

let server;
let browser;
before(async () => {
  server = await serveSite(siteDir());
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// Opens the page with the location refused, so the location box shows its GPS message.
async function openRefused(width, height, deviceScaleFactor) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width, height, deviceScaleFactor, isMobile: true, hasTouch: true });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(server.url);
  await page.waitForFunction(() => window.rada !== undefined);
  await page.evaluate(() => window.rada.ready);
  await context.overridePermissions(new URL(server.url).origin, []);
  await page.click('#start .need[data-need=location] button');
  await page.waitForSelector('#start .need[data-need=location][data-state=denied]', { timeout: 20000 });
  await page.evaluate(() => window.rada.fastForward(3));
  return { page, context };
}

// The widest run of the location box's colour (#F4F4F0) in any row of the canvas: its first and
// last column, in canvas pixels.
function widestPanel(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const { data, width, height } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const near = (i) => Math.abs(data[i] - 244) <= 3 && Math.abs(data[i + 1] - 244) <= 3 && Math.abs(data[i + 2] - 240) <= 3;
    let best = { left: -1, right: -1, row: -1 };
    for (let y = 0; y < height; y += 4) {
      let left = -1;
      let right = -1;
      for (let x = 0; x < width; ++x) {
        if (!near((y * width + x) * 4)) continue;
        if (left < 0) left = x;
        right = x;
      }
      if (left >= 0 && right - left > best.right - best.left) best = { left, right, row: y };
    }
    return best;
  });
}

const phones = [
  { css: [390, 844], ratio: 3, pixels: [1170, 2532] },
  { css: [360, 800], ratio: 2, pixels: [720, 1600] },
];

for (const phone of phones) {
  test(`at ${phone.css.join(' x ')} CSS pixels and ratio ${phone.ratio} the HUD spans the ${phone.pixels.join(' x ')} screen`, async () => {
    const { page, context } = await openRefused(phone.css[0], phone.css[1], phone.ratio);
    const size = await page.$eval('#screen', (c) => [c.width, c.height]);
    assert.deepEqual(size, phone.pixels);
    const hud = await page.evaluate(() => window.rada.hud());
    assert.ok(hud.includes('Asukoha määramiseks\nlülita sisse GPS'), `HUD: ${JSON.stringify(hud)}`);
    // The light panels (the next station's, 1000 of the layout's 1080 across, and the location
    // box, 980) are centred: as wide a share of this screen, the same margin at both edges.
    const [width] = phone.pixels;
    const panel = await widestPanel(page);
    assert.ok(panel.left >= 0, 'no light panel is drawn');
    const rightMargin = width - 1 - panel.right;
    assert.ok(Math.abs(panel.left - rightMargin) <= 4, `margins ${panel.left} and ${rightMargin} px (row ${panel.row})`);
    const share = (panel.right - panel.left + 1) / width;
    assert.ok(Math.abs(share - 1000 / 1080) < 0.01, `${panel.left}..${panel.right} of ${width}`);
    assert.deepEqual(page.errors, []);
    await context.close();
  });
}

test('a turned phone: the canvas follows the new size and the HUD with it', async () => {
  const { page, context } = await openRefused(390, 844, 3);
  await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await page.waitForFunction(() => document.getElementById('screen').width === 2532, { timeout: 5000 });
  await page.setViewport({ width: 360, height: 800, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  await page.waitForFunction(() => document.getElementById('screen').width === 720, { timeout: 5000 });
  await page.evaluate(() => window.rada.fastForward(0.1));
  const panel = await widestPanel(page);
  assert.ok(Math.abs(panel.left - (720 - 1 - panel.right)) <= 4, `${panel.left}..${panel.right} of 720`);
  assert.deepEqual(page.errors, []);
  await context.close();
});
