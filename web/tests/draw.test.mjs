// The page's canvas and the desktop's Cairo draw a frame's draw list alike. `rada shot
// --draw-list` writes the list of a few demo screens beside the desktop's picture of it; the
// test page (web/tests/draw/page.html) draws each list with web/src/draw.js in headless chromium
// and compares: the whole frame within a tolerance for anti-aliasing, font rasterising and the
// desktop camera's grain, and each command's box (texts, the needle, pictures) where Cairo put it.
//
// Needs the desktop build's rada (RADA_BINARY, default build/rada); independent of the game page.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { mkdtemp, mkdir, copyFile, symlink, rm, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serveSite, launchBrowser, repoDir } from './support/browser.mjs';

// web/ is no ES-module package, so node reads draw.js as the module text it is.
const drawSource = await readFile(join(repoDir, 'web', 'src', 'draw.js'));
const { readHeader, readCommands, readImages, Op } = await import(
  `data:text/javascript;base64,${drawSource.toString('base64')}`);

const rada = process.env.RADA_BINARY || join(repoDir, 'build', 'rada');
const scene = join(repoDir, 'scenes', 'village');

// Seconds into the demo walk: what each screen shows.
const screens = {
  walk: 180, // the walk's HUD: needle, metres, the map window open, the next station's picture
  bubble: 1362, // a character's speech bubble over the camera picture, a conversation line
  puzzle: 1370, // a pairing board with its slots, one outlined red
  end: 2175, // the end screen: score texts, portraits, the slider
};

let dir, server, browser, page;

before(async () => {
  dir = await mkdtemp(join(tmpdir(), 'rada-draw-'));
  await mkdir(join(dir, 'lists'));
  await mkdir(join(dir, 'src'));
  await copyFile(join(repoDir, 'web', 'src', 'draw.js'), join(dir, 'src', 'draw.js'));
  await copyFile(join(repoDir, 'web', 'tests', 'draw', 'page.html'), join(dir, 'index.html'));
  await symlink(scene, join(dir, 'scene'));
  await Promise.all(Object.entries(screens).map(([name, at]) =>
    promisify(execFile)(rada, ['shot', '--scene', scene, '--at', String(at), '--draw-list',
      join(dir, 'lists', `${name}.bin`), join(dir, 'lists', `${name}.png`)])));
  server = await serveSite(dir);
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page:', e.message));
  await page.goto(server.url);
  await page.waitForFunction('window.ready === true');
});

after(async () => {
  await browser?.close();
  await server?.close();
  if (dir) await rm(dir, { recursive: true, force: true });
});

const compare = (name, options) => page.evaluate((n, o) => window.compareList(n, o), name, options);

// What makes each screen worth comparing, so a demo walk that moves on cannot leave it empty.
const turned = (c) => Math.abs(c.m[1]) > 0.1 && Math.abs(c.m[2]) > 0.1;
const shows = {
  walk: (cmds) => cmds.some((c) => c.op === Op.ClipPush) && cmds.some((c) => c.op === Op.Rect && turned(c)),
  bubble: (cmds) => cmds.some((c) => c.op === Op.Rect && c.radius === 28) && cmds.some((c) => c.op === Op.Quad),
  puzzle: (cmds) => cmds.filter((c) => c.op === Op.Rect && c.stroke.a > 0 && c.stroke.g < 0.5).length >= 4,
  end: (cmds) => cmds.some((c) => c.op === Op.Ellipse) && cmds.some((c) => c.op === Op.Image),
};

test('each demo screen drawn on the canvas matches the desktop picture of its list', async () => {
  for (const name of Object.keys(screens)) {
    const cmds = readCommands(new Uint8Array(await readFile(join(dir, 'lists', `${name}.bin`))));
    assert.ok(shows[name](cmds), `${name} at ${screens[name]} s shows what it is chosen for`);
    const r = await compare(name);
    assert.deepEqual(r.images, {}, `${name}: every picture loads`);
    assert.ok(r.count > 3, `${name}: ${r.count} commands drawn`);
    // The desktop's camera grain alone differs by up to 6 a channel.
    assert.ok(r.mean < 6, `${name}: mean difference ${r.mean.toFixed(2)} of 255`);
    assert.ok(r.farShare < 0.01, `${name}: ${(r.farShare * 100).toFixed(2)} % of the pixels far off`);
    for (const b of r.boxes) {
      const what = `${name}: ${b.text ?? `op ${b.op}`} at ${b.box.x0},${b.box.y0}`;
      // A text's box differs wherever a letter's edge lies a pixel over; its ink is checked.
      if (!b.text) assert.ok(b.mean < 24, `${what}: mean difference ${b.mean.toFixed(1)} in its box`);
      if (b.text && b.inkB > 20) {
        // The letters lie where Cairo put them: as much ink, about the same centre.
        assert.ok(Math.abs(b.inkA - b.inkB) <= 0.3 * b.inkB, `${what}: ink ${b.inkA} against ${b.inkB}`);
        const [ax, ay] = b.centreA, [bx, by] = b.centreB;
        // Browser and Pango advance letters by a fraction of a pixel apart: a long line of big
        // letters ends up to a few pixels longer.
        assert.ok(Math.hypot(ax - bx, ay - by) < 5, `${what}: letters centred at ${ax.toFixed(1)},${ay.toFixed(1)} against ${bx.toFixed(1)},${by.toFixed(1)}`);
      }
    }
  }
});

test('the comparison tells two different screens apart', async () => {
  const r = await compare('walk', { against: 'end' });
  assert.ok(r.mean > 20 || r.farShare > 0.2, `walk against end: mean ${r.mean.toFixed(2)}, far ${r.farShare}`);
});

test('at another pixel ratio the list fills the canvas in proportion', async () => {
  const r = await compare('end', { dpr: 0.5 });
  assert.ok(r.mean < 8, `end at 0.5: mean difference ${r.mean.toFixed(2)}`);
  for (const b of r.boxes.filter((x) => x.text && x.inkB > 20)) {
    const [ax, ay] = b.centreA, [bx, by] = b.centreB;
    assert.ok(Math.hypot(ax - bx, ay - by) < 5, `${b.text}: ${ax.toFixed(1)},${ay.toFixed(1)} against ${bx.toFixed(1)},${by.toFixed(1)}`);
  }
  const left = await compare('walk', { options: { backdrop: false } });
  assert.ok(left.mean > 20, 'without the backdrop the camera picture is missing');
});

test('the list names its pictures relative to the tour and carries the lines of its texts', async () => {
  const bytes = new Uint8Array(await readFile(join(dir, 'lists', 'walk.bin')));
  const header = readHeader(bytes);
  assert.equal(header.width, 1080);
  assert.equal(header.height, 2340);
  const paths = readImages(bytes).map((i) => i.path).sort();
  assert.deepEqual(paths, ['map/village-map.png', 'markers/pastoraat.jpg']);
  const texts = readCommands(bytes).filter((c) => c.op === Op.Text).flatMap((c) => c.runs.map((r) => r.text));
  assert.ok(texts.includes('Järgmine sihtpunkt: Pastoraat'), texts.join(' | '));
  // A damaged list is refused with a reason, not drawn.
  const cut = bytes.slice(0, 40);
  assert.throws(() => readHeader(cut), /shorter than its header/);
  const bad = bytes.slice();
  new DataView(bad.buffer).setUint32(20, bad.byteLength, true);
  assert.throws(() => readHeader(bad), /runs past/);
});
