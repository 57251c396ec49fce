// The reference pictures of a tour as the detector's tests and benchmark need them: name, the
// picture file's path inside the scene folder, and its printed width in metres, read from the
// scene's ARImageDetectionManager entries and the assets they name.
import { readFile, readdir } from 'node:fs/promises';
import { join } from 'node:path';

// Scene files allow // and /* */ comments outside strings.
export function withoutComments(text) {
  let out = '';
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (c === '"') {
      let j = i + 1;
      while (j < text.length && text[j] !== '"') j += text[j] === '\\' ? 2 : 1;
      out += text.slice(i, j + 1);
      i = j;
    } else if (c === '/' && text[i + 1] === '/') {
      while (i < text.length && text[i] !== '\n') i++;
      out += '\n';
    } else if (c === '/' && text[i + 1] === '*') {
      i = text.indexOf('*/', i + 2) + 1;
    } else {
      out += c;
    }
  }
  return out;
}

function* components(objects) {
  for (const object of objects || []) {
    yield* object.components || [];
    yield* components(object.children);
  }
}

export async function tourPictures(sceneDir) {
  const files = (await readdir(sceneDir)).filter((f) => f.endsWith('.json') && !f.includes('scenario'));
  const assets = new Map();
  const entries = [];
  for (const file of files) {
    const scene = JSON.parse(withoutComments(await readFile(join(sceneDir, file), 'utf8')));
    for (const asset of scene.assets || []) assets.set(asset.name, asset.file);
    for (const component of components(scene.objects)) {
      if (component.type === 'ARImageDetectionManager') entries.push(...(component.fields?._images || []));
    }
  }
  return entries.map((e) => ({ name: e._name, file: assets.get(e._imageAsBytes), width: e._physicalWidth }));
}
