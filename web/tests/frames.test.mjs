// Stills of the web page (#frame=E,P&seed=S) against lmv-render's frames:
// with pictures of exactly the window's size they are the same bytes.
import assert from 'node:assert/strict';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  canvasRgb, launchBrowser, makeShow, openPage, patternPicture, renderFrames, scratchFolder, waitForState,
} from './harness.mjs';

const width = 160, height = 120;
// Effects of every family, among them those that draw from the random
// generator (shreds 65 and 108, speckles 124), those seeded by the picture
// (random squares 128, random bars 170 and 171) and the pivots (121); with
// the first and the last effect and 0, which draws nothing before the end.
const table = [
  { effect: 0, progress: [50, 100], seed: 0 },
  { effect: 1, progress: [1, 50, 99], seed: 0 },
  { effect: 13, progress: [30], seed: 0 },
  { effect: 51, progress: [0, 45], seed: 7 },
  { effect: 65, progress: [20, 80], seed: 0 },
  { effect: 84, progress: [60], seed: 0 },
  { effect: 108, progress: [35], seed: 3 },
  { effect: 119, progress: [25, 75], seed: 0 },
  { effect: 121, progress: [10, 55], seed: 0 },
  { effect: 124, progress: [40], seed: 0 },
  { effect: 128, progress: [33, 66], seed: 0x9e3779b9 },
  { effect: 150, progress: [50], seed: 0 },
  { effect: 169, progress: [50], seed: 12345 },
  { effect: 170, progress: [50], seed: 1 },
  { effect: 171, progress: [70], seed: 0xdeadbeef },
  { effect: 172, progress: [5, 95], seed: 0 },
];

let browser, folder, show, from, to;
before(async () => {
  folder = scratchFolder();
  from = patternPicture(folder, 'old', 'sunset', width, height);
  to = patternPicture(folder, 'new', 'meadow', width, height);
  show = path.join(folder, 'Frames.html');
  assert.equal(makeShow(['--out', show, from, to]).status, 0);
  browser = await launchBrowser();
});
after(() => browser?.close());

for (const { effect, progress, seed } of table) {
  test(`effect ${effect}, progress ${progress.join(' ')}, seed ${seed}`, async () => {
    const expected = renderFrames(folder, effect, progress, seed, from, to);
    for (const p of progress) {
      const page = await openPage(browser, show, width, height, `#frame=${effect},${p}&seed=${seed}`);
      try {
        await waitForState(page, 'still');
        const canvas = await canvasRgb(page);
        assert.deepEqual([canvas.width, canvas.height], [width, height]);
        assert.ok(canvas.rgb.equals(expected.get(p)), `the frame of progress ${p} differs from lmv-render's`);
        assert.deepEqual(page.errors, []);
      } finally {
        await page.close();
      }
    }
  });
}

test('a seed written in hexadecimal is the same seed', async () => {
  const expected = renderFrames(folder, 171, [40], 0xbeef, from, to).get(40);
  const page = await openPage(browser, show, width, height, '#frame=171,40&seed=0xBEEF');
  try {
    await waitForState(page, 'still');
    assert.ok((await canvasRgb(page)).rgb.equals(expected));
  } finally {
    await page.close();
  }
});
