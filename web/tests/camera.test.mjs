// The phone page played with chromium's fake camera and nothing else showing it pictures: a
// video of a printed picture, rendered as the phone would film it, is the camera, and the
// geolocation and device-orientation overrides walk and turn the player. The page's picture
// detector alone starts the game at the start point (a video of the start marker) and, after the
// page is opened again with a video of Koolimaja's picture, that station's activity. No
// test-panel call shows a picture.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, launchBrowser, phonePage, siteDir, repoDir } from './support/browser.mjs';
import { tourPictures } from './support/pictures.mjs';
import { writeY4m } from './support/y4m.mjs';

const site = siteDir();
const missing = existsSync(join(site, 'opencv.js')) ? '' : `no picture detector in the built site ${site} (make web-demo)`;

let folder, server;

// Two seconds of the picture at 10 frames a second, held at 0.4 to 0.5 m and turning a little,
// made in the detector's fixture page with OpenCV.
async function film(name, file) {
  const fixtures = await serveSite(repoDir);
  const maker = await launchBrowser();
  try {
    const page = await maker.newPage();
    await page.goto(`${fixtures.url}web/tests/fixtures/detector.html`);
    const { file: picture, width } = (await tourPictures(join(repoDir, 'scenes', 'village'))).find((p) => p.name === name);
    const frames = [];
    for (let i = 0; i < 20; i++) {
      const options = { width, distance: 0.4 + 0.005 * i, angle: -10 + i, seed: 5 };
      const rgba = await page.evaluate(async (url, o) => Array.from((await views.view(url, o)).rgba),
                                       `/scenes/village/${picture}`, options);
      frames.push(Uint8Array.from(rgba));
    }
    await writeY4m(file, frames, 640, 480, 10);
  } finally {
    await maker.close();
    await fixtures.close();
  }
}

before(async () => {
  if (missing) return;
  folder = await mkdtemp(join(tmpdir(), 'rada-camera-'));
  await Promise.all([film('init', join(folder, 'init.y4m')), film('Koolimaja', join(folder, 'koolimaja.y4m'))]);
  server = await serveSite(site);
});

after(async () => {
  await server?.close();
  if (folder) await rm(folder, { recursive: true, force: true });
});

async function waitForLine(page, line, timeout) {
  await page.waitForFunction((l) => window.rada.log.some((e) => e.line === l), { timeout, polling: 200 }, line)
    .catch(async () => {
      const log = await page.evaluate(() => window.rada.log.map((e) => e.line));
      const detector = await page.evaluate(() => window.rada.detector?.status);
      throw new Error(`no "${line}" in ${timeout / 1000} s; detector ${JSON.stringify(detector)}; ` +
                      `log: ${JSON.stringify(log.slice(-15))}`);
    });
}

// The page in a browser whose camera plays `video`; the profile (and with it the saved game)
// is kept in the test's folder between the two openings.
async function openWithCamera(video) {
  const browser = await launchBrowser({
    userDataDir: join(folder, 'profile'),
    args: ['--use-fake-device-for-media-stream', `--use-file-for-fake-video-capture=${join(folder, video)}`],
  });
  const context = browser.defaultBrowserContext();
  await context.overridePermissions(new URL(server.url).origin,
    ['geolocation', 'camera', 'accelerometer', 'gyroscope', 'magnetometer']);
  const page = await phonePage(browser, null);
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  // An orientation override set before the page opens reaches the sensors the page then starts;
  // beta 90 is upright, looking north, less looks down.
  const sensors = await page.createCDPSession();
  const hold = (beta) => sensors.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta, gamma: 0 });
  await hold(90);
  await page.goto(`${server.url}#nosw`);
  await page.waitForFunction(() => window.rada && window.rada.stations().length > 0, { timeout: 60000 });
  const stations = await page.evaluate(() => window.rada.stations());
  const at = (name) => {
    const s = stations.find((x) => x.name === name);
    assert.ok(s, `no station ${name} in ${JSON.stringify(stations.map((x) => x.name))}`);
    return { latitude: s.latitude, longitude: s.longitude, accuracy: 5 };
  };
  return { browser, page, errors, at, hold };
}

async function passStartScreen(page) {
  const start = await page.waitForSelector('#start button.start', { visible: true, timeout: 30000 });
  await start.tap();
  await page.waitForSelector('#start', { hidden: true, timeout: 30000 });
}

test('the filmed start marker starts the game, and the filmed station picture its activity', { skip: missing || false }, async () => {
  {
    const { browser, page, errors, at } = await openWithCamera('init.y4m');
    await page.setGeolocation(at('Algus'));
    await passStartScreen(page);
    await waitForLine(page, 'Reached destination Algus', 30000);
    await waitForLine(page, 'Detected a marker. Gameplay enabled: False', 90000);
    await waitForLine(page, 'Navigate to next destination', 10000);
    const status = await page.evaluate(() => window.rada.detector.status);
    assert.equal(status.state, 'ready');
    assert.deepEqual(errors, []);
    await browser.close();
  }
  {
    const { browser, page, errors, at, hold } = await openWithCamera('koolimaja.y4m');
    await page.setGeolocation(at('Koolimaja'));
    await passStartScreen(page);
    // Tilted 35° down to the ground, where the station's character is to stand.
    await hold(55);
    await waitForLine(page, 'Reached destination Koolimaja', 30000);
    await waitForLine(page, 'Detected a marker. Gameplay enabled: True', 90000);
    // The station's activity: its scan accepted, Köster placed on the ground.
    await waitForLine(page, 'Changing Timer state to AtLocation', 10000);
    await waitForLine(page, 'Plane spawner was enabled', 10000);
    await waitForLine(page, 'Spawning prefab Köster on plane', 30000);
    assert.deepEqual(errors, []);
    await browser.close();
  }
});
