// Web slideshows with music, made by lmv-web, in Chromium: the music is
// looped by Web Audio from the start of the show; where the browser wants a
// gesture before any sound, a start screen asks for a click first; sealed
// music opens with the password.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  canvasRgb, dataset, launchBrowser, makeShow, openPage, patternPicture, pixelAt, scratchFolder, waitForHandled,
  waitForState,
} from './harness.mjs';

const width = 120, height = 90;
const red = [230, 20, 30];

// A WAV file of `seconds` of a 440 Hz tone, 8 kHz mono, 16 bits.
function toneWav(file, seconds) {
  const rate = 8000, count = Math.round(rate * seconds);
  const bytes = Buffer.alloc(44 + count * 2);
  bytes.write('RIFF', 0);
  bytes.writeUInt32LE(36 + count * 2, 4);
  bytes.write('WAVEfmt ', 8);
  bytes.writeUInt32LE(16, 16);
  bytes.writeUInt16LE(1, 20);
  bytes.writeUInt16LE(1, 22);
  bytes.writeUInt32LE(rate, 24);
  bytes.writeUInt32LE(rate * 2, 28);
  bytes.writeUInt16LE(2, 32);
  bytes.writeUInt16LE(16, 34);
  bytes.write('data', 36);
  bytes.writeUInt32LE(count * 2, 40);
  for (let i = 0; i < count; ++i) bytes.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * 440 * i) / rate)), 44 + 2 * i);
  fs.writeFileSync(file, bytes);
  return file;
}

// Records in window.startedSources every buffer source the page starts.
const watchSources = (page) => page.evaluateOnNewDocument(() => {
  window.startedSources = [];
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.startedSources.push({ loop: this.loop, duration: this.buffer ? this.buffer.duration : 0 });
    return start.apply(this, args);
  };
});
const startedSources = (page) => page.evaluate(() => window.startedSources);

// A browser that lets no sound play before a gesture, as Chromium does for
// pages on the web: the audio context stays suspended and its resume pending
// until the user has clicked or pressed a key in the page. (Headless
// Chromium lets a page from a file sound at once, whatever
// --autoplay-policy says, and may count the page as activated before any
// input.)
const refuseSoundBeforeGesture = (page) => page.evaluateOnNewDocument(() => {
  let allowed = false, gesture = false;
  for (const type of ['click', 'keydown']) window.addEventListener(type, (e) => { gesture ||= e.isTrusted; }, true);
  const state = Object.getOwnPropertyDescriptor(BaseAudioContext.prototype, 'state').get;
  Object.defineProperty(BaseAudioContext.prototype, 'state', {
    get() { return allowed ? state.call(this) : 'suspended'; },
  });
  const resume = AudioContext.prototype.resume;
  AudioContext.prototype.resume = function () {
    if (!gesture) return new Promise(() => {});
    allowed = true;
    return resume.call(this);
  };
});

let folder, picture, music;
before(() => {
  folder = scratchFolder();
  picture = patternPicture(folder, 'red', 'solid:e6141e', width, height);
  music = toneWav(path.join(folder, 'tone.wav'), 0.5);
});

const centre = async (page) => pixelAt(await canvasRgb(page), width >> 1, height >> 1);

// `policy` is "user-gesture-required" (emulated, see above) or "no-user-gesture-required".
async function withBrowser(policy, use) {
  const browser = await launchBrowser(policy === 'user-gesture-required' ? [] : [`--autoplay-policy=${policy}`]);
  try {
    const page = await browser.newPage();
    await watchSources(page);
    if (policy === 'user-gesture-required') await refuseSoundBeforeGesture(page);
    await use(page);
  } finally {
    await browser.close();
  }
}

test('where sound needs a gesture, the start screen waits for a click and the music then loops', async () => {
  const show = path.join(folder, 'Gesture.html');
  assert.equal(makeShow(['--out', show, '--music', music, picture]).status, 0);
  await withBrowser('user-gesture-required', async (bare) => {
    const page = await openPage(null, show, width, height, '', bare);
    await waitForState(page, 'start');
    assert.equal(await page.$eval('#start', (e) => (e.hidden ? '' : e.textContent)), 'Нажмите, чтобы начать');
    assert.deepEqual(await startedSources(page), []);
    assert.equal((await dataset(page)).shown, undefined, 'no picture before the click');

    await page.mouse.click(width >> 1, height >> 1);
    await waitForHandled(page, 1);
    await page.waitForFunction(() => document.documentElement.dataset.music === 'playing');
    assert.deepEqual(await startedSources(page), [{ loop: true, duration: 0.5 }]);
    assert.equal(await page.$eval('#start', (e) => e.hidden), true);
    assert.deepEqual(await centre(page), red);
    assert.equal((await dataset(page)).shown, '0', 'the click that starts is not a step of the show');
    assert.deepEqual(page.errors, []);
  });
});

test('where sound may play at once, the music loops from the start without a start screen', async () => {
  const show = path.join(folder, 'AtOnce.html');
  assert.equal(makeShow(['--out', show, '--music', music, picture]).status, 0);
  await withBrowser('no-user-gesture-required', async (bare) => {
    const page = await openPage(null, show, width, height, '', bare);
    await waitForHandled(page, 1);
    assert.equal((await dataset(page)).music, 'playing');
    assert.deepEqual(await startedSources(page), [{ loop: true, duration: 0.5 }]);
    assert.equal(await page.$eval('#start', (e) => e.hidden), true);
  });
});

test('sealed music opens with the password', async () => {
  const show = path.join(folder, 'Sealed.html');
  assert.equal(makeShow(['--out', show, '--password', 'tone', '--music', music, picture]).status, 0);
  await withBrowser('no-user-gesture-required', async (bare) => {
    const page = await openPage(null, show, width, height, '', bare);
    await waitForState(page, 'password');
    await page.type('#password-entry', 'TONE');
    await page.keyboard.press('Enter');
    await waitForHandled(page, 1);
    assert.equal((await dataset(page)).music, 'playing');
    assert.deepEqual(await startedSources(page), [{ loop: true, duration: 0.5 }]);
  });
});
