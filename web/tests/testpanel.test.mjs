// The test panel on its own, in chromium, over a stand-in of the page's state API that records
// every call (fixtures/panel.html): what a designer clicks is what the game is told.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serveSite, launchBrowser, repoDir } from './support/browser.mjs';

let server;
let browser;

before(async () => {
  server = await serveSite(join(repoDir, 'web'));
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

async function openPanel(hash = '#test', viewport = { width: 900, height: 800 }) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await page.goto(`${server.url}tests/fixtures/panel.html${hash}`);
  await page.waitForFunction(() => window.mounted === true);
  page.errors = errors;
  return page;
}

const calls = (page) => page.evaluate(() => window.rada.calls.splice(0));

test('the panel shows only while the address has #test', async () => {
  const cases = [
    ['', true],
    ['#test', false],
    ['#start&test', false],
    ['#testing', true],
    ['#contest', true],
  ];
  for (const [hash, hidden] of cases) {
    const page = await openPanel(hash);
    assert.equal(await page.evaluate(() => window.panel.hidden), hidden, `address ${JSON.stringify(hash)}`);
    await page.close();
  }
  const page = await openPanel('');
  await page.evaluate(() => { location.hash = '#test'; });
  await page.waitForFunction(() => !window.panel.hidden);
  await page.evaluate(() => { location.hash = ''; });
  await page.waitForFunction(() => window.panel.hidden);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('on a phone-sized screen the panel starts folded to its tab, clear of the game, and opens on a tap', async () => {
  const page = await openPanel('#test', { width: 390, height: 844, isMobile: true, hasTouch: true });
  const inPanel = () => page.evaluate(() => window.panel.contains(document.elementFromPoint(195, 700)));
  assert.equal(await inPanel(), false);
  assert.equal(await page.$('.rada-test-map-svg').then((e) => e.isVisible()), false);
  await (await page.$('.rada-test-toggle')).tap();
  assert.equal(await page.$('.rada-test-map-svg').then((e) => e.isVisible()), true);
  assert.equal(await inPanel(), true);
  await page.close();
});

test('a click on the map moves the player: onto a station, or to the point clicked', async () => {
  const page = await openPanel();
  await page.$eval('.rada-test-map input[type=number]', (input) => {
    input.value = '8';
    input.dispatchEvent(new Event('change'));
  });

  // Near a station's dot (a few pixels off) the player lands on the station's own point.
  const dot = await page.$('[data-station="2"] circle');
  const box = await dot.boundingBox();
  await page.mouse.click(box.x + box.width / 2 + 4, box.y + box.height / 2 - 3);
  assert.deepEqual(await calls(page), [['setLocation', 58.6829, 26.5852, 8]]);
  assert.match(await page.$eval('.rada-test-where', (o) => o.textContent), /At 2\. Koolimaja: 58\.682900, 26\.585200 ± 8 m/);

  // Half-way between stations 1 and 3, clear of every dot: the middle of the two, to within a
  // metre (1e-5 degrees), the map being flat at this size.
  const a = await (await page.$('[data-station="1"] circle')).boundingBox();
  const c = await (await page.$('[data-station="3"] circle')).boundingBox();
  await page.mouse.click((a.x + c.x) / 2 + a.width / 2, (a.y + c.y) / 2 + a.height / 2);
  const [[name, lat, lon, accuracy]] = await calls(page);
  assert.equal(name, 'setLocation');
  assert.ok(Math.abs(lat - (58.68345 + 58.6842) / 2) < 1e-5, `latitude ${lat}`);
  assert.ok(Math.abs(lon - (26.5839 + 26.5879) / 2) < 1e-5, `longitude ${lon}`);
  assert.equal(accuracy, 8);
  assert.equal(await page.$eval('.rada-test-player', (p) => p.style.display), '');
  await page.close();
});

test('heading, pictures, the step and fast-forward reach the state API', async () => {
  const page = await openPanel();
  await page.$eval('.rada-test-heading input[type=range]', (input) => {
    input.value = '250';
    input.dispatchEvent(new Event('input'));
  });
  await page.click('.rada-test-pictures button[data-picture="init"]');
  await page.click('.rada-test-pictures button[data-picture="Pastoraat"]');
  await page.click('.rada-test-hide-picture');
  await page.click('.rada-test-walk .rada-test-step');
  await page.click('.rada-test-walk .rada-test-step');
  await page.click('.rada-test-time button[data-seconds="10"]');
  await page.$eval('.rada-test-time input[type=number]', (input) => {
    input.value = '-5';
    input.dispatchEvent(new Event('change'));
  });
  await page.click('.rada-test-ff-go');
  assert.deepEqual(await calls(page), [
    ['setHeading', 250, 10],
    ['showPicture', 'init'],
    ['showPicture', 'Pastoraat'],
    ['hidePicture'],
    // A metre ahead a click.
    ['stepForward', 1],
    ['stepForward', 1],
    ['fastForward', 10],
    // A negative count is refused and the field keeps its last good value.
    ['fastForward', 300],
  ]);
  const labels = await page.$$eval('.rada-test-pictures button[data-picture]', (b) => b.map((x) => x.textContent));
  assert.deepEqual(labels, ['Show station picture 1', 'Show station picture 2', 'Show station picture 3']);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test('the log shows the lines so far, then each new one, and filters them', async () => {
  const page = await openPanel();
  await page.evaluate(() => {
    window.dispatchEvent(new CustomEvent('rada-log', { detail: { time: 12.25, line: 'Detected a marker. Gameplay enabled: False' } }));
  });
  const visible = () => page.$$eval('.rada-test-log-lines li:not([hidden])', (rows) => rows.map((r) => r.textContent));
  assert.deepEqual(await visible(), [
    '0.000 Navigate to next destination',
    '1.500 Reached destination Algus',
    '12.250 Detected a marker. Gameplay enabled: False',
  ]);
  await page.type('.rada-test-log input[type=search]', 'destination');
  assert.deepEqual(await visible(), ['0.000 Navigate to next destination', '1.500 Reached destination Algus']);
  await page.close();
});

test('the panel keeps its pointer events from the game under it', async () => {
  const page = await openPanel();
  const reached = await page.evaluate(() => {
    let count = 0;
    document.body.addEventListener('pointerdown', () => { count += 1; });
    const button = document.querySelector('.rada-test-time button');
    button.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    document.body.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    return count;
  });
  assert.equal(reached, 1);
  await page.close();
});
