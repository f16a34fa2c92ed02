#!/usr/bin/env node
// Renders results-screen HTML pages in headless Chromium (one browser for all pages) and writes,
// per page, a PNG screenshot and the device-pixel layout boxes of every text run.
//
// Usage: node render.mjs JOBS.json [--jobs N] [--chromium PATH]
// JOBS.json is an array of
//   {"html": "/abs/page.html", "viewport": {"width": W, "height": H}, "deviceScaleFactor": S,
//    "capture": {"selector": "#screen"} | {"x": X, "y": Y, "width": W, "height": H},
//    "png": "/abs/out.png", "layout": "/abs/out.layout.json",
//    "png_bg": "/abs/out.bg.png" (optional), "fonts": ["Family", ...] (optional)}
// The capture rectangle is in CSS pixels; everything written is in device pixels relative to
// its top-left corner. With "png_bg" a second screenshot is taken with every run's text made
// transparent (layout unchanged): the background under each run, for its ink box. With "fonts"
// the layout file says whether Chromium has each family (instead of silently falling back).
// A text run is an element with a data-run attribute: its box is that of
// its text (Range.getClientRects), not of its cell. Elements with data-block report their box
// too, so the caller can tell which page block a capture shows.
import { readFileSync, writeFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

function fail(msg) {
  process.stderr.write(`render.mjs: ${msg}\n`);
  process.exit(2);
}

const args = process.argv.slice(2);
let jobsPath = null;
let parallel = 4;
let exe = '/usr/bin/chromium';
for (let i = 0; i < args.length; i++) {
  if (args[i] === '--jobs') parallel = Math.max(1, parseInt(args[++i], 10) || 1);
  else if (args[i] === '--chromium') exe = args[++i];
  else if (args[i] === '--help' || args[i] === '-h') {
    process.stdout.write('usage: node render.mjs JOBS.json [--jobs N] [--chromium PATH]\n');
    process.exit(0);
  } else if (jobsPath === null) jobsPath = args[i];
  else fail(`unexpected argument ${args[i]}`);
}
if (!jobsPath) fail('no job file given (usage: node render.mjs JOBS.json [--jobs N])');

let jobs;
try {
  jobs = JSON.parse(readFileSync(jobsPath, 'utf8'));
} catch (e) {
  fail(`cannot read job file ${jobsPath}: ${e.message}`);
}
if (!Array.isArray(jobs)) fail(`job file ${jobsPath}: expected a JSON array of jobs`);
jobs.forEach((j, i) => {
  for (const k of ['html', 'png', 'layout']) {
    if (typeof j[k] !== 'string') fail(`job file ${jobsPath}: job ${i} has no "${k}" path`);
  }
});

// Runs in the page: the boxes of every run's text and of every block, in CSS pixels.
function measure(fonts) {
  const out = { runs: [], blocks: [], fonts: {} };
  // A missing family measures as whichever fallback follows it. A face that is there may be
  // metric-compatible with one generic default (Tinos with the serif one), never with two.
  const ctx = document.createElement('canvas').getContext('2d');
  const probe = 'mmmwwwlli 0123456789 BMD g/cm';
  for (const f of fonts) {
    let differing = 0;
    for (const fb of ['monospace', 'serif', 'sans-serif']) {
      ctx.font = `32px ${fb}`;
      const base = ctx.measureText(probe).width;
      ctx.font = `32px "${f}", ${fb}`;
      if (ctx.measureText(probe).width !== base) differing += 1;
    }
    out.fonts[f] = differing >= 2;
  }
  for (const el of document.querySelectorAll('[data-run]')) {
    const range = document.createRange();
    range.selectNodeContents(el);
    const rects = [...range.getClientRects()].filter((r) => r.width > 0 && r.height > 0)
      .map((r) => [r.left, r.top, r.right, r.bottom]);
    out.runs.push({ id: el.dataset.run, text: el.textContent, rects });
  }
  for (const el of document.querySelectorAll('[data-block]')) {
    const r = el.getBoundingClientRect();
    out.blocks.push({ id: el.dataset.block, rect: [r.left, r.top, r.right, r.bottom] });
  }
  const s = document.scrollingElement;
  out.page = [s.scrollWidth, s.scrollHeight];
  return out;
}

async function renderOne(browser, job) {
  const scale = job.deviceScaleFactor || 1;
  const context = await browser.newContext({
    viewport: job.viewport || { width: 1600, height: 1200 },
    deviceScaleFactor: scale,
  });
  try {
    const page = await context.newPage();
    await page.goto(pathToFileURL(job.html).href, { waitUntil: 'load' });
    await page.evaluate(() => document.fonts.ready);
    // the layout must not depend on the window: too narrow a window would squeeze the page,
    // and a page taller than the window is captured whole by growing the window
    const vp = page.viewportSize();
    const [sw, sh] = await page.evaluate(() => [document.scrollingElement.scrollWidth,
      document.scrollingElement.scrollHeight]);
    if (sw > vp.width) {
      throw new Error(`the page is ${sw} px wide, wider than the ${vp.width} px viewport`);
    }
    if (sh > vp.height) await page.setViewportSize({ width: vp.width, height: sh });
    const m = await page.evaluate(measure, job.fonts || []);
    let clip = job.capture || { selector: 'body' };
    if (clip.selector) {
      const box = await page.locator(clip.selector).first().boundingBox();
      if (!box) throw new Error(`${job.html}: no visible element ${clip.selector}`);
      clip = box;
    }
    // whole CSS pixels, so the device-pixel capture has no half pixels at its edges
    const cx = Math.floor(clip.x);
    const cy = Math.floor(clip.y);
    const cw = Math.ceil(clip.x + clip.width) - cx;
    const ch = Math.ceil(clip.y + clip.height) - cy;
    await page.screenshot({ path: job.png, clip: { x: cx, y: cy, width: cw, height: ch },
      type: 'png', animations: 'disabled', caret: 'hide', scale: 'device' });
    if (job.png_bg) {
      await page.addStyleTag({ content:
        '[data-run]{color:transparent !important;text-shadow:none !important;' +
        'text-decoration:none !important}' });
      await page.screenshot({ path: job.png_bg, clip: { x: cx, y: cy, width: cw, height: ch },
        type: 'png', animations: 'disabled', caret: 'hide', scale: 'device' });
    }
    const dev = (r) => [(r[0] - cx) * scale, (r[1] - cy) * scale, (r[2] - cx) * scale,
      (r[3] - cy) * scale];
    const layout = {
      html: job.html,
      device_scale_factor: scale,
      capture_css: [cx, cy, cw, ch],
      size: [Math.round(cw * scale), Math.round(ch * scale)],
      runs: m.runs.map((r) => ({ id: r.id, text: r.text, rects: r.rects.map(dev) })),
      blocks: m.blocks.map((b) => ({ id: b.id, rect: dev(b.rect) })),
      fonts: m.fonts,
    };
    writeFileSync(job.layout, JSON.stringify(layout));
  } finally {
    await context.close();
  }
}

const browser = await chromium.launch({
  executablePath: exe,
  headless: true,
  // software rasterisation in sRGB, so every machine draws the same pixels
  args: ['--disable-gpu', '--force-color-profile=srgb', '--hide-scrollbars'],
});
let failed = 0;
try {
  let next = 0;
  const worker = async () => {
    while (next < jobs.length) {
      const job = jobs[next++];
      try {
        await renderOne(browser, job);
      } catch (e) {
        failed++;
        process.stderr.write(`render.mjs: ${job.html}: ${e.message}\n`);
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(parallel, jobs.length) }, worker));
} finally {
  await browser.close();
}
if (failed) {
  process.stderr.write(`render.mjs: ${failed} of ${jobs.length} pages failed\n`);
  process.exit(1);
}
