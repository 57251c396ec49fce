// The page's picture detector on its own (web/src/detector-worker.js in headless chromium): the
// demo tour's pictures learned, rendered camera views with known answers given to it.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { readFile } from 'node:fs/promises';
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

function cornerError(actual, expected) {
  return Math.max(...actual.map((v, i) => Math.abs(v - expected[i])));
}

function assertCornersNear(actual, expected, tolerance, what) {
  const worst = cornerError(actual, expected);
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
  let near = 0;
  for (const [name, options] of views) {
    const what = `${name} ${JSON.stringify(options)}`;
    const result = await detect(byName(name).url, { ...options, width: byName(name).width });
    assert.deepEqual(result.found.map((f) => f.name), [name], what);
    // 2% of the frame's width: far less than a wrong homography is off by. The robust fit
    // differs between OpenCV's builds on the desktop and in the page, so a small far picture
    // may come out a little farther off in one of them.
    assertCornersNear(result.found[0].corners, result.expected, 0.04 * result.width, what);
    if (cornerError(result.found[0].corners, result.expected) <= 0.02 * result.width) near++;
  }
  assert.ok(near >= views.length - 1, `only ${near} of ${views.length} views within 2% of the frame's width`);
});

test('the desktop detector\'s test views: each picture found as itself, most where the view put it', async () => {
  // The views of the desktop's own test (tests/detect/DetectorTest.cpp) for every picture:
  // distance (m), turn and lean (degrees), light, a hand over a third of the picture.
  const views = [
    { distance: 0.5, angle: 0, seed: 11 }, { distance: 0.75, angle: -20, pitch: 5, seed: 12 },
    { distance: 1.0, angle: 30, seed: 13 }, { distance: 0.6, angle: 10, light: 0.5, seed: 14 },
    { distance: 0.6, angle: -10, light: 1.5, seed: 15 }, { distance: 0.5, angle: 15, covered: true, seed: 16 },
  ];
  let found = 0, near = 0;
  const missed = [];
  for (const { name, url, width } of pictures) {
    for (const view of views) {
      const result = await detect(url, { ...view, width });
      const names = result.found.map((f) => f.name);
      const what = `${name} ${JSON.stringify(view)}`;
      // Never another picture, whether or not this one is found.
      assert.deepEqual(names.filter((n) => n !== name), [], what);
      if (names.length === 0) {
        missed.push(what);
        continue;
      }
      found++;
      if (cornerError(result.found[0].corners, result.expected) <= 0.02 * result.width) near++;
    }
  }
  const all = pictures.length * views.length;
  // These views are drawn by the page's own renderer, a little harder than the desktop's: the
  // far turned view of the two plainest pictures is missed by both detectors alike.
  assert.ok(found >= all - 3, `found in ${found} of ${all} views; missed ${missed.join('; ')}`);
  assert.ok(near >= 0.9 * found, `${near} of ${found} found views within 2% of the frame's width`);
});

test('a station picture far and turned away is found, where the view put it', async () => {
  // The desktop test's far views: at arm's length and beyond, turned 45°, the picture some 55 to
  // 80 pixels wide in the frame and foreshortened (the second look in an enlarged crop finds most).
  const views = [
    { distance: 1.5, angle: 45, seed: 21 }, { distance: 1.5, angle: -45, pitch: 5, seed: 22 },
    { distance: 1.25, angle: -45, seed: 23 },
  ];
  const missed = [];
  for (const { name, url, width } of pictures.filter((p) => p.name !== 'init')) {
    for (const view of views) {
      const what = `${name} ${JSON.stringify(view)}`;
      const result = await detect(url, { ...view, width });
      const names = result.found.map((f) => f.name);
      assert.deepEqual(names.filter((n) => n !== name), [], what);
      if (names.length === 0) {
        missed.push(what);
        continue;
      }
      assertCornersNear(result.found[0].corners, result.expected, 0.02 * result.width, what);
    }
  }
  assert.ok(missed.length <= 2, `missed ${missed.length} of ${(pictures.length - 1) * views.length}: ${missed.join('; ')}`);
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

test('matched alone or shared among helper workers, a frame gives the same pictures in the same places', async () => {
  const views = [
    ['Apteek', { distance: 0.6, angle: 15 }], ['Viru_veski', { distance: 1.25, angle: -30 }],
    ['init', { distance: 0.5, light: 0.5 }], [null, { seed: 5 }],
  ];
  const run = async (matchers) => {
    await page.evaluate((p, m) => fixture.learn(p, undefined, m), pictures, matchers);
    const out = [];
    for (const [name, options] of views) {
      const result = await detect(name && byName(name).url, { ...options, width: name && byName(name).width });
      out.push(result.found.map((f) => ({ name: f.name, inliers: f.inliers, matches: f.matches, corners: f.corners })));
    }
    return out;
  };
  const alone = await run(0);
  const shared = await run(3);
  assert.deepEqual(shared, alone);
  assert.deepEqual(alone.map((found) => found.map((f) => f.name)), [['Apteek'], ['Viru_veski'], ['init'], []]);
});

test('a threshold the page\'s detector does not know is refused by name, not passed over', async () => {
  const file = JSON.parse(await readFile(join(repoDir, 'src', 'detect', 'detector.json'), 'utf8'));
  for (const [change, named] of [
    [(f) => (f.match.crossCheck = true), 'match.crossCheck'],
    [(f) => (f.blur = { sigma: 1 }), '"blur"'],
  ]) {
    const changed = structuredClone(file);
    change(changed);
    await assert.rejects(page.evaluate((p, c) => fixture.learn(p, c), pictures.slice(0, 1), changed),
                         (e) => e.message.includes(named) && e.message.includes('does not know'), named);
  }
});
