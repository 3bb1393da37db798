// The page the maker wrote in its end-to-end test (LMV_MAKER_PAGE), opened in
// Chromium: it shows the maker's first picture, a 320 x 240 picture of four
// coloured quarters, at its own size in the middle of the window.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { test } from 'node:test';

import { canvasRgb, launchBrowser, openPage, pixelAt, waitForHandled } from './harness.mjs';

test("the maker's web slideshow shows its first picture", async () => {
  const file = process.env.LMV_MAKER_PAGE;
  assert.ok(file && fs.existsSync(file), 'LMV_MAKER_PAGE must name the page the maker wrote');
  const browser = await launchBrowser();
  try {
    const page = await openPage(browser, file, 640, 480);
    await waitForHandled(page, 1);
    const canvas = await canvasRgb(page);
    // The quarters of player_test::Quarters: top left, top right, bottom left, bottom right.
    assert.deepEqual(pixelAt(canvas, 160 + 40, 120 + 30), [220, 30, 30]);
    assert.deepEqual(pixelAt(canvas, 160 + 280, 120 + 30), [30, 200, 30]);
    assert.deepEqual(pixelAt(canvas, 160 + 40, 120 + 210), [30, 30, 220]);
    assert.deepEqual(pixelAt(canvas, 160 + 280, 120 + 210), [240, 240, 40]);
    assert.deepEqual(pixelAt(canvas, 159, 119), [0, 0, 0]);
    assert.deepEqual(page.errors, []);
  } finally {
    await browser.close();
  }
});
