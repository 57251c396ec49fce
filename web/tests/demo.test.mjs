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
import { openGame, stationPoints, logLines, readJsonWithComments, demoScenario, opfsFiles, pngSize, albumPictures, untilLog, fastForward, orient, frameTime } from './lib/tour.mjs';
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
  const steps = readJsonWithComments(demoScenario).steps;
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
  // The page plays every step of the demo, the puzzle stations' portals included.
  assert.equal(missing, null, 'the walk stopped where the page cannot follow the desktop');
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

// Opens the demo resumed at a station, as a reload mid-tour does (the save names the station's
// number in the route): the save is put into the origin's files from a page of the site that is
// not the game, so no game overwrites it.
async function resumedAt(station) {
  const route = [...stationPoints().keys()];
  const context = await browser.createBrowserContext();
  const seed = await context.newPage();
  await seed.goto(`${server.url}manifest.webmanifest`);
  await seed.evaluate(async (text) => {
    const data = await (await navigator.storage.getDirectory()).getDirectoryHandle('data', { create: true });
    const writable = await (await data.getFileHandle('store.json', { create: true })).createWritable();
    await writable.write(text);
    await writable.close();
  }, JSON.stringify({ currentLocationIndex: route.indexOf(station) + 1 }));
  await seed.close();
  const at = stationPoints().get(station).at(-1);
  const { page } = await openGame(browser, server.url, { context, position: at, hash: '#test', record: true });
  await page.evaluate(([lat, lon]) => window.rada.setLocation(lat, lon, 5), at);
  await untilLog(page, `Reached destination ${station}`, 10);
  return { page, context };
}

// The demo scenario's play of a station's board: its first drag, and the drags and presses
// after it to the end of the station's activity.
function boardSteps(station) {
  const steps = readJsonWithComments(demoScenario).steps;
  const reached = steps.findIndex((s) => s.until?.log === `Reached destination ${station}`);
  const first = steps.findIndex((s, i) => i > reached && s.drag);
  const ended = steps.findIndex((s) => s.until?.log === `Activity ended at ${station}`);
  return { first: steps[first].drag, rest: steps.slice(first + 1, ended + 1) };
}

// Runs the game until the HUD shows the text, for at most `timeout` seconds of game time.
const untilHud = (page, text, timeout) => page.evaluate((text, timeout, frame) => {
  for (let t = 0; t <= timeout; t += frame) {
    if (window.rada.hud().includes(text)) return true;
    window.rada.fastForward(frame);
  }
  return false;
}, text, timeout, frameTime);

// Where the page last drew a text (CSS pixels), or null.
const drawnAt = (page, text) => page.evaluate((t) => {
  const drawn = window.__radaDrawn ?? [];
  for (let i = drawn.length - 1; i >= 0; --i) if (drawn[i].text === t) return drawn[i];
  return null;
}, text);

// The player walking with the phone held in front: a heel strike twice a second, as the phone's
// motion sensor reports it, 50 samples a second; the game runs along.
function walkSteps(seconds) {
  for (let i = 0; i < seconds * 50; ++i) {
    const s = 9.81 + 2.5 * Math.sin(2 * Math.PI * 2 * (i / 50));
    window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
      accelerationIncludingGravity: { x: 0.2, y: s * 0.9, z: s * 0.4 }, interval: 20,
    }));
    if (i % 3 === 2) window.rada.fastForward(1 / 30);
  }
}

// A tap in the middle of the screen, where the portal stands when the phone is held level.
async function tapMiddle(page, player) {
  const [w, h] = await page.evaluate(() => [innerWidth, innerHeight]);
  await player.touch('tap', [w / 2, h / 2], 2);
}

test('a drag on each puzzle board', async (t) => {
  const stations = [
    {
      name: 'Tuvikese_pood', content: 'Tuvikese_pood poemäng', welcome: 'Tere tulemast Tuvikese poodi!',
      how: 'a tap on the shop door',
      enter: (page, player) => tapMiddle(page, player),
      end: ['Drag and drop ended. Time: ', 'Ending DragAndDrop early', 'Activity ended at Tuvikese_pood'],
    },
    {
      name: 'Möldre_Talu', content: 'Möldre_Talu paarimäng', welcome: 'Kingsepp on oma tööriistad segi ajanud.',
      how: 'steps through the farm gate',
      enter: (page) => page.evaluate(walkSteps, 3),
      end: ['Drag and drop ended. Time: ', 'Initiating postgame spawn', 'Ending Drag and Drop', 'Activity ended at Möldre_Talu'],
    },
  ];
  for (const station of stations) {
    await t.test(`${station.name}: ${station.how}`, async () => {
      const { page, context } = await resumedAt(station.name);
      const player = new ScenarioPlayer(page);
      // A good off the shelf into the basket, a tool into its slot: drawn where it was dropped.
      const board = boardSteps(station.name);
      await player.picture(station.name);
      await untilLog(page, `Spawned a ${station.content}`, 10);
      await player.picture(null);
      await fastForward(page, 2);
      // Before the portal: no board, however long the player waits, and a tap at the sky
      // (the phone turned up) walks nowhere.
      await orient(page, -60);
      await tapMiddle(page, player);
      await fastForward(page, 5);
      await orient(page, 0);
      assert.equal(await drawnAt(page, board.first.piece), null, 'a board before the portal');
      assert.ok(!(await logLines(page)).includes('Drag and drop initiated Waiting'));

      const from = (await logLines(page)).length;
      await station.enter(page, player);
      assert.ok(await untilHud(page, station.welcome, 2), `no "${station.welcome}" once through the portal`);
      await untilLog(page, 'Drag and drop initiated Playing', 10);
      await fastForward(page, 1);
      const before = await drawnAt(page, board.first.piece);
      assert.ok(before, `the board does not show the piece "${board.first.piece}"`);
      await player.drag(board.first.piece, board.first.to);
      await fastForward(page, 0.2);
      const after = await drawnAt(page, board.first.piece);
      assert.ok(Math.hypot(after.x - before.x, after.y - before.y) > 50,
        `"${board.first.piece}" is still drawn where it was: ${JSON.stringify([before, after])}`);

      // The rest of the board as the demo plays it, one wrong answer first, to its end.
      try {
        await player.play(board.rest);
      } catch (error) {
        error.message += `\nthe log ends:\n  ${(await logLines(page)).slice(-12).join('\n  ')}`;
        throw error;
      }
      const lines = (await logLines(page)).slice(from);
      const ends = station.end.map((e) => lines.findIndex((l) => l.startsWith(e)));
      assert.ok(ends.every((i, k) => i >= 0 && (k === 0 || i >= ends[k - 1])), `the board's end:\n${lines.join('\n')}`);
      assert.deepEqual(page.errors, []);
      await context.close();
    });
  }
});
