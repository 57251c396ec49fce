// The built demo site in headless chromium: the start screen shows what the game needs, the
// game draws its first frame behind it, and its first log lines arrive.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { statSync } from 'node:fs';
import { join } from 'node:path';
import { serveSite, launchBrowser, phonePage, siteDir } from './support/browser.mjs';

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

async function open(url, { grant = true } = {}) {
  const context = await browser.createBrowserContext();
  if (grant) await context.overridePermissions(new URL(url).origin, ['geolocation']);
  const page = await phonePage(context, null);
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.goto(url);
  await page.waitForFunction(() => window.rada !== undefined);
  await page.evaluate(() => window.rada.ready);
  return { page, context };
}

test('the start screen names every permission and the game runs behind it', async () => {
  const { page, context } = await open(server.url);
  const needs = await page.$$eval('#start .need strong', (els) => els.map((e) => e.textContent));
  assert.deepEqual(needs, ['Asukoht', 'Kompass', 'Kaamera', 'Heli']);
  assert.equal(await page.$eval('#start button.start', (b) => b.textContent), 'Alusta');
  await page.waitForFunction(() => window.rada.log.length > 0, { timeout: 20000 });
  const first = await page.evaluate(() => window.rada.log[0]);
  assert.equal(typeof first.line, 'string');
  assert.ok(first.time >= 0);
  // Every station of the route, with its coordinates.
  const stations = await page.evaluate(() => window.rada.stations());
  assert.ok(stations.length >= 10, `stations: ${JSON.stringify(stations)}`);
  for (const s of stations) assert.ok(Math.abs(s.latitude - 58.68) < 1 && Math.abs(s.longitude - 26.6) < 1, s.name);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('location refused: the start screen says how to allow it and the game shows its GPS message', async () => {
  const { page, context } = await open(server.url, { grant: false });
  await context.overridePermissions(new URL(server.url).origin, []);
  await page.click('#start .need[data-need=location] button');
  await page.waitForSelector('#start .need[data-need=location][data-state=denied]', { timeout: 20000 });
  const missing = await page.$eval('#start .missing', (e) => e.textContent);
  assert.match(missing, /^Asukoht: Asukoht on keelatud\. Luba see brauseri seadetes/);
  await page.evaluate(() => window.rada.fastForward(3));
  const hud = await page.evaluate(() => window.rada.hud());
  assert.ok(hud.includes('Asukoha määramiseks\nlülita sisse GPS'), `HUD: ${JSON.stringify(hud)}`);
  await context.close();
});

test('the phone held upright and tilted: the compass is granted and the camera turns with it', async () => {
  const context = await browser.createBrowserContext();
  await context.overridePermissions(new URL(server.url).origin,
    ['geolocation', 'accelerometer', 'gyroscope', 'magnetometer']);
  const page = await phonePage(context, null);
  // An override set before the page opens reaches the sensors the page then starts.
  const cdp = await page.createCDPSession();
  await cdp.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 90, gamma: 0 });
  await page.goto(server.url);
  await page.waitForFunction(() => window.rada !== undefined);
  await page.evaluate(() => window.rada.ready);
  await page.tap('#start button.start');
  await page.waitForSelector('#start', { hidden: true, timeout: 30000 });
  assert.equal(await page.$eval('#start .need[data-need=compass]', (e) => e.dataset.state), 'granted');
  // 35 degrees down from upright: the camera looks north and down at the ground.
  await cdp.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 55, gamma: 0 });
  await page.waitForFunction(() => JSON.parse(window.rada.game.cameraJson()).forward[1] < -0.5, { timeout: 5000 });
  const camera = JSON.parse(await page.evaluate(() => window.rada.game.cameraJson()));
  assert.ok(Math.abs(camera.forward[1] + Math.sin(35 * Math.PI / 180)) < 1e-3, JSON.stringify(camera));
  assert.ok(Math.abs(camera.forward[2] - Math.cos(35 * Math.PI / 180)) < 1e-3, JSON.stringify(camera));
  assert.ok(Math.abs(camera.position[1] - 1.4) < 1e-6);
  await context.close();
});

test('without writable OPFS the save goes to localStorage, and a reload resumes from it', async () => {
  const context = await browser.createBrowserContext();
  await context.overridePermissions(new URL(server.url).origin, ['geolocation']);
  const page = await phonePage(context, null);
  await page.evaluateOnNewDocument(() => { delete FileSystemFileHandle.prototype.createWritable; });
  const openPage = async () => {
    await page.waitForFunction(() => window.rada !== undefined);
    await page.evaluate(() => window.rada.ready);
  };
  await page.goto(server.url);
  await openPage();
  await page.waitForFunction(() => window.rada.log.some((l) => l.line.startsWith('Created a save file at')),
    { timeout: 20000 });
  await page.waitForFunction(() => localStorage.getItem('rada:data:store.json') !== null, { timeout: 10000 });
  assert.ok(JSON.parse(await page.evaluate(() => localStorage.getItem('rada:data:store.json'))));
  await page.reload();
  await openPage();
  await page.waitForFunction(() => window.rada.log.length > 2, { timeout: 20000 });
  const lines = await page.evaluate(() => window.rada.log.map((l) => l.line));
  assert.ok(!lines.includes('No savedata to deserialize'), lines.join('\n'));
  assert.ok(lines.some((l) => l.startsWith('LOADED: ')), lines.join('\n'));
  // The start screen offers to go on where the walk was left.
  assert.equal(await page.$eval('#start button.start', (b) => b.textContent), 'Jätka');
  await context.close();
});

test('a photo is kept in the OPFS album and offered to the player', async () => {
  const { page, context } = await open(server.url);
  const result = await page.evaluate(async () => {
    const { GalleryDevice } = await import('./src/devices/gallery.js');
    const offered = [];
    const gallery = await GalleryDevice.open((name, action) => offered.push([name, typeof action]));
    const png = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);
    await gallery.save('Toots', '23.12.2026_15:20:00.png', png);
    const root = await navigator.storage.getDirectory();
    const file = await (await (await (await root.getDirectoryHandle('gallery')).getDirectoryHandle('Toots'))
      .getFileHandle('23.12.2026_15:20:00.png')).getFile();
    const names = (await gallery.names()).map((n) => `${n.album}/${n.name}`);
    return { bytes: Array.from(new Uint8Array(await file.arrayBuffer())), names, offered };
  });
  assert.deepEqual(result.bytes, [0x89, 0x50, 0x4e, 0x47, 1, 2, 3]);
  assert.deepEqual(result.names, ['Toots/23.12.2026_15:20:00.png']);
  assert.equal(result.offered.length, 1);
  assert.equal(result.offered[0][0], '23.12.2026_15:20:00.png');
  await context.close();
});

test('a first visit downloads each file of the site once, the offline cache included', async () => {
  const own = await serveSite(siteDir());
  const context = await browser.createBrowserContext();
  try {
    await context.overridePermissions(new URL(own.url).origin, ['geolocation']);
    const page = await phonePage(context, null);
    await page.goto(own.url);
    await page.waitForFunction(() => window.rada !== undefined);
    await page.evaluate(() => window.rada.ready);
    const cached = await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      const cache = await caches.open('rada-site');
      return (await cache.keys()).length;
    });
    await page.waitForNetworkIdle({ idleTime: 1000, timeout: 120000 });
    assert.ok(cached > 10, `the offline cache holds ${cached} files`);
    const twice = [];
    for (const [path, bytes] of own.sent) {
      let file = join(siteDir(), path);
      if (statSync(file).isDirectory()) file = join(file, 'index.html');
      if (bytes > statSync(file).size) twice.push(`${path}: ${bytes} bytes of ${statSync(file).size}`);
    }
    assert.deepEqual(twice, []);
    assert.ok(own.sent.has('/rada-page.wasm') || [...own.sent.keys()].some((p) => p.endsWith('.wasm')),
              `sent: ${[...own.sent.keys()].join(' ')}`);
  } finally {
    await context.close();
    await own.close();
  }
});
