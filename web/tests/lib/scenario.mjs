// Plays the steps of a scenario file (docs/scenario-format.md) in the page as a player with a
// phone would: the GPS through geolocation or the state API, the camera's tilt through the
// device orientation, the printed pictures from the test panel, buttons and puzzle pieces
// tapped and dragged where the page drew them, walks ahead through the test panel's step. What
// a phone cannot be told (a surface: the page always reports one 1.4 m below; the phone's clock)
// is left out and named in `skipped`.
import { join } from 'node:path';
import { repoDir } from '../support/browser.mjs';
import { untilLog, fastForward, orient, walk, stationPoints, readJsonWithComments, opfsFiles, frameTime } from './tour.mjs';

// The HUD elements the demo scenario presses or waits for, by the label the player reads on them.
const labels = {
  _nextLocationButton: ['Järgmine sihtpunkt', 'Võta Pitsu'],
  _cameraShutterButton: ['Pildista'],
  MapButton: ['Kaart'],
  _helpButton: ['Abi'],
  SkipButton: ['Jäta vahele'],
  Maksa: ['Maksa'],
  'Kontrolli paare': ['Kontrolli'],
};

// Records every text the page draws on its canvas with where it landed (CSS pixels), so a test
// taps a button where the player sees it. Installed before the page's scripts run.
export function recordDrawnTexts() {
  const drawn = [];
  const fillText = CanvasRenderingContext2D.prototype.fillText;
  CanvasRenderingContext2D.prototype.fillText = function (text, x, y, ...rest) {
    if (this.canvas && this.canvas.id === 'screen') {
      const m = this.getTransform();
      const width = this.measureText(text).width;
      const size = parseFloat(/(\d+(\.\d+)?)px/.exec(this.font)?.[1] ?? '16');
      const ratio = window.devicePixelRatio || 1;
      const at = (px, py) => [(m.a * px + m.c * py + m.e) / ratio, (m.b * px + m.d * py + m.f) / ratio];
      const [x0, y0] = at(x, y);
      const [x1, y1] = at(x + width, y - size * 0.7);
      drawn.push({ text: String(text), x: (x0 + x1) / 2, y: (y0 + y1) / 2, size: (size * Math.abs(m.d)) / ratio });
      if (drawn.length > 4000) drawn.splice(0, 2000);
    }
    return fillText.call(this, text, x, y, ...rest);
  };
  window.__radaDrawn = drawn;
}

// Where the page last drew the text (CSS pixels), or null.
async function whereDrawn(page, texts) {
  return page.evaluate((texts) => {
    const drawn = window.__radaDrawn ?? [];
    for (let i = drawn.length - 1; i >= 0; --i) if (texts.includes(drawn[i].text)) return drawn[i];
    return null;
  }, texts);
}

// The texts the page drew in its last frames, newest last.
export async function drawnTexts(page, count = 200) {
  return page.evaluate((n) => (window.__radaDrawn ?? []).slice(-n).map((d) => d.text), count);
}

// The texts of a frame drawn now (the game's time stands still).
async function drawnNow(page) {
  return page.evaluate(() => {
    const drawn = window.__radaDrawn ?? [];
    drawn.length = 0;
    window.rada.fastForward(0);
    return drawn.map((d) => d.text);
  });
}

export class Missing extends Error {}

export class ScenarioPlayer {
  constructor(page, { by = 'override', pictures = 'panel', scene = join(repoDir, 'scenes', 'village') } = {}) {
    this.page = page;
    this.by = by;
    this.pictures = pictures;
    this.points = stationPoints(scene);
    this.position = null;
    this.skipped = [];
    this.puzzleSlots = slotLabels(join(scene, 'puzzles.json'));
  }

  async play(steps, { until } = {}) {
    for (const step of steps) {
      const [kind] = Object.keys(step);
      if (process.env.RADA_TEST_TRACE) console.error(`step ${JSON.stringify(step)}`);
      await this.step(kind, step[kind]);
      if (until && until(kind, step[kind])) return;
    }
  }

  async step(kind, a) {
    const page = this.page;
    switch (kind) {
      case 'heading':
        return page.evaluate((d, acc) => window.rada.setHeading(d, acc), a.degrees, a.accuracy ?? 5);
      case 'gps':
        this.position = a;
        if (this.by === 'geolocation') {
          await page.setGeolocation({ latitude: a[0], longitude: a[1], accuracy: 5 });
          return page.evaluate(() => new Promise((ok) => setTimeout(ok, 50)));
        }
        return page.evaluate(([lat, lon]) => window.rada.setLocation(lat, lon, 5), a);
      case 'until':
        if (a.log) return untilLog(page, a.log, a.timeout);
        if (a.logContains) return untilLog(page, a.logContains, a.timeout, { contains: true });
        if (a.shown) return this.untilShown(a.shown, a.timeout);
        throw new Missing(`until ${JSON.stringify(a)}`);
      case 'picture':
        return this.picture(a);
      case 'walk': {
        const target = this.points.get(a.to);
        if (!target) throw new Error(`no station ${a.to}`);
        this.position = await walk(page, this.position, target, { speed: a.speed ?? 1.4, by: this.by });
        return undefined;
      }
      case 'turn':
        return orient(page, a[0], a[2]);
      case 'look':
        // Aimed at the middle of a figure standing on the ground 3 m ahead, as the desktop's look is.
        return orient(page, 12);
      case 'move':
        return this.move(a);
      case 'surface':
        this.skipped.push(`surface ${a}`);
        return undefined;
      case 'clock':
        this.skipped.push(`clock ${a}`);
        return undefined;
      case 'wait':
        return fastForward(page, a);
      case 'press':
        return this.press(typeof a === 'string' ? a : a.button);
      case 'shutter':
        return this.press('_cameraShutterButton');
      case 'tap':
        return this.tapObject(a.on);
      case 'drag':
        return this.drag(a.piece, a.to, a.seconds);
      case 'expect':
        return this.expect(a);
      default:
        throw new Missing(`step "${kind}" has no counterpart in the page`);
    }
  }

  async picture(name) {
    const page = this.page;
    if (this.pictures !== 'panel') {
      return name === null ? page.evaluate(() => window.rada.hidePicture()) : page.evaluate((n) => window.rada.showPicture(n), name);
    }
    // A designer on a phone opens the folded panel first.
    const toggle = await page.waitForSelector('.rada-test-toggle', { timeout: 5000 });
    if (await page.$eval('.rada-test', (p) => p.classList.contains('rada-test-folded'))) await toggle.click();
    const selector = name === null ? '.rada-test-hide-picture' : `.rada-test-pictures button[data-picture="${name}"]`;
    const button = await page.waitForSelector(selector, { timeout: 5000 });
    await button.click();
    return undefined;
  }

  // The desktop's walk ahead: the test panel's step, a metre a click, as a designer at a desktop
  // browser walks; the player walks on over the frames at the page's walking pace (1.4 m/s,
  // whatever the step's speed, the demo's own), so the game runs until the walk is over.
  async move(a) {
    const by = Array.isArray(a) ? a : a.by;
    if (!by || by[0] !== 0 || by[1] !== 0 || !(by[2] > 0)) throw new Missing(`move ${JSON.stringify(a)}: the page walks only ahead`);
    const page = this.page;
    const toggle = await page.waitForSelector('.rada-test-toggle', { timeout: 5000 });
    if (await page.$eval('.rada-test', (p) => p.classList.contains('rada-test-folded'))) await toggle.click();
    const step = await page.waitForSelector('.rada-test-step', { timeout: 5000 });
    const whole = Math.floor(by[2]);
    for (let i = 0; i < whole; ++i) await step.click();
    if (by[2] > whole) await page.evaluate((m) => window.rada.stepForward(m), by[2] - whole);
    const walked = await page.evaluate((frame) => {
      for (let t = 0; t < 60; t += frame) {
        if (!window.rada.pose().walking) return true;
        window.rada.fastForward(frame);
      }
      return false;
    }, frameTime);
    if (!walked) throw new Error(`the walk of ${by[2]} m ahead did not end`);
  }

  async untilShown(name, timeout) {
    const texts = labels[name];
    if (!texts) throw new Missing(`no label known for the HUD element ${name}`);
    const ok = await this.page.evaluate((texts, timeout, frame) => {
      for (let t = 0; t <= timeout; t += frame) {
        if (window.rada.hud().some((h) => texts.includes(h))) return true;
        window.rada.fastForward(frame);
      }
      return false;
    }, texts, timeout, frameTime);
    if (!ok) throw new Error(`${name} not shown within ${timeout} s; HUD: ${JSON.stringify(await this.page.evaluate(() => window.rada.hud()))}`);
  }

  // Buttons and pieces are found where the page's canvas backend (src/draw.js) put their
  // labels; a page that does not draw its frame's draw list has no such place.
  async requireDrawList() {
    const drawing = await this.page.evaluate(() =>
      performance.getEntriesByType('resource').some((e) => new URL(e.name).pathname.endsWith('/src/draw.js')));
    if (!drawing) throw new Missing('the page does not draw its frame with the draw list (src/draw.js), so nothing is where the player would tap it');
  }

  // A tap where the page drew the element's label, as the player's finger lands on it.
  async press(name) {
    await this.requireDrawList();
    const texts = labels[name] ?? [name];
    const hud = await this.page.evaluate(() => window.rada.hud());
    // A puzzle board's buttons are the board's, not the HUD's: they count where the page draws
    // them now.
    if (!hud.some((h) => texts.includes(h)) && !(await drawnNow(this.page)).some((t) => texts.includes(t))) {
      throw new Error(`${name} ("${texts.join('" or "')}") is not shown; HUD: ${JSON.stringify(hud)}`);
    }
    const at = await whereDrawn(this.page, texts);
    if (!at) throw new Missing(`the page shows "${texts[0]}" in its HUD but never drew it on the canvas`);
    await this.touch('tap', [at.x, at.y], 2);
  }

  // rada.tap and rada.drag settle as the game's frames take the touches in; the page is held,
  // so the frames are run here and the promise awaited after them.
  async touch(kind, args, frames) {
    await this.page.evaluate((kind, args) => { window.__radaTouch = window.rada[kind](...args); }, kind, args);
    await fastForward(this.page, frameTime * frames);
    await this.page.evaluate(() => window.__radaTouch);
  }

  // Placed content lies where the plane spawner's ray from the middle of the screen met the
  // ground; the camera has not turned since, so that is where the finger goes.
  async tapObject() {
    const [w, h] = await this.page.evaluate(() => [innerWidth, innerHeight]);
    await this.touch('tap', [w / 2, h / 2], 2);
  }

  // A piece is picked up at its label and dropped on a slot (named by the piece it wants) or on
  // a point of the desktop's 1080 x 2340 screen (x right, y up), which the page's board shows
  // around the middle of its own screen.
  async drag(piece, to, seconds) {
    await this.requireDrawList();
    const from = await whereDrawn(this.page, [piece]);
    if (!from) throw new Missing(`the page never drew the piece "${piece}"`);
    let target;
    if (typeof to === 'string') {
      const slot = this.puzzleSlots.get(to);
      const label = slot && (await whereDrawn(this.page, [slot.label]));
      if (!label) throw new Missing(`the page never drew the slot for "${to}"`);
      // The slot keeps its name at its top; its middle, where a piece snaps, lies below.
      const scale = label.size / slot.fontSize;
      target = [label.x, label.y + (slot.height / 2 - slot.fontSize) * scale];
    } else {
      const [w, h] = await this.page.evaluate(() => [innerWidth, innerHeight]);
      const scale = w / 1080;
      target = [w / 2 + (to[0] - 540) * scale, h / 2 - (to[1] - 1170) * scale];
    }
    // A frame a move over the drag's seconds, as the desktop's finger moves (0.5 s unless told).
    const steps = Math.max(1, Math.round((seconds ?? 0.5) / frameTime));
    const path = Array.from({ length: steps + 1 }, (_, i) => [
      from.x + ((target[0] - from.x) * i) / steps, from.y + ((target[1] - from.y) * i) / steps]);
    // Down, the moves and up: a frame each, as long as the desktop's drag takes.
    await this.touch('drag', [path], steps + 2);
  }

  async expect(a) {
    const page = this.page;
    if (a.hud) {
      const hud = await page.evaluate(() => window.rada.hud());
      if (a.text !== undefined && !hud.includes(a.text)) throw new Error(`HUD has no "${a.text}": ${JSON.stringify(hud)}`);
      return undefined;
    }
    if (a.photos !== undefined) {
      for (let i = 0; ; ++i) {
        const photos = (await opfsFiles(page)).filter((f) => f.path.startsWith('gallery/') && f.path.endsWith('.png'));
        if (photos.length === a.photos) return undefined;
        if (i === 50) throw new Error(`${photos.length} photos in the album, not ${a.photos}`);
        await page.evaluate(() => new Promise((ok) => setTimeout(ok, 50)));
      }
    }
    if (a.file !== undefined) {
      // The page writes and deletes its files in OPFS a moment after the game asked.
      for (let i = 0; ; ++i) {
        const present = (await opfsFiles(page)).some((f) => f.path === `data/${a.file}`);
        if (present === (a.present ?? true)) return undefined;
        if (i === 50) throw new Error(`data/${a.file} is ${present ? '' : 'not '}there`);
        await page.evaluate(() => new Promise((ok) => setTimeout(ok, 50)));
      }
    }
    throw new Missing(`expect ${JSON.stringify(a)}`);
  }
}

// For each piece, the slot that wants it: its label and size, from the puzzle boards' templates.
function slotLabels(file) {
  const out = new Map();
  const data = readJsonWithComments(file);
  for (const template of data.templates ?? []) {
    const manager = (template.components ?? []).find((c) => Array.isArray(c.fields?._slots));
    if (!manager) continue;
    for (const { transform, correctAnswer } of manager.fields._slots) {
      const child = (template.children ?? []).find((c) => c.name === transform);
      const text = child?.components?.find((c) => c.type === 'Text')?.fields;
      const rect = child?.components?.find((c) => c.type === 'RectTransform')?.fields;
      if (text) out.set(correctAnswer, { label: text.text, fontSize: text.fontSize ?? 14, height: rect?.size?.[1] ?? 0 });
    }
  }
  return out;
}
