// The page's picture detector on its own (web/src/detector-worker.js in headless chromium): the
// demo tour's pictures learned, rendered camera views with known answers given to it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serveSite, launchBrowser, repoDir } from './support/browser.mjs';
import { tourPictures } from './support/pictures.mjs';

let server, browser, page, pictures;

before(async () => {
  server = await serveSite(repoDir);
  browser = await launchBrowser();
  page = await browser.newPage();
  await page.goto(`${server.url}web/tests/fixtures/detector.html`);
  pictures = (await tourPictures(join(repoDir, 'scenes', 'village'))).map((p) => ({
    ...p, url: `/scenes/village/${p.file}`,
  }));
  const ready = await page.evaluate((p) => fixture.learn(p), pictures);
  assert.deepEqual(ready.pictures.map((p) => p.name), pictures.map((p) => p.name));
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const byName = (name) => pictures.find((p) => p.name === name);
const detect = (url, options, how) => page.evaluate((u, o, h) => fixture.detect(u, o, h), url, options, how);

function assertCornersNear(actual, expected, tolerance, what) {
  const worst = Math.max(...actual.map((v, i) => Math.abs(v - expected[i])));
  assert.ok(worst <= tolerance, `${what}: a corner is ${worst.toFixed(1)} px from where the view put it`);
}

test('a picture held up is found as itself, where the view put it', async () => {
  const views = [
    ['Pastoraat', { distance: 0.5 }],
    ['Kirikuaed', { distance: 1.0, angle: 30 }],
    ['Apteek', { distance: 0.8, angle: 20, light: 0.5 }],
    ['Möldre_Talu', { distance: 0.6, angle: 10, blur: 1.2 }],
    ['init', { distance: 0.4, angle: 20, light: 1.4, seed: 3 }],
    ['Õpetaja_Lauri_tuba', { distance: 0.7, angle: -25, shiftX: 0.06, shiftY: -0.04 }],
  ];
  for (const [name, options] of views) {
    const what = `${name} ${JSON.stringify(options)}`;
    const result = await detect(byName(name).url, { ...options, width: byName(name).width });
    assert.deepEqual(result.found.map((f) => f.name), [name], what);
    // 2% of the frame's width: far less than a wrong homography is off by.
    assertCornersNear(result.found[0].corners, result.expected, 0.02 * result.width, what);
  }
});

test('every picture is found as itself and never as another', async () => {
  for (const { name, url, width } of pictures) {
    const result = await detect(url, { distance: 0.5, angle: 15, width, seed: 11 });
    assert.deepEqual(result.found.map((f) => f.name), [name], name);
  }
});

test('nothing is found where no tour picture is: ground and sky, or a picture of the tour that is no marker', async () => {
  for (const seed of [1, 2, 3, 4]) {
    const result = await detect(null, { seed });
    assert.deepEqual(result.found, [], `ground ${seed}`);
  }
  for (const file of ['pictures/toots.png', 'map/village-map.png']) {
    const result = await detect(`/scenes/village/${file}`, { distance: 0.5, width: 0.3 });
    assert.deepEqual(result.found, [], file);
  }
});

test('a camera frame larger than the detector works at is scaled down, and the corners come back in its own pixels', async () => {
  const { url, width } = byName('Viru_veski');
  const options = { distance: 0.6, angle: 20, width, frameWidth: 1280, frameHeight: 960 };
  const result = await detect(url, options, { asBitmap: true });
  assert.equal(result.width, 1280);
  assert.deepEqual(result.found.map((f) => f.name), ['Viru_veski']);
  assertCornersNear(result.found[0].corners, result.expected, 0.02 * 1280, 'Viru_veski at 1280 x 960');
});
