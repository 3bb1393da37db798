// A screenshot of a web slideshow in headless Chromium (for the README):
//
//   node screenshot.mjs Show.html out.png 960x540 ['#frame=84,50']
//
// It waits until the page shows its first picture or its still, and for the
// transition on screen to end.
import { launchBrowser, openPage } from './harness.mjs';

const [file, out, size, hash = ''] = process.argv.slice(2);
const [width, height] = (size || '').split('x').map(Number);
if (!file || !out || !width || !height) {
  console.error("usage: node screenshot.mjs Show.html out.png WIDTHxHEIGHT ['#frame=E,P']");
  process.exit(2);
}
const browser = await launchBrowser();
try {
  const page = await openPage(browser, file, width, height, hash);
  await page.waitForFunction(() => {
    const data = document.documentElement.dataset;
    return data.state === 'still' || (data.handled && data.busy !== '1');
  });
  await page.screenshot({ path: out });
} finally {
  await browser.close();
}
