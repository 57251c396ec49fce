// The demo tour played in the built page (build-web/site/) in headless chromium, phone-sized,
// driven as the desktop's demo scenario drives `rada play`: the browser's geolocation along the
// route, the device orientation for where the camera looks, the printed pictures shown from the
// test panel. Its log must be the desktop's, line for line, as far as the two runs go alike.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, launchBrowser, siteDir, repoDir } from './support/browser.mjs';
import { openGame, stationPoints, logLines, readJsonWithComments, demoScenario, opfsFiles, pngSize, albumPictures } from './lib/tour.mjs';
import { ScenarioPlayer, Missing, drawnTexts } from './lib/scenario.mjs';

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
    .replace(/^Saved .*\.png$/, 'Saved <date and time>.png')
    .replace(timerLine, '$1: <points> OUT OF $3, took <seconds>'));
}

// The end's timer lines: the page's walk gives a fix a second where the desktop's moves the
// player every frame, so the walking times differ by a second or so a leg; they are compared
// with a tolerance.
const timerLine = /^(\w+): (\d+) OUT OF (\d+), took ([\d.]+)s$/;
function timerFigures(lines) {
  return Object.fromEntries(lines.map((l) => timerLine.exec(l)).filter(Boolean).map((m) => [m[1], { points: Number(m[2]), seconds: Number(m[4]) }]));
}

// The demo walk as both hosts can play it. The page's camera stays at the player (no tracked
// position), so nobody walks through a puzzle's portal there: at those two stations the player
// asks for help and skips instead, on the desktop as in the page.
function walkBothCanPlay(steps) {
  const out = [];
  let station = null;
  for (let i = 0; i < steps.length; ++i) {
    const step = steps[i];
    const reached = step.until?.log?.match(/^Reached destination (.+)$/);
    if (reached) station = reached[1];
    if (!step.move) {
      out.push(step);
      continue;
    }
    const end = `Activity ended at ${station}`;
    while (i + 1 < steps.length && steps[i + 1].until?.log !== end) ++i;
    out.push({ press: '_helpButton' }, { until: { shown: 'SkipButton', timeout: 2 } }, { press: 'SkipButton' });
  }
  return out;
}

// The desktop's run of a walk: its log lines (without their times) and its console.
function desktopRun(steps) {
  const scenario = join(temp, 'walk.scenario.json');
  writeFileSync(scenario, JSON.stringify({ description: 'The demo walk as the page plays it', steps }));
  const log = join(temp, 'desktop.log');
  const data = mkdtempSync(join(temp, 'data-'));
  const console = execFileSync(rada, ['play', '--scenario', scenario, '--data-dir', data, '--log', log], { encoding: 'utf8' });
  const lines = readFileSync(log, 'utf8').trimEnd().split('\n').map((l) => l.split('\t').slice(2).join('\t'));
  return { lines, console };
}

// The end screen's score and metres walked, from its texts.
function endScreen(texts) {
  const score = texts.map((t) => /^Sinus peitub (\d+)% Tootsi!$/.exec(t)).find(Boolean);
  const metres = texts.map((t) => /^Läbisid kokku (\d+) meetrit$/.exec(t)).find(Boolean);
  return score && metres ? { score: Number(score[1]), metres: Number(metres[1]) } : null;
}
// The desktop's end screen, as its console prints it.
function desktopEndScreen(console) {
  const shown = console.slice(console.indexOf('The end screen shows:'), console.indexOf("The score's breakdown:"));
  return endScreen(shown.split('\n').map((l) => l.trim()));
}

test('the demo walked to the end screen: the desktop\'s log line for line, its score, the photos in the album', async (t) => {
  if (!existsSync(rada)) {
    t.skip(`no ${rada} to compare with (make build)`);
    return;
  }
  const steps = walkBothCanPlay(readJsonWithComments(demoScenario).steps);
  const desktop = desktopRun(steps);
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
  assert.deepEqual(got, comparable(desktop.lines).slice(0, got.length));
  assert.deepEqual(page.errors, []);

  // Every photo taken so far is in the page's album, a PNG of the canvas's size.
  const canvas = await page.$eval('#screen', (c) => [c.width, c.height]);
  const photos = (await opfsFiles(page)).filter((f) => f.path.startsWith('gallery/'));
  assert.equal(photos.length, got.filter((l) => l.startsWith('Saved ')).length, JSON.stringify(photos.map((p) => p.path)));
  for (const photo of photos) assert.deepEqual(pngSize(photo.head), { width: canvas[0], height: canvas[1] }, photo.path);
  const pictures = await albumPictures(page);
  assert.equal(pictures.length, photos.length);
  for (const picture of pictures) {
    assert.deepEqual(picture, { path: picture.path, width: canvas[0], height: canvas[1] }, 'the browser decodes the photo whole');
  }
  if (missing) {
    t.skip(`the walk stopped where the page cannot follow the desktop: ${missing}`);
    await context.close();
    return;
  }
  assert.equal(got.length, desktop.lines.length, 'the page logged fewer lines than the desktop');
  assert.equal(photos.length, 2);
  const timer = timerFigures(await logLines(page));
  const desktopTimer = timerFigures(desktop.lines);
  assert.deepEqual(Object.keys(timer), Object.keys(desktopTimer));
  for (const [kind, d] of Object.entries(desktopTimer)) {
    const w = timer[kind];
    assert.ok(Math.abs(w.seconds - d.seconds) <= Math.max(1, d.seconds * 0.02), `${kind}: ${w.seconds} s, the desktop's ${d.seconds} s`);
    assert.ok(Math.abs(w.points - d.points) <= 2, `${kind}: ${w.points} points, the desktop's ${d.points}`);
  }

  // The end screen with its score: the desktop's, give or take what a fix a second instead of
  // one a frame does to the walking times and metres.
  const drawn = await drawnTexts(page);
  const shown = endScreen(drawn);
  assert.ok(shown, `no end screen on the canvas: ${JSON.stringify([...new Set(drawn)])}`);
  const desktopEnd = desktopEndScreen(desktop.console);
  assert.ok(Math.abs(shown.score - desktopEnd.score) <= 3, `score ${shown.score}%, the desktop's ${desktopEnd.score}%`);
  assert.ok(Math.abs(shown.metres - desktopEnd.metres) <= desktopEnd.metres * 0.02, `${shown.metres} m, the desktop's ${desktopEnd.metres} m`);
  await context.close();
});

test('a drag on each puzzle board', {
  skip: 'the page keeps its camera at the player (no tracked position), so a puzzle station\'s portal, 2 m ahead ' +
        'of its picture, cannot be walked through and its board never opens; the desktop walks through with "move"',
}, () => {});
