// The designers' test panel: a map of the stations on which a click moves the player, the
// heading, the printed pictures, fast-forward and the live log. It only calls the page's state
// API (window.rada), the same one the browser tests drive, so what it does a test can repeat.
// It is shown while the address has #test and is how a desktop browser plays a tour without
// walking.
//
//   import { mountTestPanel } from './testpanel.js';
//   mountTestPanel(window.rada);            // once, after rada.ready

const svgNS = 'http://www.w3.org/2000/svg';
// The log view keeps this many rows; rada.log itself keeps them all.
const logRows = 1000;
// A click this close to a station (CSS pixels) puts the player on the station's own point, so
// the arrival radius (10 m) is met however far the map is zoomed out.
const snapPixels = 12;
const metresPerDegree = 111320;

export function wantsTestPanel(hash = globalThis.location?.hash ?? '') {
  return /^#(.*&)?test(&|=|$)/.test(hash);
}

// Builds the panel into root (document.body by default) and returns it; the panel hides itself
// whenever the address loses #test and shows again when it gets it back.
export function mountTestPanel(rada, root = document.body) {
  ensureStyles();
  const panel = el('aside', { class: 'rada-test', 'aria-label': 'Test panel' });
  const body = el('div', { class: 'rada-test-body' });
  const toggle = el('button', { class: 'rada-test-toggle', type: 'button', title: 'Hide or show the test panel' }, 'Test');
  toggle.addEventListener('click', () => panel.classList.toggle('rada-test-folded'));
  // On a phone the open panel would cover the start screen and the game: it starts folded.
  if ((globalThis.innerWidth ?? 1000) < 700) panel.classList.add('rada-test-folded');
  panel.append(toggle, body);

  const state = { accuracy: 5, heading: 0, headingAccuracy: 10, player: null };
  const stations = safeStations(rada);

  const map = mapSection(stations, state, rada);
  body.append(
    map.section,
    headingSection(state, rada),
    pictureSection(stations, rada),
    walkSection(rada),
    fastForwardSection(rada),
    logSection(rada),
  );
  // Keeps the panel's clicks and drags away from the game's pointer handling under it.
  for (const type of ['pointerdown', 'pointerup', 'pointermove', 'touchstart', 'touchend', 'wheel']) {
    panel.addEventListener(type, (event) => event.stopPropagation());
  }

  const show = () => { panel.hidden = !wantsTestPanel(); };
  show();
  globalThis.addEventListener?.('hashchange', show);
  root.append(panel);
  return panel;
}

function safeStations(rada) {
  try {
    return (rada.stations?.() ?? []).filter((s) => Number.isFinite(s.latitude) && Number.isFinite(s.longitude));
  } catch (error) {
    console.warn('Test panel: no stations', error);
    return [];
  }
}

// ---- the map ------------------------------------------------------------------------------

function mapSection(stations, state, rada) {
  const section = el('section', { class: 'rada-test-map' }, el('h2', {}, 'Map'));
  const width = 320;
  const height = 260;
  const svg = document.createElementNS(svgNS, 'svg');
  svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
  svg.setAttribute('class', 'rada-test-map-svg');
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-label', 'Stations; a click moves the player there');
  const projection = makeProjection(stations, width, height);

  const route = document.createElementNS(svgNS, 'polyline');
  route.setAttribute('class', 'rada-test-route');
  route.setAttribute('points', stations.map((s) => projection.toXY(s.latitude, s.longitude).join(',')).join(' '));
  svg.append(route);

  stations.forEach((s, i) => {
    const [x, y] = projection.toXY(s.latitude, s.longitude);
    const group = document.createElementNS(svgNS, 'g');
    group.setAttribute('class', 'rada-test-station');
    group.dataset.station = String(i + 1);
    const dot = document.createElementNS(svgNS, 'circle');
    dot.setAttribute('cx', x);
    dot.setAttribute('cy', y);
    dot.setAttribute('r', 5);
    const label = document.createElementNS(svgNS, 'text');
    // Names go to the side with more room, so the right-hand stations' names are not cut off.
    const right = x < width / 2;
    label.setAttribute('x', right ? x + 7 : x - 7);
    label.setAttribute('y', y + 4);
    label.setAttribute('text-anchor', right ? 'start' : 'end');
    label.textContent = `${i + 1} ${s.name}`;
    const title = document.createElementNS(svgNS, 'title');
    title.textContent = `${i + 1}. ${s.name} (${s.latitude.toFixed(5)}, ${s.longitude.toFixed(5)})`;
    group.append(title, dot, label);
    svg.append(group);
  });

  const player = document.createElementNS(svgNS, 'circle');
  player.setAttribute('class', 'rada-test-player');
  player.setAttribute('r', 6);
  player.style.display = 'none';
  svg.append(player);

  const where = el('output', { class: 'rada-test-where' }, 'Click the map to move the player.');
  const accuracy = numberInput('Accuracy (m)', state.accuracy, 0, 500, 1, (v) => { state.accuracy = v; });

  const moveTo = (lat, lon, label) => {
    state.player = { lat, lon };
    const [x, y] = projection.toXY(lat, lon);
    player.setAttribute('cx', x);
    player.setAttribute('cy', y);
    player.style.display = '';
    where.textContent = `${label}${lat.toFixed(6)}, ${lon.toFixed(6)} ± ${state.accuracy} m`;
    rada.setLocation(lat, lon, state.accuracy);
  };

  svg.addEventListener('click', (event) => {
    const box = svg.getBoundingClientRect();
    if (box.width === 0 || box.height === 0) return;
    const x = ((event.clientX - box.left) / box.width) * width;
    const y = ((event.clientY - box.top) / box.height) * height;
    const scale = box.width / width;
    const nearest = nearestStation(stations, projection, x, y);
    if (nearest && nearest.distance * scale <= snapPixels) {
      const s = stations[nearest.index];
      moveTo(s.latitude, s.longitude, `At ${nearest.index + 1}. ${s.name}: `);
      return;
    }
    const [lat, lon] = projection.toLatLon(x, y);
    moveTo(lat, lon, '');
  });

  section.append(svg, accuracy, where);
  return { section, moveTo };
}

// North up, equal metres across and down, the stations fitted with a margin. The village is a
// few kilometres across, so a flat projection at the mean latitude is exact to well under a metre.
function makeProjection(stations, width, height) {
  const margin = 24;
  if (stations.length === 0) {
    return { toXY: () => [width / 2, height / 2], toLatLon: () => [0, 0] };
  }
  const lats = stations.map((s) => s.latitude);
  const lons = stations.map((s) => s.longitude);
  const lat0 = (Math.min(...lats) + Math.max(...lats)) / 2;
  const lon0 = (Math.min(...lons) + Math.max(...lons)) / 2;
  const cos = Math.cos((lat0 * Math.PI) / 180);
  const east = (lon) => (lon - lon0) * metresPerDegree * cos;
  const north = (lat) => (lat - lat0) * metresPerDegree;
  const spanX = Math.max(...lons.map((l) => Math.abs(east(l)))) * 2;
  const spanY = Math.max(...lats.map((l) => Math.abs(north(l)))) * 2;
  // Pixels per metre; a single station (or all at one point) shows 200 m across.
  const scale = Math.min((width - 2 * margin) / Math.max(spanX, 1e-9), (height - 2 * margin) / Math.max(spanY, 1e-9));
  const pxPerMetre = Number.isFinite(scale) && spanX + spanY > 1 ? scale : (width - 2 * margin) / 200;
  return {
    toXY: (lat, lon) => [width / 2 + east(lon) * pxPerMetre, height / 2 - north(lat) * pxPerMetre],
    toLatLon: (x, y) => [
      lat0 + (height / 2 - y) / pxPerMetre / metresPerDegree,
      lon0 + (x - width / 2) / pxPerMetre / (metresPerDegree * cos),
    ],
  };
}

function nearestStation(stations, projection, x, y) {
  let best = null;
  stations.forEach((s, index) => {
    const [sx, sy] = projection.toXY(s.latitude, s.longitude);
    const distance = Math.hypot(sx - x, sy - y);
    if (!best || distance < best.distance) best = { index, distance };
  });
  return best;
}

// ---- heading, pictures, time ---------------------------------------------------------------

function headingSection(state, rada) {
  const section = el('section', { class: 'rada-test-heading' }, el('h2', {}, 'Heading'));
  const slider = el('input', { type: 'range', min: 0, max: 359, step: 1, value: state.heading, 'aria-label': 'Heading (degrees)' });
  const value = el('output', {}, `${state.heading}°`);
  const send = () => rada.setHeading(state.heading, state.headingAccuracy);
  slider.addEventListener('input', () => {
    state.heading = Number(slider.value);
    value.textContent = `${state.heading}°`;
    send();
  });
  const accuracy = numberInput('Accuracy (°)', state.headingAccuracy, 0, 180, 1, (v) => { state.headingAccuracy = v; send(); });
  section.append(el('label', {}, slider, value), accuracy);
  return section;
}

function pictureSection(stations, rada) {
  const section = el('section', { class: 'rada-test-pictures' }, el('h2', {}, 'Printed pictures'));
  const list = el('div', { class: 'rada-test-buttons' });
  stations.forEach((s, i) => {
    // The route's first station is the start point, whose picture is the start marker "init";
    // every other station's printed picture is named as the station.
    const picture = i === 0 ? 'init' : s.name;
    const button = el('button', { type: 'button', 'data-picture': picture, title: `Show picture "${picture}"` },
                      `Show station picture ${i + 1}`);
    button.addEventListener('click', () => rada.showPicture(picture));
    list.append(button);
  });
  const hide = el('button', { type: 'button', class: 'rada-test-hide-picture' }, 'Hide picture');
  hide.addEventListener('click', () => rada.hidePicture());
  section.append(list, hide);
  return section;
}

// A designer at a desktop browser has no steps to take: the player walks a metre ahead per
// click (over the next frames, at a walking pace), through a portal as a phone's walker would.
function walkSection(rada) {
  const section = el('section', { class: 'rada-test-walk' }, el('h2', {}, 'Walk'));
  const step = el('button', { type: 'button', class: 'rada-test-step', 'data-metres': 1 }, 'Step forward 1 m');
  step.addEventListener('click', () => rada.stepForward(1));
  section.append(el('div', { class: 'rada-test-buttons' }, step));
  return section;
}

function fastForwardSection(rada) {
  const section = el('section', { class: 'rada-test-time' }, el('h2', {}, 'Fast-forward'));
  const row = el('div', { class: 'rada-test-buttons' });
  for (const seconds of [1, 10, 60]) {
    const button = el('button', { type: 'button', 'data-seconds': seconds }, `+${seconds} s`);
    button.addEventListener('click', () => rada.fastForward(seconds));
    row.append(button);
  }
  let chosen = 300;
  const custom = numberInput('Seconds', chosen, 0, 86400, 1, (v) => { chosen = v; });
  const go = el('button', { type: 'button', class: 'rada-test-ff-go' }, 'Run');
  go.addEventListener('click', () => { if (chosen > 0) rada.fastForward(chosen); });
  section.append(row, el('div', { class: 'rada-test-row' }, custom, go));
  return section;
}

// ---- the log --------------------------------------------------------------------------------

function logSection(rada) {
  const section = el('section', { class: 'rada-test-log' }, el('h2', {}, 'Log'));
  const filter = el('input', { type: 'search', placeholder: 'Filter', 'aria-label': 'Filter the log' });
  const list = el('ol', { class: 'rada-test-log-lines', 'aria-live': 'polite' });
  const follow = { atEnd: true };
  list.addEventListener('scroll', () => {
    follow.atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 4;
  });
  const matches = (row) => !filter.value || row.dataset.line.toLowerCase().includes(filter.value.toLowerCase());
  const add = (entry) => {
    const row = el('li', {}, el('time', {}, formatTime(entry.time)), ' ', entry.line);
    row.dataset.line = entry.line;
    row.hidden = !matches(row);
    list.append(row);
    while (list.childElementCount > logRows) list.firstElementChild.remove();
  };
  filter.addEventListener('input', () => {
    for (const row of list.children) row.hidden = !matches(row);
  });
  for (const entry of (rada.log ?? []).slice(-logRows)) add(entry);
  globalThis.addEventListener?.('rada-log', (event) => {
    add(event.detail);
    if (follow.atEnd) list.scrollTop = list.scrollHeight;
  });
  section.append(filter, list);
  return section;
}

// Frame time in seconds as the desktop's --log file shows it, "123.456".
function formatTime(seconds) {
  return Number.isFinite(seconds) ? seconds.toFixed(3) : '';
}

// ---- small helpers -------------------------------------------------------------------------

function numberInput(label, value, min, max, step, onChange) {
  const input = el('input', { type: 'number', min, max, step, value });
  input.addEventListener('change', () => {
    const v = Number(input.value);
    if (!Number.isFinite(v) || v < min || v > max) {
      input.value = value;
      return;
    }
    value = v;
    onChange(v);
  });
  return el('label', {}, `${label} `, input);
}

function el(tag, attributes = {}, ...children) {
  const node = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) node.setAttribute(name, value);
  node.append(...children);
  return node;
}

function ensureStyles() {
  if (document.querySelector('link[data-rada-test]')) return;
  const link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = new URL('./testpanel.css', import.meta.url).href;
  link.dataset.radaTest = '';
  document.head.append(link);
}
