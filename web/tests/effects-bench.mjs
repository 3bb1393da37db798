// The effects benchmark in Chromium (not a test): every effect composed at
// 1920 x 1080 by the web build's WebAssembly, progress 1..99 `rounds` times,
// each frame timed three ways: the composition alone and the conversion to
// canvas pixels (both inside the module), and the whole frame as the page
// puts it on screen (composition, conversion, putImageData into a canvas of
// that size). Then progress 1..99 `rounds` times more, composed only,
// one frame after the other as the native benchmark composes them: each
// frame's composition timed, and each pass with the time the page's thread
// spent on the processor around it (Chromium's ThreadTime); of the passes,
// the least median frame and the least thread time are kept. The thread
// time leaves out, on a machine shared with other work, the time the thread
// waited for a core, which the clock counts.
//
//   node effects-bench.mjs build/web/web/lumiver-bench.js [rounds [effects]] > web.json
//
// `effects` is a list such as 5,12,119; by default all 172.
//
// The page is served from 127.0.0.1 with the headers that make it
// cross-origin isolated, so that the browser's clock reads to a few
// microseconds instead of a tenth of a millisecond.
import fs from 'node:fs';
import http from 'node:http';

import { launchBrowser } from './harness.mjs';

const [moduleFile, roundsText, effectsText] = process.argv.slice(2);
if (!moduleFile) {
  console.error('usage: node effects-bench.mjs lumiver-bench.js [rounds]');
  process.exit(2);
}
const rounds = Number(roundsText) || 2;
const styles = effectsText ? effectsText.split(',').map(Number) : Array.from({ length: 172 }, (_, i) => i + 1);
const width = 1920, height = 1080;
const page = `<!DOCTYPE html><html><head><meta charset="utf-8">
<style>html, body { margin: 0; background: #000; } canvas { display: block; }</style></head>
<body><canvas id="screen" width="${width}" height="${height}"></canvas>
<script>${fs.readFileSync(moduleFile, 'utf8')}</script></body></html>`;

const server = http.createServer((request, response) => {
  response.writeHead(200, {
    'Content-Type': 'text/html; charset=utf-8',
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
  });
  response.end(page);
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

const browser = await launchBrowser();
try {
  const tab = await browser.newPage();
  await tab.setViewport({ width, height, deviceScaleFactor: 1 });
  await tab.goto(`http://127.0.0.1:${server.address().port}/`);
  const isolated = await tab.evaluate(async (w, h) => {
    /* global LumiverBench */
    window.bench = await LumiverBench();
    window.bench._bench_prepare(w, h);
    window.context = document.getElementById('screen').getContext('2d', { alpha: false });
    return window.crossOriginIsolated;
  }, width, height);
  const devtools = await tab.target().createCDPSession();
  await devtools.send('Performance.enable', { timeDomain: 'threadTicks' });
  const threadSeconds = async () =>
    (await devtools.send('Performance.getMetrics')).metrics.find((m) => m.name === 'ThreadTime').value;

  const effects = {};
  for (const style of styles) {
    effects[style] = await tab.evaluate((style, rounds, w, h) => {
      const { bench, context } = window;
      const frame = (progress) => {
        const started = performance.now();
        const compose = bench._bench_compose(style, progress);
        const pixels = new Uint8ClampedArray(bench.HEAPU8.buffer, bench._bench_canvas_pixels(), w * h * 4);
        context.putImageData(new ImageData(pixels, w, h), 0, 0);
        return [compose, bench._bench_convert_ms(), performance.now() - started];
      };
      frame(50);  // warm: pages touched, tables built
      const compose = [], convert = [], whole = [];
      for (let r = 0; r < rounds; ++r) {
        for (let progress = 1; progress <= 99; ++progress) {
          const [c, v, f] = frame(progress);
          compose.push(c);
          convert.push(v);
          whole.push(f);
        }
      }
      const at = (times, q) => {
        const sorted = [...times].sort((a, b) => a - b);
        return sorted[Math.round(q * (sorted.length - 1))];
      };
      return {
        name: bench.UTF8ToString(bench._bench_effect_name(style)),
        compose_median_ms: at(compose, 0.5), compose_p90_ms: at(compose, 0.9), convert_median_ms: at(convert, 0.5),
        whole_median_ms: at(whole, 0.5), whole_p90_ms: at(whole, 0.9),
      };
    }, style, rounds, width, height);
    let threadMs = Infinity, aloneMs = Infinity;
    for (let r = 0; r < rounds; ++r) {
      const before = await threadSeconds();
      const median = await tab.evaluate((style) => {
        const times = [];
        for (let progress = 1; progress <= 99; ++progress) times.push(window.bench._bench_compose(style, progress));
        return times.sort((a, b) => a - b)[49];
      }, style);
      threadMs = Math.min(threadMs, (await threadSeconds() - before) * 1000 / 99);
      aloneMs = Math.min(aloneMs, median);
    }
    effects[style].compose_thread_mean_ms = threadMs;
    effects[style].compose_alone_median_ms = aloneMs;
    process.stderr.write(`\reffect ${style}`);
  }
  process.stderr.write('\n');
  const chromium = await browser.version();
  console.log(JSON.stringify({ chromium, isolated, rounds, width, height, effects }, null, 1));
} finally {
  await browser.close();
  server.close();
}
