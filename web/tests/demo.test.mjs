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
import { openGame, stationPoints, logLines, readJsonWithComments, demoScenario, opfsFiles, pngSize } from './lib/tour.mjs';
import { ScenarioPlayer, Missing } from './lib/scenario.mjs';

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
// own file system in the browser); they are compared without the path. A photo's name is the
// phone's date and time, which the desktop sets and a browser does not.
function comparable(lines) {
  return lines.map((line) => line
    .replace(/^(Savedata location: |Created a save file at ).*$/, '$1<data>/store.json')
    .replace(/^\/.*\/store\.json$/, '<data>/store.json')
    .replace(/^Saved .*\.png$/, 'Saved <date and time>.png'));
}

// The desktop's run of the demo walk: its log lines (without their times) and its console.
let desktop = null;
function desktopRun() {
  if (desktop) return desktop;
  const log = join(temp, 'desktop.log');
  const console = execFileSync(rada, ['play', '--data-dir', join(temp, 'data'), '--log', log], { encoding: 'utf8' });
  const lines = readFileSync(log, 'utf8').trimEnd().split('\n').map((l) => l.split('\t').slice(2).join('\t'));
  desktop = { lines, console };
  return desktop;
}
const desktopLog = () => desktopRun().lines;

// The end screen's score and metres walked, from its texts.
function endScreen(texts) {
  const score = texts.map((t) => /^Sinus peitub (\d+)% Tootsi!$/.exec(t)).find(Boolean);
  const metres = texts.map((t) => /^Läbisid kokku (\d+) meetrit$/.exec(t)).find(Boolean);
  return score && metres ? { score: Number(score[1]), metres: Number(metres[1]) } : null;
}
// The desktop's end screen, as its console prints it.
function desktopEndScreen() {
  const text = desktopRun().console;
  const shown = text.slice(text.indexOf('The end screen shows:'), text.indexOf("The score's breakdown:"));
  return endScreen(shown.split('\n').map((l) => l.trim()));
}

test('the demo walked end to end: pictures from the test panel, taps, drags, photos, the end screen, the desktop\'s log', async (t) => {
  if (!existsSync(rada)) {
    t.skip(`no ${rada} to compare with (make build)`);
    return;
  }
  const expected = desktopLog();
  const steps = readJsonWithComments(demoScenario).steps;
  const start = stationPoints().get('Algus')[0];
  const { page, context } = await openGame(browser, server.url, { position: start, hash: '#test', record: true });
  // The first leg comes through the browser's geolocation, as a phone's GPS; then the test
  // panel's override takes over (the page ignores the sensor from then on), which is quicker.
  const player = new ScenarioPlayer(page, { by: 'geolocation' });
  player.position = start;
  let missing = null;
  try {
    await player.play(steps, {
      until: (kind, a) => {
        if (kind === 'walk' && a.to === 'Koolimaja') player.by = 'override';
        return false;
      },
    });
  } catch (error) {
    if (!(error instanceof Missing)) throw error;
    missing = error.message;
  }

  // As far as the walk went, the page logged what the desktop logged, line for line.
  const got = comparable(await logLines(page));
  assert.deepEqual(got, comparable(expected).slice(0, got.length));
  assert.deepEqual(page.errors, []);
  if (missing) {
    t.skip(`the walk stopped where the page cannot follow the desktop: ${missing}`);
    await context.close();
    return;
  }
  assert.equal(got.length, expected.length, 'the page logged fewer lines than the desktop');

  // The end screen with its score: the desktop's, give or take what a fix a second instead of
  // one a frame does to the walking times and metres.
  const hud = await page.evaluate(() => window.rada.hud());
  const shown = endScreen(hud);
  assert.ok(shown, `no end screen in the HUD: ${JSON.stringify(hud)}`);
  const desktopEnd = desktopEndScreen();
  assert.ok(Math.abs(shown.score - desktopEnd.score) <= 3, `score ${shown.score}%, the desktop's ${desktopEnd.score}%`);
  assert.ok(Math.abs(shown.metres - desktopEnd.metres) <= desktopEnd.metres * 0.02, `${shown.metres} m, the desktop's ${desktopEnd.metres} m`);

  // Two photos in the page's album, each a PNG of the canvas's size.
  const canvas = await page.$eval('#screen', (c) => [c.width, c.height]);
  const photos = (await opfsFiles(page)).filter((f) => f.path.startsWith('gallery/'));
  assert.equal(photos.length, 2, JSON.stringify(photos.map((p) => p.path)));
  for (const photo of photos) assert.deepEqual(pngSize(photo.head), { width: canvas[0], height: canvas[1] }, photo.path);
  await context.close();
});
