// Shared by the page's browser tests (web/tests/*.test.mjs, run with `node --test`): a static
// server for a built site on 127.0.0.1 and Debian's chromium, headless, driven by puppeteer-core.
//
//   import { serveSite, launchBrowser, siteDir } from './support/browser.mjs';
//   const server = await serveSite(siteDir());      // server.url: "http://127.0.0.1:PORT/"
//   const browser = await launchBrowser({ args: ['--use-fake-device-for-media-stream'] });
//   ...
//   await browser.close(); await server.close();
//
// The site is build-web/site/ (make web-demo) unless RADA_SITE names another folder. The browser
// is /usr/bin/chromium unless RADA_CHROMIUM names another; nothing is ever downloaded.
// 127.0.0.1 is a secure context, so geolocation, the camera, OPFS and service workers all work
// over plain HTTP there.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const here = dirname(fileURLToPath(import.meta.url));
export const repoDir = resolve(here, '..', '..', '..');

export function siteDir() {
  return resolve(process.env.RADA_SITE || join(repoDir, 'build-web', 'site'));
}

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8', '.json': 'application/json; charset=utf-8',
  '.webmanifest': 'application/manifest+json', '.wasm': 'application/wasm', '.css': 'text/css; charset=utf-8',
  '.png': 'image/png', '.jpg': 'image/jpeg', '.jpeg': 'image/jpeg', '.svg': 'image/svg+xml',
  '.ogg': 'audio/ogg', '.wav': 'audio/wav', '.flac': 'audio/flac', '.txt': 'text/plain; charset=utf-8',
  '.y4m': 'video/x-raw', '.mjpeg': 'video/x-motion-jpeg',
};

// Serves the files under root, nothing above it. Counts the bytes sent per path so a test or a
// benchmark can tell what a visit downloaded (server.sent: Map path -> bytes).
export async function serveSite(root, { port = 0 } = {}) {
  const base = resolve(root);
  const sent = new Map();
  const server = createServer(async (req, res) => {
    try {
      const path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
      let file = normalize(join(base, path));
      if (file !== base && !file.startsWith(base + sep)) {
        res.writeHead(403).end();
        return;
      }
      if ((await stat(file).catch(() => null))?.isDirectory()) file = join(file, 'index.html');
      const info = await stat(file);
      // A validator as static servers send one, so a revalidation of an unchanged file is a 304.
      const etag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}"`;
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, { ETag: etag, 'Cache-Control': 'no-cache' }).end();
        return;
      }
      const body = await readFile(file);
      sent.set(path, (sent.get(path) || 0) + body.length);
      res.writeHead(200, { 'Content-Type': types[extname(file).toLowerCase()] || 'application/octet-stream',
                           'Cache-Control': 'no-cache', ETag: etag });
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((ok) => server.listen(port, '127.0.0.1', ok));
  const url = `http://127.0.0.1:${server.address().port}/`;
  return { url, sent, close: () => new Promise((ok) => server.close(ok)) };
}

export async function launchBrowser({ args = [], ...options } = {}) {
  return puppeteer.launch({
    executablePath: process.env.RADA_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-dev-shm-usage', '--use-fake-ui-for-media-stream', ...args],
    ...options,
  });
}

// A phone-sized page: 390 x 844 CSS pixels at pixel ratio 3, touch, portrait.
export async function phonePage(browser, url, { deviceScaleFactor = 3 } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor, isMobile: true, hasTouch: true });
  if (url) await page.goto(url);
  return page;
}
