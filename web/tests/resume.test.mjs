// Closing the tab is closing the app: a reload mid-tour resumes at the station the save names,
// and once the page has been opened, a reload without network still plays.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { stat } from 'node:fs/promises';
import { join } from 'node:path';
import { serveSite, launchBrowser, siteDir } from './support/browser.mjs';
import { openGame, passStartScreen, untilLog, walk, stationPoints, logLines, opfsFiles, fastForward } from './lib/tour.mjs';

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

const points = stationPoints();
const algus = points.get('Algus')[0];

// Starts the tour and walks half-way to Koolimaja, the save naming it as the station under way.
async function startAndWalkHalfWay(page) {
  await page.evaluate(([lat, lon]) => window.rada.setLocation(lat, lon, 5), algus);
  await untilLog(page, 'Reached destination Algus', 30);
  await page.evaluate(() => window.rada.showPicture('init'));
  await untilLog(page, 'Detected a marker. Gameplay enabled: False', 5);
  await page.evaluate(() => window.rada.hidePicture());
  const [koolimaja] = points.get('Koolimaja');
  return walk(page, algus, [[(algus[0] + koolimaja[0]) / 2, (algus[1] + koolimaja[1]) / 2]]);
}

async function savedStore(page) {
  const files = await opfsFiles(page);
  return files.find((f) => f.path === 'data/store.json');
}

async function reload(page) {
  await page.reload();
  await passStartScreen(page);
  await page.evaluate(() => window.rada.ready);
}

test('a reload mid-tour resumes at the same station', async () => {
  const { page, context } = await openGame(browser, server.url);
  const halfWay = await startAndWalkHalfWay(page);
  const walking = ['Järgmine sihtpunkt: Koolimaja', 'Aadress: Köstri tee 1'];
  const before = await page.evaluate(() => window.rada.hud());
  for (const text of walking) assert.ok(before.includes(text), `HUD before the reload: ${JSON.stringify(before)}`);
  // The save is written as the walk to Koolimaja begins; the page moves it into OPFS.
  await page.waitForFunction(async () => {
    const root = await navigator.storage.getDirectory();
    const data = await root.getDirectoryHandle('data').catch(() => null);
    return data && (await data.getFileHandle('store.json').catch(() => null)) !== null;
  });

  await reload(page);
  assert.equal(await page.$eval('#start button.start', (b) => b.textContent), 'Jätka');
  await page.evaluate(([lat, lon]) => window.rada.setLocation(lat, lon, 5), halfWay);
  await fastForward(page, 2);
  const lines = await logLines(page);
  assert.ok(!lines.includes('No savedata to deserialize'), `the reload started afresh:\n${lines.join('\n')}`);
  const after = await page.evaluate(() => window.rada.hud());
  for (const text of walking) assert.ok(after.includes(text), `HUD after the reload: ${JSON.stringify(after)}`);

  // On to Koolimaja, which the player reaches; the start point is not asked for again.
  await walk(page, halfWay, points.get('Koolimaja'));
  await untilLog(page, 'Reached destination Koolimaja', 60, { from: 0 });
  assert.ok(!(await logLines(page)).includes('Reached destination Algus'));
  assert.ok(await savedStore(page));
  assert.deepEqual(page.errors, []);
  await context.close();
});

// The picture detector's state on the page: 'loading', 'ready' or 'failed' (with its error).
async function detectorSettles(page) {
  await page.waitForFunction(() => window.rada.detector && window.rada.detector.status.state !== 'loading',
                             { timeout: 60000, polling: 100 });
  return page.evaluate(() => window.rada.detector.status);
}

test('with the network cut, a reload still plays, and the picture detector loads its files from the cache', async () => {
  server.sent.clear();
  const { page, context } = await openGame(browser, server.url);
  // The service worker has cached the site once it controls the page.
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((ok) => navigator.serviceWorker.addEventListener('controllerchange', ok, { once: true }));
    }
  });
  // Cut off as soon as the site is cached, the first visit's detector still starts: it reads
  // OpenCV and its thresholds from the cache, which fetched OpenCV's 11 MB once.
  await page.setOfflineMode(true);
  const first = await detectorSettles(page);
  assert.equal(first.state, 'ready', `the first visit's detector: ${JSON.stringify(first)}`);
  const opencv = (await stat(join(siteDir(), 'opencv.js'))).size;
  assert.equal(server.sent.get('/opencv.js'), opencv, 'bytes of opencv.js sent on the first visit');

  const failed = [];
  page.on('requestfailed', (request) => failed.push(request.url()));
  await reload(page);
  await page.evaluate(([lat, lon]) => window.rada.setLocation(lat, lon, 5), algus);
  await untilLog(page, 'Reached destination Algus', 30, { from: 0 });
  await page.evaluate(() => window.rada.showPicture('init'));
  await untilLog(page, 'Detected a marker. Gameplay enabled: False', 5);
  const again = await detectorSettles(page);
  assert.equal(again.state, 'ready', `the detector after the offline reload: ${JSON.stringify(again)}`);
  assert.deepEqual(failed, []);
  assert.equal(await page.$eval('#error', (e) => e.hidden), true);
  assert.deepEqual(page.errors, []);
  await page.setOfflineMode(false);
  await context.close();
});
