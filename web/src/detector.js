// The page's side of the picture detector: starts the worker once the page has drawn its first
// frame (OpenCV is 11 MB of script; the game must not wait for it), teaches it the tour's
// pictures from the game, and hands it camera frames at the rate it keeps up with: a frame is
// sent only when the last one is done, so a slow phone looks at every other frame or fewer
// while the page keeps drawing every one. What it finds goes to the game's picture input.
export class PictureDetector {
  // game: the page's WebGame; video: the camera's <video>; site: the site's base URL;
  // offline: the promise of the site's service worker registration (null: none).
  constructor(game, video, site, offline = Promise.resolve(null)) {
    this.game = game;
    this.video = video;
    this.site = site;
    this.offline = offline;
    this.worker = null;
    this.longSide = 640;
    this.busy = false;
    this.next = 1;
    // For the test panel and the browser tests: 'off', 'loading', 'ready' or 'failed'.
    this.status = { state: 'off', frames: 0, lastMs: 0, error: '' };
  }

  start() {
    if (this.worker || typeof Worker === 'undefined') return;
    const pictures = JSON.parse(this.game.referencePictures());
    if (pictures.length === 0) return;
    this.status.state = 'loading';
    untilCached(this.offline).then(() => this.launch(pictures));
  }

  launch(pictures) {
    if (this.status.state !== 'loading') return;
    const withBytes = pictures.map((p, i) => ({ name: p.name, bytes: this.game.pictureBytes(i).slice().buffer }));
    this.worker = new Worker(new URL('detector-worker.js', import.meta.url));
    this.worker.onmessage = ({ data }) => this.receive(data);
    this.worker.onerror = (event) => this.failed(event.message || 'the detector worker failed');
    this.worker.postMessage({
      type: 'init',
      opencv: new URL('opencv.js', this.site).href,
      config: new URL('detector.json', this.site).href,
      pictures: withBytes,
    }, withBytes.map((p) => p.bytes));
  }

  // Frees the worker's OpenCV memory and ends it.
  stop() {
    if (!this.worker) {
      this.status.state = 'off';
      return;
    }
    this.worker.onmessage = null;
    this.worker.postMessage({ type: 'stop' });
    this.worker = null;
    this.status.state = 'off';
    this.busy = false;
  }

  failed(message) {
    this.status.state = 'failed';
    this.status.error = message;
    this.busy = false;
    console.warn(`rada: picture detector: ${message}`);
  }

  receive(data) {
    switch (data.type) {
      case 'ready':
        this.longSide = data.longSide || this.longSide;
        this.game.setLostAfterFrames(data.lostAfterFrames);
        this.status.state = 'ready';
        requestAnimationFrame(() => this.tick());
        return;
      case 'result': {
        this.busy = false;
        this.status.frames++;
        this.status.lastMs = data.ms;
        const found = data.found.map((f) => ({ name: f.name, homography: f.homography }));
        const error = this.game.picturesFound(JSON.stringify({ width: data.width, height: data.height, found }));
        if (error) console.warn(`rada: picture detector: ${error}`);
        return;
      }
      case 'error':
        // A frame it could not look at is one frame; a detector that could not start is none.
        if (data.during !== 'frame') {
          this.failed(data.message);
          return;
        }
        this.busy = false;
        console.warn(`rada: picture detector: ${data.message}`);
        return;
    }
  }

  // Once a display frame: a new camera frame for the worker unless it is still busy.
  tick() {
    if (this.status.state !== 'ready') return;
    requestAnimationFrame(() => this.tick());
    const { video } = this;
    if (this.busy || document.hidden || video.readyState < 2 || !video.videoWidth) return;
    const scale = Math.min(1, this.longSide / Math.max(video.videoWidth, video.videoHeight));
    const size = { resizeWidth: Math.round(video.videoWidth * scale), resizeHeight: Math.round(video.videoHeight * scale) };
    this.busy = true;
    createImageBitmap(video, { ...size, resizeQuality: 'medium' }).then(
        (bitmap) => this.worker.postMessage({ type: 'frame', id: this.next++, bitmap }, [bitmap]),
        () => { this.busy = false; });
  }
}

// On a first visit the service worker is still filling its cache when the page draws its first
// frame. A worker started then is no client of it: it would fetch OpenCV's 11 MB a second time,
// past the cache, and a network lost before it has its files would leave the page without a
// detector. So the worker starts once the service worker controls the page (at once when it
// already does, or when there is none to wait for; at the latest after `timeoutMs`).
async function untilCached(offline, timeoutMs = 120000) {
  const registration = await offline.catch(() => null);
  const sw = navigator.serviceWorker;
  if (!registration || !sw || sw.controller) return;
  const active = registration.active;
  const pending = registration.installing || registration.waiting || (active?.state === 'activating' ? active : null);
  // Active but not this page's (a reload that bypassed it): it takes no page over later.
  if (!pending) return;
  await new Promise((done) => {
    const timer = setTimeout(done, timeoutMs);
    const finish = () => {
      clearTimeout(timer);
      done();
    };
    sw.addEventListener('controllerchange', finish, { once: true });
    pending.addEventListener('statechange', () => {
      if (pending.state === 'redundant') finish();
    });
  });
}
