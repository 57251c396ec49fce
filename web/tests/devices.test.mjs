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
    const { page } = await openGame(browser, server.url, { location: false });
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

// The canvas's pixels over its middle band, where the walking HUD leaves the camera view clear,
// every 97th one: [r, g, b] each.
async function middleBand(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const y0 = Math.round(canvas.height * 0.35);
    const { data } = canvas.getContext('2d').getImageData(0, y0, canvas.width, Math.round(canvas.height * 0.2));
    const out = [];
    for (let i = 0; i < data.length; i += 4 * 97) out.push([data[i], data[i + 1], data[i + 2]]);
    return out;
  });
}

const differing = (a, b) => a.filter((p, i) => Math.abs(p[0] - b[i][0]) + Math.abs(p[1] - b[i][1]) + Math.abs(p[2] - b[i][2]) > 24).length;

test('the camera picture shows behind the HUD, and moves', async () => {
  const withCamera = await launchBrowser({ args: ['--use-fake-device-for-media-stream'] });
  const without = await launchBrowser();
  try {
    const camera = (await openGame(withCamera, server.url)).page;
    await camera.waitForFunction(() => {
      const video = document.getElementById('camera');
      return video.readyState >= 2 && video.videoWidth > 0;
    }, { timeout: 10000 });
    await fastForward(camera, 0.5);
    const first = await middleBand(camera);
    // The fake camera's pattern turns; a second later the picture has moved on.
    await camera.evaluate(() => new Promise((ok) => setTimeout(ok, 1000)));
    await fastForward(camera, 0.5);
    const later = await middleBand(camera);

    const plain = (await openGame(without, server.url)).page;
    await fastForward(plain, 0.5);
    const backdrop = await middleBand(plain);
    // Same game, same moment of it: only the camera picture differs between the two pages.
    assert.ok(differing(first, backdrop) > first.length * 0.5, `${differing(first, backdrop)} of ${first.length} pixels differ from the page without a camera`);
    assert.ok(differing(first, later) > 0, 'the camera picture stands still');
    assert.deepEqual(camera.errors, []);
    assert.deepEqual(plain.errors, []);
  } finally {
    await withCamera.close();
    await without.close();
  }
});

// The phone's motion as devicemotion samples, 50 a second for `seconds`: a walker's heel strike
// twice a second, or a phone held still; the interval as given (ms, or seconds as some browsers
// give it). The game runs along; returns the steps counted and the metres walked ahead.
function walkSamples({ seconds, walking, interval }) {
  const before = window.rada.pose();
  for (let i = 0; i < seconds * 50; ++i) {
    const s = 9.81 + (walking ? 2.5 * Math.sin(2 * Math.PI * 2 * (i / 50)) : 0.1 * Math.sin(i));
    window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: { x: 0.2, y: s * 0.9, z: s * 0.4 }, interval,
    }));
    if (i % 3 === 2) window.rada.fastForward(1 / 30);
  }
  window.rada.fastForward(3);
  const after = window.rada.pose();
  return { steps: after.steps - before.steps, metres: Math.hypot(after.position[0] - before.position[0], after.position[2] - before.position[2]) };
}

test('the phone\'s steps walk the player ahead, a step\'s length each', async () => {
  const browser = await launchBrowser();
  try {
    const { page } = await openGame(browser, server.url);
    const walked = [];
    for (const c of [{ seconds: 3, walking: true, interval: 20 }, { seconds: 3, walking: true, interval: 0.02 },
      { seconds: 3, walking: false, interval: 20 }]) {
      walked.push(await page.evaluate(walkSamples, c));
    }
    const [inMs, inSeconds, still] = walked;
    for (const [what, w] of [['ms', inMs], ['seconds', inSeconds]]) {
      assert.ok(w.steps >= 4 && w.steps <= 6, `${w.steps} steps in 3 s at two a second, the interval in ${what}`);
      assert.ok(Math.abs(w.metres - w.steps * 0.7) < 0.01, `${w.metres} m for ${w.steps} steps, the interval in ${what}`);
    }
    assert.deepEqual(still, { steps: 0, metres: 0 }, 'a phone held still');
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});
