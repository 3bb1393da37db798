// Web slideshows made by lmv-web, played in Chromium: click and timer shows
// advance and end as the player's do, a damaged picture is passed over, the
// effects come in the player's order, photos stand upright, a resize places
// the picture again, and a browser without WebAssembly is told so.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  canvasRgb, dataset, launchBrowser, makeShow, openPage, patternPicture, pixelAt, renderFrames,
  scratchFolder, waitForHandled, waitForState,
} from './harness.mjs';

const width = 120, height = 90;
const colours = { red: [230, 20, 30], green: [20, 200, 40], blue: [30, 40, 220], gold: [240, 200, 20] };
const hex = (rgb) => rgb.map((v) => v.toString(16).padStart(2, '0')).join('');

// The effects the player draws for its first slides: Random(172) from the
// generator's start state (seed 0; seed := seed * 134775813 + 1; the draw is
// the upper half of seed * 172).
function playerEffects(count) {
  let seed = 0n;
  const out = [];
  for (let i = 0; i < count; ++i) {
    seed = (seed * 134775813n + 1n) & 0xffffffffn;
    out.push(Number((seed * 172n) >> 32n));
  }
  return out;
}

let browser, folder, pictures, damaged;
before(async () => {
  folder = scratchFolder();
  pictures = Object.fromEntries(Object.entries(colours).map(([name, rgb]) =>
    [name, patternPicture(folder, name, `solid:${hex(rgb)}`, width, height)]));
  // A JPEG cut off in the middle: the programs refuse it; a browser alone
  // would show its upper part.
  const whole = path.join(folder, 'whole.jpg');
  execFileSync('convert', [patternPicture(folder, 'scene', 'meadow', width, height), '-quality', '90', whole]);
  const bytes = fs.readFileSync(whole);
  damaged = path.join(folder, 'damaged.jpg');
  fs.writeFileSync(damaged, bytes.subarray(0, bytes.length >> 1));
  browser = await launchBrowser();
});
after(() => browser?.close());

const centre = async (page) => pixelAt(await canvasRgb(page), width >> 1, height >> 1);

async function press(page, handled, key) {
  if (key === 'click') await page.mouse.click(width >> 1, height >> 1);
  else await page.keyboard.press(key);
  await waitForHandled(page, handled);
}

test('a click show advances by clicks and keys, passes over a damaged picture, goes back and ends', async () => {
  const show = path.join(folder, 'Click.html');
  const made = makeShow(['--out', show, '--step', '100', pictures.red, pictures.green, damaged, pictures.blue]);
  assert.equal(made.status, 0);
  assert.match(made.stderr, /damaged\.jpg cannot be decoded/);

  const page = await openPage(browser, show, width, height);
  try {
    await waitForHandled(page, 1);
    assert.equal((await dataset(page)).state, 'playing');
    assert.deepEqual(await centre(page), colours.red);

    let handled = 1;
    await press(page, ++handled, 'click');
    assert.deepEqual(await centre(page), colours.green);
    // The damaged picture takes no step of its own.
    await press(page, ++handled, 'Space');
    assert.deepEqual(await centre(page), colours.blue);
    // Back, over the damaged picture, and on again.
    await press(page, ++handled, 'ArrowLeft');
    assert.deepEqual(await centre(page), colours.green);
    await press(page, ++handled, 'PageDown');
    assert.deepEqual(await centre(page), colours.blue);
    assert.equal((await dataset(page)).shown, '0,1,3,1,3');
    assert.equal((await dataset(page)).effects, playerEffects(5).join(','));

    // Four pictures and the four settings entries: the show ends at the
    // sixth step after the last picture, as the player's window closes.
    for (const key of ['Enter', 'ArrowRight', 'ArrowDown', 'click', 'Space']) {
      await press(page, ++handled, key);
      assert.equal((await dataset(page)).state, 'playing', `ended early, at ${key}`);
      assert.deepEqual(await centre(page), colours.blue);
    }
    await press(page, ++handled, 'click');
    await waitForState(page, 'ended');
    assert.match(await page.$eval('#message', (m) => m.textContent), /Слайдшоу закончилось/);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});

test('a timer show moves on by itself and ends; clicks do not move it', async () => {
  const show = path.join(folder, 'Timer.html');
  assert.equal(makeShow(['--out', show, '--mode', 'timer', '--interval', '150', '--step', '50',
    damaged, pictures.gold, pictures.red]).status, 0);
  const page = await openPage(browser, show, width, height);
  try {
    await page.mouse.click(width >> 1, height >> 1);
    await waitForState(page, 'ended');
    const data = await dataset(page);
    assert.equal(data.shown, '1,2');
    // The first tick shows the first picture again and draws its effect.
    assert.equal(data.effects, playerEffects(3).join(','));
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});

test('a photo stands upright by its EXIF orientation and decodes as the programs decode it', async () => {
  // A picture that is not the same turned: the gradient grows red to the
  // right and green downwards. As a JPEG without chroma subsampling, with
  // an EXIF block that says "turn 90 degrees clockwise to show".
  const plain = path.join(folder, 'plain.jpg');
  execFileSync('convert', [patternPicture(folder, 'gradient', 'gradient', 64, 40), '-sampling-factor', '1x1',
    '-quality', '95', plain]);
  const jpeg = fs.readFileSync(plain);
  const exif = Buffer.from([
    0xff, 0xe1, 0x00, 0x22, 0x45, 0x78, 0x69, 0x66, 0x00, 0x00,  // APP1, length 34, "Exif\0\0"
    0x49, 0x49, 0x2a, 0x00, 0x08, 0x00, 0x00, 0x00,  // little-endian TIFF, first directory at 8
    0x01, 0x00, 0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // orientation 6
    0x00, 0x00, 0x00, 0x00,  // no next directory
  ]);
  const turned = path.join(folder, 'turned.jpg');
  fs.writeFileSync(turned, Buffer.concat([jpeg.subarray(0, 2), exif, jpeg.subarray(2)]));
  // The programs' decoder: lmv-render's last frame is the picture as decoded.
  const programs = renderFrames(folder, 1, [100], 0, turned, turned).get(100);

  const show = path.join(folder, 'Photo.html');
  assert.equal(makeShow(['--out', show, turned]).status, 0);
  const page = await openPage(browser, show, width, height);
  try {
    await waitForHandled(page, 1);
    const canvas = await canvasRgb(page);
    // Upright it is 40 x 64, centred.
    const left = (width - 40) >> 1, top = (height - 64) >> 1;
    let largest = 0;
    for (let y = 0; y < 64; ++y) {
      for (let x = 0; x < 40; ++x) {
        const shown = pixelAt(canvas, left + x, top + y);
        for (let c = 0; c < 3; ++c) largest = Math.max(largest, Math.abs(shown[c] - programs[(y * 40 + x) * 3 + c]));
      }
    }
    // Both are libjpeg-turbo's exact decoding; a turn the wrong way would
    // differ by far more.
    assert.ok(largest <= 2, `the browser's picture differs from the programs' by up to ${largest}`);
    assert.deepEqual(pixelAt(canvas, left - 1, top), [0, 0, 0]);
  } finally {
    await page.close();
  }
});

test('a smaller window places the picture again, reduced to fit', async () => {
  const show = path.join(folder, 'Resize.html');
  assert.equal(makeShow(['--out', show, pictures.green]).status, 0);
  const page = await openPage(browser, show, width, height);
  try {
    await waitForHandled(page, 1);
    assert.equal((await dataset(page)).placed, `0,0,${width},${height}`);
    await page.setViewport({ width: width >> 1, height, deviceScaleFactor: 1 });
    // Half as wide: the picture is decoded again at 60 x 45, in the middle.
    const top = (height - 45) >> 1;
    await page.waitForFunction((p) => document.documentElement.dataset.placed === p, {}, `0,${top},60,45`);
    const canvas = await canvasRgb(page);
    assert.deepEqual(pixelAt(canvas, 0, top - 1), [0, 0, 0]);
    assert.deepEqual(pixelAt(canvas, 0, top), colours.green);
    assert.deepEqual(pixelAt(canvas, 59, top + 44), colours.green);
    assert.deepEqual(pixelAt(canvas, 59, top + 45), [0, 0, 0]);
  } finally {
    await page.close();
  }
});

test('a browser without WebAssembly gets a message instead of a blank page', async () => {
  const show = path.join(folder, 'NoWasm.html');
  assert.equal(makeShow(['--out', show, pictures.red]).status, 0);
  const bare = await browser.newPage();
  try {
    // The page sees a browser that has no WebAssembly.
    await bare.evaluateOnNewDocument(() => delete globalThis.WebAssembly);
    const page = await openPage(browser, show, width, height, '', bare);
    await waitForState(page, 'no-webassembly');
    const text = await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent));
    assert.match(text, /нет WebAssembly/);
    assert.deepEqual(page.errors, []);
  } finally {
    await bare.close();
  }
});
