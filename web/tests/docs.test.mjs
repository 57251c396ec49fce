// The serving commands of docs/web.md, run as written (the address and port swapped for this
// machine's): the certificate is made, the HTTPS server serves a site with the types browsers
// insist on, and the plain local server serves it too.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { get } from 'node:https';
import { get as getPlain } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { repoDir } from './support/browser.mjs';

const doc = readFileSync(join(repoDir, 'docs', 'web.md'), 'utf8');
const shellLines = [...doc.matchAll(/```sh\n([\s\S]*?)```/g)].flatMap((m) => m[1].split('\n'));
const line = (start) => {
  const found = shellLines.find((l) => l.startsWith(start));
  assert.ok(found, `docs/web.md has no command starting "${start}"`);
  return found.replace(/\s+#.*$/, '');
};

let temp;
const servers = [];
before(() => {
  temp = mkdtempSync(join(tmpdir(), 'rada-web-docs-'));
  const site = join(temp, 'build-web', 'site');
  mkdirSync(site, { recursive: true });
  writeFileSync(join(site, 'index.html'), '<!doctype html><title>rada</title>');
  writeFileSync(join(site, 'app.js'), 'export const ready = true;\n');
  writeFileSync(join(site, 'rada-page.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  writeFileSync(join(site, 'manifest.webmanifest'), '{}');
});
after(() => {
  for (const s of servers) s.kill();
  rmSync(temp, { recursive: true, force: true });
});

async function freePort() {
  return new Promise((ok) => {
    const s = createServer().listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

// Fetches a path until the server answers (it takes a moment to start): [status, type, body].
async function fetchWhenUp(fetchOnce, path) {
  for (let i = 0; ; ++i) {
    try {
      return await fetchOnce(path);
    } catch (error) {
      if (i > 100) throw error;
      await new Promise((ok) => setTimeout(ok, 100));
    }
  }
}

function answer(getter, url, options) {
  return new Promise((ok, fail) => {
    getter(url, options, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok([res.statusCode, res.headers['content-type'], Buffer.concat(chunks)]));
    }).on('error', fail);
  });
}

const wanted = [
  ['index.html', /^text\/html/],
  ['app.js', /^(text|application)\/javascript/],
  ['rada-page.wasm', /^application\/wasm/],
];

test('the certificate and the HTTPS server of the docs serve the site with the right types', async () => {
  const openssl = line('openssl req -x509').replaceAll('192.168.1.20', '127.0.0.1');
  execFileSync('bash', ['-c', openssl], { cwd: temp, stdio: 'pipe' });
  const subject = execFileSync('openssl', ['x509', '-in', 'cert.pem', '-noout', '-ext', 'subjectAltName'], { cwd: temp }).toString();
  assert.match(subject, /IP Address:127\.0\.0\.1/);

  const port = await freePort();
  const serve = line('cd build-web/site && python3 -c').replaceAll("('',8443)", `('127.0.0.1',${port})`);
  assert.notEqual(serve, line('cd build-web/site && python3 -c'), 'the docs no longer serve on port 8443');
  const server = spawn('bash', ['-c', serve], { cwd: temp, stdio: 'ignore' });
  servers.push(server);

  // Trusting only the certificate the docs made, as a phone told to trust it would.
  const ca = readFileSync(join(temp, 'cert.pem'));
  const fetchOnce = (path) => answer(get, `https://127.0.0.1:${port}/${path}`, { ca });
  for (const [path, type] of wanted) {
    const [status, contentType] = await fetchWhenUp(fetchOnce, path);
    assert.equal(status, 200, path);
    assert.match(contentType, type, path);
  }
});

test('the local server of the docs serves the site on 127.0.0.1', async () => {
  const port = await freePort();
  const serve = line('python3 -m http.server').replace(' 8000', ` ${port}`).replace('build-web/site', join(temp, 'build-web', 'site'));
  const server = spawn('bash', ['-c', serve], { cwd: temp, stdio: 'ignore' });
  servers.push(server);
  const fetchOnce = (path) => answer(getPlain, `http://127.0.0.1:${port}/${path}`, {});
  for (const [path, type] of wanted) {
    const [status, contentType] = await fetchWhenUp(fetchOnce, path);
    assert.equal(status, 200, path);
    assert.match(contentType, type, path);
  }
});
