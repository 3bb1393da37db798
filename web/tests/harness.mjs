// What the web page's tests share: the tools (lmv-web, lmv-render), pictures
// made for a test, Debian's Chromium driven by puppeteer-core, and the
// canvas read back.
//
// LMV_WEB and LMV_RENDER name the two programs (CTest sets them);
// LMV_CHROMIUM the browser, /usr/bin/chromium by default.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const tool = (variable) => {
  const file = process.env[variable];
  if (!file || !fs.existsSync(file)) throw new Error(`${variable} must name the program (CTest sets it)`);
  return file;
};
export const lmvWeb = () => tool('LMV_WEB');
export const lmvRender = () => tool('LMV_RENDER');

// A folder of the test's own, removed when the process ends.
export function scratchFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'lmv-web-browser-'));
  process.on('exit', () => fs.rmSync(folder, { recursive: true, force: true }));
  return folder;
}

// A picture as a PNG file: one of lmv-render's patterns ("sunset",
// "solid:ff0000", ...) at the given size.
export function patternPicture(folder, name, pattern, width, height) {
  const out = path.join(folder, `${name}-frames`);
  execFileSync(lmvRender(), ['--effect', '0', '--from', `pattern:${pattern}`, '--to', `pattern:${pattern}`,
    '--progress', '0', '--size', `${width}x${height}`, '--out', out]);
  const file = path.join(folder, `${name}.png`);
  fs.renameSync(path.join(out, 'e000-p000.png'), file);
  fs.rmSync(out, { recursive: true });
  return file;
}

// The frames lmv-render composes, as RGB bytes by progress value.
export function renderFrames(folder, effect, progress, seed, from, to) {
  const out = fs.mkdtempSync(path.join(folder, 'render-'));
  execFileSync(lmvRender(), ['--effect', String(effect), '--from', from, '--to', to,
    '--progress', progress.join(','), '--seed', String(seed), '--out', out]);
  const frames = new Map();
  for (const p of progress) {
    const name = `e${String(effect).padStart(3, '0')}-p${String(p).padStart(3, '0')}.png`;
    frames.set(p, rgbOf(path.join(out, name)));
  }
  fs.rmSync(out, { recursive: true });
  return frames;
}

// A picture file's pixels as RGB bytes, rows from the top (ImageMagick).
export function rgbOf(file) {
  return execFileSync('convert', [file, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 28 });
}

// Runs lmv-web; returns its exit code and what it said.
export function makeShow(args) {
  const run = spawnSync(lmvWeb(), args, { stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr };
}

export async function launchBrowser(extraArgs = []) {
  return puppeteer.launch({
    executablePath: process.env.LMV_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    // No sandbox: the tests run as root on CI machines, where Chromium's
    // sandbox refuses to start.
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', ...extraArgs],
  });
}

// A page of `width` x `height` CSS pixels at one device pixel each, with
// the page's errors collected; a new one unless `page` is given.
export async function openPage(browser, file, width, height, hash = '', page = undefined) {
  page = page || (await browser.newPage());
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
  await page.setViewport({ width, height, deviceScaleFactor: 1 });
  await page.goto('file://' + file + hash);
  return page;
}

export const waitForState = (page, state, timeout = 30000) =>
  page.waitForFunction((s) => document.documentElement.dataset.state === s, { timeout }, state);

// Waits until the page has handled `count` clicks, keys or ticks and no
// transition runs.
export const waitForHandled = (page, count, timeout = 30000) =>
  page.waitForFunction(
    (n) => Number(document.documentElement.dataset.handled || 0) >= n && document.documentElement.dataset.busy !== '1',
    { timeout }, count);

export const dataset = (page) => page.evaluate(() => ({ ...document.documentElement.dataset }));

// Types `text` into the password entry, emptied first, and presses Enter.
export async function enterPassword(page, text) {
  await page.$eval('#password-entry', (e) => { e.value = ''; });
  await page.type('#password-entry', text);
  await page.keyboard.press('Enter');
}

// Waits until the page has refused `count` passwords.
export const waitForWrongPasswords = (page, count) =>
  page.waitForFunction((n) => document.documentElement.dataset.wrongPasswords === n, {}, String(count));

// The canvas as RGB bytes, rows from the top, and its size.
export async function canvasRgb(page) {
  const { width, height, data } = await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const rgba = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < rgba.length; i += 0x8000) text += String.fromCharCode(...rgba.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, data: btoa(text) };
  });
  const rgba = Buffer.from(data, 'base64');
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < rgba.length; i += 4, j += 3) {
    rgb[j] = rgba[i];
    rgb[j + 1] = rgba[i + 1];
    rgb[j + 2] = rgba[i + 2];
  }
  return { width, height, rgb };
}

// The pixel at (x, y) of RGB bytes `width` wide, as [r, g, b].
export const pixelAt = (image, x, y) => {
  const i = (y * image.width + x) * 3;
  return [image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]];
};
