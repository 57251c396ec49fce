// Drives the built page as a player would, for the browser tests and the page benchmark: opens
// it phone-sized, passes the start screen, and plays steps of a scenario file through the page's
// state API (window.rada), the browser's geolocation and device-orientation overrides.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { repoDir, phonePage } from '../support/browser.mjs';

export const frameTime = 1 / 30;  // seconds, the desktop's fixed frame time
export const demoScenario = join(repoDir, 'scenes', 'village', 'demo.scenario.json');

// Scenario and scene files are JSON with // comments.
export function readJsonWithComments(file) {
  const text = readFileSync(file, 'utf8');
  let out = '';
  let inString = false;
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (inString) {
      out += c;
      if (c === '\\') out += text[++i];
      else if (c === '"') inString = false;
    } else if (c === '"') {
      inString = true;
      out += c;
    } else if (c === '/' && text[i + 1] === '/') {
      while (i < text.length && text[i] !== '\n') ++i;
      out += '\n';
    } else {
      out += c;
    }
  }
  return JSON.parse(out);
}

// Every station's points (waypoints, then the station), from the demo's station table.
export function stationPoints(scene = join(repoDir, 'scenes', 'village')) {
  const tour = readJsonWithComments(join(scene, 'tour.json'));
  for (const object of tour.objects) {
    for (const component of object.components ?? []) {
      if (component.type !== 'GameEventHandler') continue;
      return new Map(component.fields._locationMap.map((l) => [l.location.locationSelection, l.location.coordinates]));
    }
  }
  throw new Error('no GameEventHandler in tour.json');
}

// Opens the page in its own browser context (a fresh origin storage unless `context` is given),
// with geolocation granted unless `location` is false, and waits for the first frame.
// With `record`, every text the page draws is noted with its place (see scenario.mjs), so
// buttons can be tapped where the player sees them. With `hold` (the default) the page draws its
// first frame and then waits: game time passes only by rada.fastForward, at the desktop's fixed
// frame time, so a run repeats whatever the machine's speed.
export async function openGame(browser, url, { context, location = true, position, hash = '', start = true, record = false, hold = true } = {}) {
  const ctx = context ?? (await browser.createBrowserContext());
  // Granting some permissions refuses the rest, the motion sensors behind the device
  // orientation among them: those are granted too.
  await ctx.overridePermissions(new URL(url).origin, location ? ['geolocation', ...sensors] : sensors);
  const page = await phonePage(ctx, null);
  if (hold) await page.evaluateOnNewDocument(holdFrames);
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  page.on('console', (message) => {
    if (message.type() === 'error') page.errors.push(message.text());
  });
  if (record) {
    const { recordDrawnTexts } = await import('./scenario.mjs');
    await page.evaluateOnNewDocument(recordDrawnTexts);
  }
  if (position) await page.setGeolocation({ latitude: position[0], longitude: position[1], accuracy: 5 });
  await page.goto(url + hash);
  // The phone held upright. Set once the page is there and before its compass listens (the
  // start screen's tap): a listener that finds no sensor hears nothing later.
  page.__cdp = await page.createCDPSession();
  await page.__cdp.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 90, gamma: 0 });
  if (start) await passStartScreen(page);
  await page.waitForFunction(() => window.rada && window.rada.ready && true);
  await page.evaluate(() => window.rada.ready);
  return { page, context: ctx };
}

export const sensors = ['accelerometer', 'gyroscope', 'magnetometer'];

// Lets the page's display-frame loop draw its first frame, then keeps it waiting.
function holdFrames() {
  const raf = window.requestAnimationFrame.bind(window);
  let ran = 0;
  const wrapped = (callback) => raf((now) => {
    if (ran === 0) {
      ran += 1;
      callback(now);
    } else {
      wrapped(callback);
    }
  });
  window.requestAnimationFrame = wrapped;
}

// The start screen's one button asks for every permission in turn, then lets the game show.
export async function passStartScreen(page) {
  const button = await page.waitForSelector('#start button.start', { visible: true, timeout: 30000 });
  await button.tap();
  await page.waitForSelector('#start', { hidden: true, timeout: 30000 });
}

export const logLines = (page) => page.evaluate(() => window.rada.log.map((l) => l.line));

// Runs the game frame by frame until a log line appears after index `from` (exactly, or
// containing the text with `contains`), for at most `timeout` seconds of game time. Returns the
// log's length after that line.
export async function untilLog(page, text, timeout, { contains = false, from } = {}) {
  const result = await page.evaluate(
    ({ text, timeout, contains, from, frame }) => {
      const log = window.rada.log;
      let seen = from ?? window.__radaSeen ?? 0;
      const found = () => {
        for (; seen < log.length; ++seen) {
          const line = log[seen].line;
          if (contains ? line.includes(text) : line === text) return true;
        }
        return false;
      };
      for (let t = 0; !found(); t += frame) {
        if (t > timeout) return { ok: false, tail: log.slice(-8).map((l) => `${l.time.toFixed(3)} ${l.line}`) };
        window.rada.fastForward(frame);
      }
      window.__radaSeen = seen + 1;
      return { ok: true, seen: seen + 1 };
    },
    { text, timeout, contains, from, frame: frameTime });
  if (!result.ok) {
    throw new Error(`no log line ${contains ? 'containing ' : ''}"${text}" within ${timeout} s; the log ends:\n  ${result.tail.join('\n  ')}`);
  }
  return result.seen;
}

export async function fastForward(page, seconds) {
  await page.evaluate((s) => window.rada.fastForward(s), seconds);
}

// The phone held upright in portrait and tilted down by `pitch` degrees (the desktop's camera
// rotation about x), rolled by `roll`: device orientation beta = 90 - pitch, gamma = roll.
export async function orient(page, pitch = 0, roll = 0) {
  const cdp = page.__cdp ?? (page.__cdp = await page.createCDPSession());
  await cdp.send('DeviceOrientation.setDeviceOrientationOverride', { alpha: 0, beta: 90 - pitch, gamma: roll });
  // The orientation event reaches the page's handler on its next task.
  await page.evaluate(() => new Promise((ok) => setTimeout(ok, 20)));
}

// A straight walk between points at `speed` metres per second, a fix a second as a phone gives
// them; `by` is 'override' (rada.setLocation) or 'geolocation' (page.setGeolocation, the
// browser's own watchPosition path).
export async function walk(page, from, points, { speed = 1.4, by = 'override' } = {}) {
  const path = [from, ...points];
  const legs = [];
  let total = 0;
  for (let i = 1; i < path.length; ++i) {
    const d = metresBetween(path[i - 1], path[i]);
    legs.push({ a: path[i - 1], b: path[i], start: total, length: d });
    total += d;
  }
  const at = (s) => {
    const leg = legs.find((l) => s <= l.start + l.length) ?? legs[legs.length - 1];
    const f = leg.length > 0 ? Math.min(1, (s - leg.start) / leg.length) : 1;
    return [leg.a[0] + (leg.b[0] - leg.a[0]) * f, leg.a[1] + (leg.b[1] - leg.a[1]) * f];
  };
  const seconds = total / speed;
  if (by === 'override') {
    await page.evaluate(({ seconds, speedFixes }) => {
      for (let t = 1; t <= Math.ceil(seconds); ++t) {
        const [lat, lon] = speedFixes[t - 1];
        window.rada.setLocation(lat, lon, 5);
        window.rada.fastForward(1);
      }
    }, { seconds, speedFixes: Array.from({ length: Math.ceil(seconds) }, (_, i) => at(Math.min(total, (i + 1) * speed))) });
    return path[path.length - 1];
  }
  for (let t = 1; t <= Math.ceil(seconds); ++t) {
    const [latitude, longitude] = at(Math.min(total, t * speed));
    await page.setGeolocation({ latitude, longitude, accuracy: 5 });
    // watchPosition answers on a later task; give it a moment before the game's second runs.
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 30)));
    await fastForward(page, 1);
  }
  return path[path.length - 1];
}

export function metresBetween([lat1, lon1], [lat2, lon2]) {
  const r = 6371008.8;
  const rad = Math.PI / 180;
  const dLat = (lat2 - lat1) * rad;
  const dLon = (lon2 - lon1) * rad;
  const a = Math.sin(dLat / 2) ** 2 + Math.cos(lat1 * rad) * Math.cos(lat2 * rad) * Math.sin(dLon / 2) ** 2;
  return 2 * r * Math.asin(Math.sqrt(a));
}

// The files the page keeps in its origin's private file system: [{path, size, head}] with the
// first bytes of each as an array (enough for a PNG's signature and size).
export async function opfsFiles(page) {
  return page.evaluate(async () => {
    const out = [];
    async function walkDir(dir, prefix) {
      for await (const [name, handle] of dir.entries()) {
        try {
          if (handle.kind === 'directory') await walkDir(handle, `${prefix}${name}/`);
          else {
            const file = await handle.getFile();
            const head = new Uint8Array(await file.slice(0, 32).arrayBuffer());
            out.push({ path: prefix + name, size: file.size, head: Array.from(head) });
          }
        } catch (error) {
          // A temporary file the page moved over its final name while we looked.
          if (error.name !== 'NotFoundError') throw error;
        }
      }
    }
    await walkDir(await navigator.storage.getDirectory(), '');
    return out.sort((a, b) => a.path.localeCompare(b.path));
  });
}

// Each PNG of the page's album decoded whole by the browser: [{path, width, height}], or with
// `error` where it cannot be decoded.
export async function albumPictures(page) {
  return page.evaluate(async () => {
    const out = [];
    const root = await navigator.storage.getDirectory();
    const gallery = await root.getDirectoryHandle('gallery').catch(() => null);
    if (!gallery) return out;
    for await (const [album, dir] of gallery.entries()) {
      if (dir.kind !== 'directory') continue;
      for await (const [name, handle] of dir.entries()) {
        if (handle.kind !== 'file' || !name.endsWith('.png')) continue;
        try {
          const bitmap = await createImageBitmap(await handle.getFile());
          out.push({ path: `gallery/${album}/${name}`, width: bitmap.width, height: bitmap.height });
        } catch (error) {
          out.push({ path: `gallery/${album}/${name}`, error: String(error) });
        }
      }
    }
    return out;
  });
}

// A PNG's width and height from its header, or null when the bytes are no PNG.
export function pngSize(head) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (head.length < 24 || signature.some((b, i) => head[i] !== b)) return null;
  const u32 = (i) => ((head[i] << 24) | (head[i + 1] << 16) | (head[i + 2] << 8) | head[i + 3]) >>> 0;
  if (String.fromCharCode(...head.slice(12, 16)) !== 'IHDR') return null;
  return { width: u32(16), height: u32(20) };
}
