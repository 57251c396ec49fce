// The phone's devices as the player meets them: location refused on the start screen, and the
// camera picture behind the HUD (chromium's fake camera: a moving test pattern).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { serveSite, launchBrowser, siteDir } from './support/browser.mjs';
import { openGame, fastForward, untilLog, stationPoints } from './lib/tour.mjs';

let server;

before(async () => {
  server = await serveSite(siteDir());
});
after(async () => {
  await server?.close();
});

const gpsMessage = 'Asukoha määramiseks\nlülita sisse GPS';

test('location refused: the GPS message shows, the start screen says what to do, the game goes on', async () => {
  const browser = await launchBrowser();
  try {
    const context = await browser.createBrowserContext();
    await context.overridePermissions(new URL(server.url).origin, []);
    const { page } = await openGame(browser, server.url, { context, location: false });
    await fastForward(page, 3);
    const hud = await page.evaluate(() => window.rada.hud());
    assert.ok(hud.includes(gpsMessage), `HUD: ${JSON.stringify(hud)}`);
    assert.equal(await page.$eval('#start [data-need=location]', (row) => row.dataset.state), 'denied');
    assert.match(await page.$eval('#start .missing', (p) => p.textContent), /Asukoht: Asukoht on keelatud/);

    // Nothing broke: the game still runs, and the test panel's override takes over the location.
    await page.evaluate(([lat, lon]) => window.rada.setLocation(lat, lon, 5), stationPoints().get('Algus')[0]);
    await untilLog(page, 'Reached destination Algus', 30, { from: 0 });
    assert.ok(!(await page.evaluate(() => window.rada.hud())).includes(gpsMessage));
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

// Samples the canvas over its middle band, where the walking HUD leaves the camera view clear:
// how many of the sampled pixels differ from the plain backdrop drawn without a camera, and how
// many distinct colours they have.
async function middleBand(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const ctx = canvas.getContext('2d');
    const y0 = Math.round(canvas.height * 0.35);
    const rows = Math.round(canvas.height * 0.2);
    const { data } = ctx.getImageData(0, y0, canvas.width, rows);
    const colours = new Set();
    let samples = 0;
    let backdrop = 0;
    for (let i = 0; i < data.length; i += 4 * 97) {
      const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
      samples += 1;
      // #2b3a2f, the page's backdrop without a camera
      if (Math.abs(r - 0x2b) + Math.abs(g - 0x3a) + Math.abs(b - 0x2f) < 6) backdrop += 1;
      colours.add((r >> 4) * 256 + (g >> 4) * 16 + (b >> 4));
    }
    return { samples, backdrop, colours: colours.size };
  });
}

test('the camera picture shows behind the HUD; without a camera the backdrop does', async () => {
  const withCamera = await launchBrowser({ args: ['--use-fake-device-for-media-stream'] });
  const without = await launchBrowser();
  try {
    const camera = (await openGame(withCamera, server.url)).page;
    await camera.waitForFunction(() => {
      const video = document.getElementById('camera');
      return video.readyState >= 2 && video.videoWidth > 0;
    }, { timeout: 10000 });
    await fastForward(camera, 0.5);
    const seen = await middleBand(camera);
    const plain = (await openGame(without, server.url)).page;
    await fastForward(plain, 0.5);
    const backdrop = await middleBand(plain);

    assert.ok(backdrop.backdrop > backdrop.samples * 0.9, `without a camera: ${JSON.stringify(backdrop)}`);
    assert.ok(seen.backdrop < seen.samples * 0.5, `with the fake camera: ${JSON.stringify(seen)}`);
    assert.ok(seen.colours > 4, `with the fake camera, a flat picture: ${JSON.stringify(seen)}`);
    assert.deepEqual(camera.errors, []);
  } finally {
    await withCamera.close();
    await without.close();
  }
});
