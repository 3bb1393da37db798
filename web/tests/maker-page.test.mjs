// The pages the maker wrote in its end-to-end test, opened in Chromium: the
// plain one (LMV_MAKER_PAGE) and the one with the password "Secret"
// (LMV_MAKER_SEALED_PAGE). Each shows the maker's first picture, a 320 x 240
// picture of four coloured quarters, at its own size in the middle of the
// window; the sealed one only once the right password is given.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import {
  canvasRgb, dataset, enterPassword, launchBrowser, openPage, pixelAt, waitForHandled, waitForState,
  waitForWrongPasswords,
} from './harness.mjs';

function makerPage(variable) {
  const file = process.env[variable];
  assert.ok(file && fs.existsSync(file), `${variable} must name a page the maker wrote`);
  return file;
}

async function assertFirstPicture(page) {
  const canvas = await canvasRgb(page);
  // The quarters of player_test::Quarters: top left, top right, bottom left, bottom right.
  assert.deepEqual(pixelAt(canvas, 160 + 40, 120 + 30), [220, 30, 30]);
  assert.deepEqual(pixelAt(canvas, 160 + 280, 120 + 30), [30, 200, 30]);
  assert.deepEqual(pixelAt(canvas, 160 + 40, 120 + 210), [30, 30, 220]);
  assert.deepEqual(pixelAt(canvas, 160 + 280, 120 + 210), [240, 240, 40]);
  assert.deepEqual(pixelAt(canvas, 159, 119), [0, 0, 0]);
}

test("the maker's web slideshow shows its first picture", async () => {
  const file = makerPage('LMV_MAKER_PAGE');
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, file, 640, 480);
    await waitForHandled(page, 1);
    await assertFirstPicture(page);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});

test("the maker's web slideshow with a password refuses a wrong one and shows its first picture after the right one",
  async () => {
    const file = makerPage('LMV_MAKER_SEALED_PAGE');
    const browser = await launchBrowser();
    try {
      const page = await openPage(browser, file, 640, 480);
      await waitForState(page, 'password');
      await enterPassword(page, 'Sekret');
      await waitForWrongPasswords(page, 1);
      const refused = await dataset(page);
      assert.equal(refused.state, 'password');
      assert.equal(refused.shown, undefined, 'no picture is shown yet');
      // The Latin letters' case does not matter, as in the player.
      await enterPassword(page, 'sECRET');
      await waitForHandled(page, 1);
      assert.equal((await dataset(page)).state, 'playing');
      await assertFirstPicture(page);
      assert.deepEqual(page.errors, []);
    } finally {
      await browser.close();
    }
  });
