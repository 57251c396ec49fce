// The demo tour played in the built page (build-web/site/) in headless chromium, phone-sized,
// driven as the desktop's demo scenario drives `rada play`: the browser's geolocation along the
// route, the device orientation for where the camera looks, the printed pictures shown from the
// test panel. Its log must be the desktop's, line for line, as far as the two runs go alike.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, launchBrowser, siteDir, repoDir } from './support/browser.mjs';
import { openGame, untilLog, walk, orient, stationPoints, logLines } from './lib/tour.mjs';

const rada = process.env.RADA_BINARY || join(repoDir, 'build', 'rada');
let server;
let browser;
let temp;

before(async () => {
  temp = mkdtempSync(join(tmpdir(), 'rada-web-demo-'));
  server = await serveSite(siteDir());
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
  if (temp) rmSync(temp, { recursive: true, force: true });
});

// Lines naming the data folder differ by host (a temporary folder on the desktop, the page's
// own file system in the browser); they are compared without the path.
function comparable(lines) {
  return lines.map((line) => line
    .replace(/^(Savedata location: |Created a save file at ).*$/, '$1<data>/store.json')
    .replace(/^\/.*\/store\.json$/, '<data>/store.json'));
}

// The desktop's log of the demo walk, lines only, up to and including the first `last`.
function desktopLog(last) {
  const log = join(temp, 'desktop.log');
  execFileSync(rada, ['play', '--quiet', '--data-dir', join(temp, 'data'), '--log', log], { stdio: 'pipe' });
  const lines = readFileSync(log, 'utf8').trimEnd().split('\n').map((l) => l.split('\t').slice(2).join('\t'));
  const end = lines.indexOf(last);
  assert.notEqual(end, -1, `the desktop's log has no "${last}"`);
  return lines.slice(0, end + 1);
}

// The test panel as a designer uses it: the page mounts it under #test.
async function panelButton(page, picture) {
  const selector = picture === null ? '.rada-test-hide-picture' : `.rada-test-pictures button[data-picture="${picture}"]`;
  return page.waitForSelector(selector, { timeout: 5000 });
}

test('from the start marker to the sexton\'s last line, the page logs what the desktop logs', async (t) => {
  if (!existsSync(rada)) {
    t.skip(`no ${rada} to compare with (make build)`);
    return;
  }
  const expected = desktopLog('Activity ended at Koolimaja');
  const points = stationPoints();
  const algus = points.get('Algus')[0];
  const { page, context } = await openGame(browser, server.url, { position: algus, hash: '#test' });

  // The demo scenario's steps, one for one; the walk and the start fix come through the
  // browser's geolocation, the heading through the state API, the pictures from the panel.
  await page.evaluate(() => window.rada.setHeading(120, 10));
  await untilLog(page, 'Reached destination Algus', 30);
  await (await panelButton(page, 'init')).click();
  await untilLog(page, 'Detected a marker. Gameplay enabled: False', 5);
  await (await panelButton(page, null)).click();
  await walk(page, algus, points.get('Koolimaja'), { by: 'geolocation' });
  await untilLog(page, 'Reached destination Koolimaja', 60);
  await orient(page, 35);
  await (await panelButton(page, 'Koolimaja')).click();
  await untilLog(page, 'Spawning prefab Köster on plane', 10);
  await (await panelButton(page, null)).click();
  // The sexton stands on the ground about two metres ahead: the camera looks down at him.
  await orient(page, 30);
  await untilLog(page, 'Located gameObject Köster', 5);
  await untilLog(page, 'Activity ended at Koolimaja', 90);

  const got = comparable(await logLines(page));
  assert.deepEqual(got, comparable(expected));
  assert.deepEqual(page.errors, []);
  await context.close();
});
