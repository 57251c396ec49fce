// The phone page: loads the game module and the tour's files, hooks the browser's devices to
// the game's services, runs one game frame per display frame, and offers the state API
// (window.rada) that the test panel and the browser tests drive.
import { LocationDevice } from './devices/location.js';
import { CompassDevice } from './devices/compass.js';
import { MotionDevice } from './devices/motion.js';
import { CameraDevice } from './devices/camera.js';
import { InputDevice } from './devices/input.js';
import { AudioDevice } from './devices/audio.js';
import { StorageDevice } from './devices/storage.js';
import { GalleryDevice } from './devices/gallery.js';
import { StartScreen } from './startscreen.js';
import { drawList, ImageStore } from './draw.js';
import { PictureDetector } from './detector.js';

const kFixedFrameTime = 1 / 30;  // seconds; the desktop's frame time, for fastForward
// The texts are measured and drawn in this family (the phone's own face stands in where it is missing).
const fontFamily = 'DejaVu Sans';
const site = new URL('../', import.meta.url);
const tourUrl = new URL('tour/', site);

let resolveReady;
let rejectReady;
const rada = {
  ready: new Promise((ok, fail) => { resolveReady = ok; rejectReady = fail; }),
  log: [],
  // Filled in once the game runs; until then they wait for it.
  setLocation: (...a) => rada.ready.then(() => rada.setLocation(...a)),
  setHeading: (...a) => rada.ready.then(() => rada.setHeading(...a)),
  setOrientation: (...a) => rada.ready.then(() => rada.setOrientation(...a)),
  showPicture: (...a) => rada.ready.then(() => rada.showPicture(...a)),
  hidePicture: (...a) => rada.ready.then(() => rada.hidePicture(...a)),
  fastForward: (...a) => rada.ready.then(() => rada.fastForward(...a)),
  stations: () => [],
  hud: () => [],
  tap: (...a) => rada.ready.then(() => rada.tap(...a)),
  drag: (...a) => rada.ready.then(() => rada.drag(...a)),
  stepForward: (...a) => rada.ready.then(() => rada.stepForward(...a)),
};
window.rada = rada;

function fail(message) {
  const box = document.getElementById('error');
  box.textContent = message;
  box.hidden = false;
  console.error(`rada: ${message}`);
  rejectReady(new Error(message));
}

async function fetchTour(FS) {
  const list = await (await fetch(new URL('files.json', tourUrl))).json();
  FS.mkdirTree('/tour');
  await Promise.all(list.files.map(async (name) => {
    const response = await fetch(new URL(name.split('/').map(encodeURIComponent).join('/'), tourUrl));
    if (!response.ok) throw new Error(`tour/${name}: ${response.status} ${response.statusText}`);
    const bytes = new Uint8Array(await response.arrayBuffer());
    const dir = name.includes('/') ? '/tour/' + name.slice(0, name.lastIndexOf('/')) : '/tour';
    FS.mkdirTree(dir);
    FS.writeFile('/tour/' + name, bytes);
  }));
}

function localClock(game) {
  const d = new Date();
  game.setClock(d.getFullYear(), d.getMonth() + 1, d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds());
}

async function main() {
  const canvas = document.getElementById('screen');
  const video = document.getElementById('camera');
  const { default: createModule } = await import(new URL('rada-page.js', site).href);
  const Module = await createModule({ locateFile: (file) => new URL(file, site).href });
  const { FS } = Module;

  const [storage, gallery] = await Promise.all([StorageDevice.open(), GalleryDevice.open(showPhoto)]);
  await fetchTour(FS);
  FS.mkdirTree('/data');
  const saved = await storage.readAll();
  for (const { name, text } of saved) FS.writeFile('/data/' + name, text);
  // Empty stand-ins for the photos kept in OPFS: the game's gallery picks free names among them.
  for (const { album, name } of await gallery.names()) {
    FS.mkdirTree(`/data/gallery/${album}`);
    FS.writeFile(`/data/gallery/${album}/${name}`, new Uint8Array(0));
  }

  const culture = navigator.language || 'et-EE';
  // A fixed seed (#seed=N) repeats a run, as the desktop's --seed does.
  const seed = Number((/seed=(\d+)/.exec(window.location.hash) || [])[1] || Date.now() % 2147483647);
  const game = new Module.WebGame('/tour', '/data', culture, seed);
  // The game's screen is the canvas in device pixels (CSS size times the pixel ratio); the
  // game's canvas scaler fits the HUD to it. Checked every frame as well as on the events: a
  // phone turned, a browser bar shown or hidden, or a zoom changes it, and on some phones the
  // events come before the new size is laid out.
  const dpr = () => window.devicePixelRatio || 1;
  let shown = { width: 0, height: 0, ratio: 0 };
  const resize = () => {
    const width = canvas.clientWidth;
    const height = canvas.clientHeight;
    const ratio = dpr();
    if (width === shown.width && height === shown.height && ratio === shown.ratio) return;
    shown = { width, height, ratio };
    canvas.width = Math.max(1, Math.round(width * ratio));
    canvas.height = Math.max(1, Math.round(height * ratio));
    game.setScreen(width, height, ratio);
  };
  resize();
  window.addEventListener('resize', resize);
  window.addEventListener('orientationchange', resize);
  screen.orientation?.addEventListener?.('change', resize);
  window.visualViewport?.addEventListener('resize', resize);
  localClock(game);

  const location = new LocationDevice(game);
  const compass = new CompassDevice(game);
  const motion = new MotionDevice(game);
  const camera = new CameraDevice(video);
  const input = new InputDevice(game, canvas);
  const audio = new AudioDevice(tourUrl);
  input.listeners.push(() => audio.unlock());

  const images = new ImageStore({ baseUrl: tourUrl.href, memory: () => Module.HEAPU8 });
  Module.fontFamily = fontFamily;
  // A capture draws the frame now, camera picture included, and hands its pixels to the game.
  const ctx = canvas.getContext('2d', { willReadFrequently: false });
  Module.readFrame = (width, height) => {
    draw(width, height);
    return ctx.getImageData(0, 0, width, height).data;
  };

  function draw(width = canvas.width, height = canvas.height) {
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (camera.ready()) {
      // The camera picture covers the screen, cropped, as the phone's AR view shows it.
      const vw = video.videoWidth; const vh = video.videoHeight;
      const scale = Math.max(width / vw, height / vh);
      ctx.drawImage(video, (width - vw * scale) / 2, (height - vh * scale) / 2, vw * scale, vh * scale);
    } else {
      ctx.fillStyle = '#2b3a2f';
      ctx.fillRect(0, 0, width, height);
    }
    // The list is a view of the module's memory: used at once, before anything can grow it.
    const bytes = game.drawList();
    if (bytes.byteLength === 0) return;
    images.load(bytes);
    drawList(ctx, bytes, images, width / canvasWidthInList(bytes), { backdrop: false, font: fontFamily });
  }

  const error = game.start();
  if (error) {
    fail(error);
    return;
  }

  function drain() {
    for (const l of JSON.parse(game.takeLog())) {
      const entry = { time: l.time, line: l.line, level: l.level };
      rada.log.push(entry);
      window.dispatchEvent(new CustomEvent('rada-log', { detail: entry }));
    }
    for (const s of JSON.parse(game.takeSounds())) audio.play(s.file, s.volume);
    for (const w of JSON.parse(game.takeWrites())) {
      const text = w.deleted ? null : FS.readFile('/data/' + w.name, { encoding: 'utf8' });
      storage.write(w.name, text);
    }
    for (const p of JSON.parse(game.takePhotos())) {
      const path = `/data/gallery/${p.album}/${p.name}`;
      const bytes = FS.readFile(path);
      gallery.save(p.album, p.name, bytes).catch((e) => console.error(`rada: ${p.name}: ${e}`));
      FS.writeFile(path, new Uint8Array(0));  // the bytes now live in OPFS
    }
  }

  let last = null;
  let first = true;
  const pending = [];  // [{until: game time, resolve}] for tap and drag
  function frame(now) {
    const dt = last === null ? kFixedFrameTime : (now - last) / 1000;
    last = now;
    resize();
    localClock(game);
    game.frame(dt);
    drain();
    draw();
    settle();
    if (first) {
      first = false;
      resolveReady();
    }
    requestAnimationFrame(frame);
  }
  function settle() {
    if (game.pendingInput() > 0) return;
    for (const p of pending.splice(0)) p();
  }
  const whenInputDone = () => new Promise((ok) => pending.push(ok));

  Object.assign(rada, {
    setLocation(lat, lon, accuracy = 5) { location.override(lat, lon, accuracy); },
    setHeading(degrees, accuracy = 5) { compass.override(degrees, accuracy); },
    // The phone's orientation as deviceorientation gives it (degrees): the camera turns with it;
    // the heading stays the compass's.
    setOrientation(alpha, beta, gamma) { game.setOrientation(alpha, beta, gamma, 0); },
    // By the reference picture's name, or a station's number in route order (0: the start
    // point's marker, 1: the first station after it).
    showPicture(nameOrIndex) {
      const error = game.showPicture(String(nameOrIndex));
      if (error) throw new Error(error);
    },
    hidePicture() { game.hideAllPictures(); },
    fastForward(seconds) {
      game.fastForward(seconds);
      drain();
      draw();
      settle();
    },
    stations() { return JSON.parse(game.stationsJson()); },
    hud() { return JSON.parse(game.hudJson()); },
    tap(x, y) { input.tap(x, y); return whenInputDone(); },
    drag(points) { input.drag(points); return whenInputDone(); },
    // The player walks this many metres ahead (at a walking pace, over the coming frames), as
    // its steps take it; the test panel's step.
    stepForward(metres = 1) { game.stepForward(metres); },
    // Where the AR camera stands and looks, and whether the player is walking.
    pose() { return JSON.parse(game.cameraJson()); },
    game,
  });

  const start = new StartScreen(document.getElementById('start'), {
    location: () => location.start(),
    // The steps come from the same motion sensors, asked for in the same tap (iOS asks once).
    compass: () => {
      motion.start().catch(() => {});
      return compass.start();
    },
    camera: () => camera.start(),
    sound: async () => audio.unlock(),
  }, { resumes: saved.some((f) => f.name === 'store.json') });
  rada.startScreen = start;
  // A walk with the screen going dark every minute is no walk: the screen stays on while the
  // page shows (the lock goes when the tab is hidden, so it is taken again when it returns).
  const keepAwake = () => {
    if (navigator.wakeLock && !document.hidden) navigator.wakeLock.request('screen').catch(() => {});
  };
  start.onClose = keepAwake;
  document.addEventListener('visibilitychange', keepAwake);
  // A hidden tab is an app in the background: the game saves, as it does on a phone.
  document.addEventListener('visibilitychange', () => { game.focus(!document.hidden); game.frame(0); drain(); });
  // Closing the tab is quitting the app: the game saves its state on the way out. A page
  // brought back from the browser's cache then starts again from that save.
  window.addEventListener('pagehide', () => { game.quit(); drain(); rada.detector?.stop(); });
  window.addEventListener('pageshow', (e) => { if (e.persisted) window.location.reload(); });
  requestAnimationFrame(frame);
  await rada.ready;
  rada.detector = new PictureDetector(game, video, site, offline);
  rada.detector.start();
  // The designers' test panel, loaded once the address first has #test (a player never fetches
  // it); it then shows itself while the address has #test.
  let panel = null;
  const wantPanel = () => {
    if (panel || !/^#(.*&)?test(&|=|$)/.test(window.location.hash)) return;
    panel = import('./testpanel.js').then((m) => m.mountTestPanel(rada), (e) => console.warn(`rada: no test panel: ${e}`));
  };
  wantPanel();
  window.addEventListener('hashchange', wantPanel);
}

// The list's width in its own pixels (the game's screen), from its header.
function canvasWidthInList(bytes) {
  return new DataView(bytes.buffer, bytes.byteOffset, 16).getFloat32(8, true) || 1;
}

function cameraIcon() {
  const ns = 'http://www.w3.org/2000/svg';
  const svg = document.createElementNS(ns, 'svg');
  svg.setAttribute('viewBox', '0 0 24 18');
  svg.setAttribute('width', '1.3em');
  svg.setAttribute('height', '1em');
  svg.setAttribute('aria-label', 'foto');
  svg.style.verticalAlign = '-0.1em';
  const body = document.createElementNS(ns, 'path');
  body.setAttribute('d', 'M2 4h5l2-3h6l2 3h5v13H2z');
  body.setAttribute('fill', 'currentColor');
  const lens = document.createElementNS(ns, 'circle');
  lens.setAttribute('cx', '12');
  lens.setAttribute('cy', '10');
  lens.setAttribute('r', '4');
  lens.setAttribute('fill', '#fff');
  svg.append(body, lens);
  return svg;
}

function showPhoto(name, action) {
  const box = document.getElementById('photo');
  box.innerHTML = '';
  const link = document.createElement('a');
  // A drawn camera rather than the emoji: a phone without an emoji font shows that as a box.
  link.append(cameraIcon(), ` ${name}`);
  if (typeof action === 'string') {
    link.href = action;
    link.download = name;
  } else {
    link.href = '#';
    link.addEventListener('click', (e) => { e.preventDefault(); action(); });
  }
  box.append(link);
  box.hidden = false;
  setTimeout(() => { box.hidden = true; }, 8000);
}

// The site's service worker, which keeps every file for offline play; null where there is none.
const offline = 'serviceWorker' in navigator && !location.hash.includes('nosw')
  ? navigator.serviceWorker.register(new URL('sw.js', site).href).catch((e) => {
    console.warn(`rada: offline: ${e}`);
    return null;
  })
  : Promise.resolve(null);
main().catch((e) => fail(String(e && e.message ? e.message : e)));
