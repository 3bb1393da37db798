// Web slideshows with a password, made by lmv-web, in Chromium: the page asks
// for the password with the player's texts, refuses a wrong one, takes the
// right one with its Latin letters in any case, carries no picture in the
// clear, passes over a sealed picture that was changed, and tells a browser
// without WebCrypto why it cannot show the slideshow.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  canvasRgb, dataset, enterPassword, launchBrowser, makeShow, openPage, patternPicture, pixelAt, scratchFolder,
  waitForHandled, waitForState, waitForWrongPasswords,
} from './harness.mjs';

const width = 120, height = 90;
const colours = { red: [230, 20, 30], green: [20, 200, 40], blue: [30, 40, 220] };
const hex = (rgb) => rgb.map((v) => v.toString(16).padStart(2, '0')).join('');
const password = 'Лето sun 2024';

let browser, folder, pictures;
before(async () => {
  folder = scratchFolder();
  pictures = Object.fromEntries(Object.entries(colours).map(([name, rgb]) =>
    [name, patternPicture(folder, name, `solid:${hex(rgb)}`, width, height)]));
  // A picture of many different bytes, for the scan of the page.
  pictures.meadow = patternPicture(folder, 'meadow', 'meadow', 400, 300);
  browser = await launchBrowser();
});
after(() => browser?.close());

const centre = async (page) => pixelAt(await canvasRgb(page), width >> 1, height >> 1);

function makeSealedShow(name, ...files) {
  const show = path.join(folder, name);
  const made = makeShow(['--out', show, '--step', '100', '--password', password, ...files]);
  assert.equal(made.status, 0, made.stderr);
  return show;
}

// The bytes the page's elements carry (base64 decoded) and the page's text.
function pageContents(file) {
  const text = fs.readFileSync(file, 'utf8');
  const parts = [Buffer.from(text)];
  for (const m of text.matchAll(/id="lumiver-picture-\d+"[^>]*>([A-Za-z0-9+/=]*)</g)) parts.push(Buffer.from(m[1], 'base64'));
  return parts;
}
// Whether some run of 64 bytes of `file` stands in the page as it is.
function holdsARunOf(page, file) {
  const bytes = fs.readFileSync(file);
  const parts = pageContents(page);
  for (let at = 0; at + 64 <= bytes.length; at += 16) {
    const run = bytes.subarray(at, at + 64);
    if (parts.some((p) => p.indexOf(run) >= 0)) return true;
  }
  return false;
}

test('the page asks for the password, refuses a wrong one and opens with the right one in any Latin case', async () => {
  const show = makeSealedShow('Sealed.html', pictures.red, pictures.green);
  const page = await openPage(browser, show, width, height);
  try {
    await waitForState(page, 'password');
    assert.equal(await page.$eval('#password-prompt', (e) => e.textContent), 'Введите пароль!');
    assert.equal(await page.$eval('#password-accept', (e) => e.textContent), 'Принять');

    // Cyrillic letters are not folded: "лето" is not "Лето".
    for (const [count, wrong] of [[1, 'Лето sun 2025'], [2, 'лето sun 2024']]) {
      await enterPassword(page, wrong);
      await waitForWrongPasswords(page, count);
      assert.equal(await page.$eval('#password-wrong', (e) => (e.hidden ? '' : e.textContent)), 'Пароль введен неверно!');
      assert.equal((await dataset(page)).state, 'password');
      assert.equal(await page.$eval('#password-entry', (e) => e.value), '', 'the entry is emptied');
    }

    // The password was given as "Лето sun 2024".
    await enterPassword(page, 'Лето sUn 2024');
    await waitForHandled(page, 1);
    assert.equal((await dataset(page)).state, 'playing');
    assert.equal(await page.$eval('#password', (e) => e.hidden), true);
    assert.deepEqual(await centre(page), colours.red);
    await page.mouse.click(width >> 1, height >> 1);
    await waitForHandled(page, 2);
    assert.deepEqual(await centre(page), colours.green);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
  }
});

test('a page with a password carries no run of 64 bytes of a picture', () => {
  const sealed = makeSealedShow('Scan.html', pictures.meadow);
  assert.equal(holdsARunOf(sealed, pictures.meadow), false);
  // The scan finds the picture in a page without a password.
  const open = path.join(folder, 'Open.html');
  assert.equal(makeShow(['--out', open, pictures.meadow]).status, 0);
  assert.equal(holdsARunOf(open, pictures.meadow), true);
});

test('a sealed picture that was changed is passed over', async () => {
  const show = makeSealedShow('Tampered.html', pictures.red, pictures.green, pictures.blue);
  const text = fs.readFileSync(show, 'utf8');
  const tampered = text.replace(/(id="lumiver-picture-1"[^>]*>)([A-Za-z0-9+/=]*)</, (all, head, data) => {
    const bytes = Buffer.from(data, 'base64');
    bytes[bytes.length - 20] ^= 1;  // a byte of the cipher text
    return head + bytes.toString('base64') + '<';
  });
  assert.notEqual(tampered, text);
  fs.writeFileSync(show, tampered);

  const page = await openPage(browser, show, width, height);
  try {
    await waitForState(page, 'password');
    await enterPassword(page, password);
    await waitForHandled(page, 1);
    assert.deepEqual(await centre(page), colours.red);
    await page.mouse.click(width >> 1, height >> 1);
    await waitForHandled(page, 2);
    assert.deepEqual(await centre(page), colours.blue);
    assert.equal((await dataset(page)).shown, '0,2');
  } finally {
    await page.close();
  }
});

test('a browser without WebCrypto is told so instead of being asked for the password', async () => {
  const show = makeSealedShow('NoCrypto.html', pictures.red);
  const bare = await browser.newPage();
  try {
    // As in a page opened from an address that is not secure.
    await bare.evaluateOnNewDocument(() => Object.defineProperty(Crypto.prototype, 'subtle', { get: () => undefined }));
    const page = await openPage(browser, show, width, height, '', bare);
    await waitForState(page, 'no-webcrypto');
    assert.match(await page.$eval('#message', (m) => (m.hidden ? '' : m.textContent)), /защищено паролем.*WebCrypto/);
    assert.equal(await page.$eval('#password', (e) => e.hidden), true);
    assert.deepEqual(page.errors, []);
  } finally {
    await bare.close();
  }
});
