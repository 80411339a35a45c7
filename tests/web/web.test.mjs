// The web build in headless Chromium against the native build: the frames at
// a moment of every scene, the trace's scene events and the card's sound from
// a start point are the same, a 200-line frame is drawn with rows of even
// height, the sound flows at 44,100 frames a second after the start button,
// frames are shown and counted, and ESC ends the show; a bad query is said at
// load, and after the end a second show can be watched; the study view shows
// the strip and counts of the frame on screen and listens only while on.
// Needs build-web/page/ (scripts/web.sh --build-only) and the native program
// (build/tessera); TESSERA_PAGE and TESSERA_NATIVE override.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { createReadStream, mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const pageDir = process.env.TESSERA_PAGE || path.join(root, 'build-web/page');
const native = process.env.TESSERA_NATIVE || path.join(root, 'build/tessera');
const work = mkdtempSync(path.join(os.tmpdir(), 'tessera-web-'));

// A plain static file server, as the page is meant to be served.
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  const file = path.join(pageDir, path.normalize(name.endsWith('/') ? name + 'index.html' : name));
  if (!file.startsWith(pageDir) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  createReadStream(file).pipe(response);
});

let browser;
let address;

before(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  address = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launchPersistentContext(path.join(work, 'profile'), {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  await browser?.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
});

// `init` runs in the page before its own scripts.
async function open(query, init) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => console.error('page error:', e.message));
  if (init) await page.addInitScript(init);
  await page.goto(address + query);
  await page.waitForFunction(() => window.tessera && window.tessera.ready);
  return page;
}

const events = (trace, names) => trace.split('\n').filter((line) => names.some((n) => line.includes(`"event":"${n}"`)));

// The native program's scenes: name and start (ns), from --list-scenes.
function nativeScenes() {
  const table = execFileSync(native, ['--list-scenes'], { encoding: 'utf8' });
  return table.split('\n').map((line) => line.trim().split(/\s+/))
    .filter((f) => f.length >= 2 && /^\d+\.\d+$/.test(f[1]))
    .map((f) => ({ name: f[0], start: Math.round(Number(f[1]) * 1000) }));
}

test('frames and scene events are the native build\'s, in every scene', { timeout: 600_000 }, async () => {
  // A moment in the middle of each scene, in whole milliseconds.
  const scenes = nativeScenes();
  const moments = scenes.slice(0, -1).map((s, i) => ({ name: s.name, ms: Math.round((s.start + scenes[i + 1].start) / 2) }));
  assert.ok(moments.length >= 5, `scenes: ${JSON.stringify(scenes)}`);
  const seconds = moments.map((m) => (m.ms / 1000).toFixed(3));

  const nativeTrace = path.join(work, 'native.jsonl');
  const started = performance.now();
  execFileSync(native, ['--headless', '--raw', '--trace', nativeTrace, ...seconds.flatMap((s, i) => ['--snap', `${s}:${work}/snap${i}.png`])],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const nativeMs = performance.now() - started;

  const page = await open(`?headless&trace&snap=${seconds.join(',')}`);
  await page.waitForFunction(() => window.tessera.status !== null, null, { timeout: 600_000 });
  const web = await page.evaluate(() => {
    const t = window.tessera;
    const base64 = (bytes) => {
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    };
    return { status: t.status, runMs: t.runMs, trace: t.trace, snaps: t.snaps.map((s) => ({ time: s.time, width: s.width, height: s.height, rgba: base64(s.image.data) })) };
  });
  await page.close();
  assert.equal(web.status, 0);

  const expected = readFileSync(nativeTrace, 'utf8');
  assert.deepEqual(events(web.trace, ['scene_start', 'scene_end', 'exit']), events(expected, ['scene_start', 'scene_end', 'exit']));
  const end = Number(JSON.parse(events(expected, ['exit'])[0]).t_ns) / 1e9;
  console.log(`# headless: ${end.toFixed(1)} s of show in ${(web.runMs / 1000).toFixed(2)} s in the browser (${(end * 1000 / web.runMs).toFixed(1)}x real time), `
    + `${(nativeMs / 1000).toFixed(2)} s native (${(end * 1000 / nativeMs).toFixed(1)}x, with its PNG files)`);

  assert.equal(web.snaps.length, moments.length);
  moments.forEach((moment, i) => {
    const png = PNG.sync.read(readFileSync(`${work}/snap${i}.png`));
    const snap = web.snaps[i];
    const rgba = Buffer.from(snap.rgba, 'base64');
    assert.deepEqual([snap.width, snap.height], [png.width, png.height], `${moment.name} at ${seconds[i]} s: size`);
    let differing = 0;
    for (let p = 0; p < rgba.length; p += 4) {
      if (rgba[p] !== png.data[p] || rgba[p + 1] !== png.data[p + 1] || rgba[p + 2] !== png.data[p + 2]) ++differing;
    }
    assert.equal(differing, 0, `${moment.name} at ${seconds[i]} s: pixels that differ`);
  });
});

test('the card\'s sound from a start point is the native build\'s, sample for sample', { timeout: 300_000 }, async () => {
  // The first three seconds of the second scene, which has music; ESC ends
  // the run soon after.
  const scene = nativeScenes()[1];
  const escAt = ((scene.start + 3500) / 1000).toFixed(3);
  const spanBytes = 3 * 44100 * 4;  // 16-bit stereo after the 44-byte header
  const nativeWav = path.join(work, 'native.wav');
  execFileSync(native, ['--headless', '--start', scene.name, '--esc-at', escAt, '--wav', nativeWav],
    { stdio: ['ignore', 'ignore', 'inherit'] });
  const expected = readFileSync(nativeWav).subarray(44, 44 + spanBytes);
  const samples = new Int16Array(expected.buffer, expected.byteOffset, expected.length / 2);
  assert.ok(samples.some((v) => Math.abs(v) > 4000), 'the span has sound to compare');

  const page = await open(`?headless&wav&start=${scene.name}&esc-at=${escAt}`);
  await page.waitForFunction(() => window.tessera.status !== null, null, { timeout: 240_000 });
  const web = await page.evaluate(async (bytes) => {
    const t = window.tessera;
    const span = t.wav ? t.wav.subarray(44, 44 + bytes) : new Uint8Array();
    const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', span));
    return { status: t.status, bytes: span.length, sha256: [...digest].map((b) => b.toString(16).padStart(2, '0')).join('') };
  }, spanBytes);
  await page.close();
  assert.equal(web.status, 0);
  assert.equal(web.bytes, spanBytes);
  assert.equal(web.sha256, createHash('sha256').update(expected).digest('hex'), `3 s of sound from the start of ${scene.name}`);
});

test('a 200-line frame fills the picture with rows of even height (sharp-bilinear)', { timeout: 300_000 }, async () => {
  // A text page: 336 x 210 frames, sharp-edged glyphs; at three times the
  // width each row is 3.6 pixels tall.
  const moment = '55';
  const expectedPath = path.join(work, 'rows.png');
  execFileSync(native, ['--headless', '--raw', '--snap', `${moment}:${expectedPath}`], { stdio: 'ignore' });
  const frame = PNG.sync.read(readFileSync(expectedPath));
  assert.deepEqual([frame.width, frame.height], [336, 210]);

  const page = await browser.newPage();
  await page.setViewportSize({ width: 1280, height: 1000 });
  await page.goto(address + `?headless&stop-at=${moment}`);
  await page.waitForFunction(() => window.tessera && window.tessera.status !== null, null, { timeout: 300_000 });
  const box = await page.evaluate(() => {
    const r = document.getElementById('picture').getBoundingClientRect();
    return { x: Math.round(r.left), y: Math.round(r.top), width: Math.round(r.width), height: Math.round(r.height) };
  });
  const shot = PNG.sync.read(await page.screenshot({ clip: box }));
  await page.close();
  assert.deepEqual([shot.width, shot.height], [1008, 756]);

  const value = (png, x, y) => {
    const p = (y * png.width + x) * 4;
    return png.data[p] + png.data[p + 1] + png.data[p + 2];
  };
  // Each edge between two rows of the frame that differ, as the screenshot
  // places it (to a fraction of a pixel, from the blend across it), against
  // where rows of even height put it.
  const scale = shot.height / frame.height;
  const misplaced = [];
  let edges = 0;
  for (let fx = 0; fx < frame.width; ++fx) {
    const x = fx * 3 + 1;
    for (let fy = 1; fy + 1 < frame.height; ++fy) {
      if (Math.abs(value(frame, fx, fy - 1) - value(frame, fx, fy)) < 150) continue;
      const edge = fy * scale;
      const first = Math.floor(edge) - 1;
      const above = value(shot, x, first - 1), below = value(shot, x, first + 3);
      if (Math.abs(below - above) < 150) continue;
      let measured = first;
      for (let y = first; y < first + 3; ++y) measured += 1 - Math.min(1, Math.max(0, (value(shot, x, y) - above) / (below - above)));
      ++edges;
      if (Math.abs(measured - edge) > 0.25) misplaced.push(`row ${fy} in column ${fx}: ${measured.toFixed(2)} for ${edge.toFixed(2)}`);
    }
  }
  console.log(`# rows: ${edges} edges between rows measured, ${misplaced.length} off their even place by more than a quarter pixel`);
  assert.ok(edges > 200, `only ${edges} edges found`);
  assert.deepEqual(misplaced.slice(0, 10), []);
});

test('after the start button the sound runs at 44,100 frames a second, and ESC ends the show', { timeout: 120_000 }, async () => {
  const page = await open('?trace&verbose');
  await page.click('#start');
  await page.waitForFunction(() => window.tessera.firstFrameMs !== null, null, { timeout: 20_000 });
  const sound = () => page.evaluate(() => ({ ...window.tessera.sound, at: performance.now() }));
  const first = await sound();
  await page.waitForTimeout(3000);
  const second = await sound();
  assert.equal(second.state, 'running');
  assert.equal(second.sampleRate, 44100);
  const rate = ((second.played - first.played) * 1000) / (second.at - first.at);
  console.log(`# sound: ${rate.toFixed(0)} frames/s, ${second.underruns} dropouts; first frame ${(await page.evaluate(() => window.tessera.firstFrameMs)).toFixed(0)} ms after the start button`);
  assert.ok(Math.abs(rate - 44100) < 44100 * 0.05, `played ${rate} frames a second`);
  // The frames shown in the display's rhythm, counted on the page's stats line.
  const frames = await page.evaluate(() => ({ ...window.tessera.frames, line: document.getElementById('stats').textContent }));
  console.log(`# frames: ${frames.line}`);
  assert.ok(frames.shown > 0);
  assert.match(frames.line, /^\d+ frames shown, \d+ skipped \(at most \d+ in a row\), \d+ shown late; at most [\d.]+ ms after their time, picture and sound at most [\d.]+ ms apart$/);

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.tessera.status !== null, null, { timeout: 20_000 });
  const ended = await page.evaluate(() => ({ status: window.tessera.status, trace: window.tessera.trace }));
  await page.close();
  assert.equal(ended.status, 0);
  assert.equal(JSON.parse(events(ended.trace, ['exit'])[0]).reason, 'esc');
});

// WCAG's contrast ratio of two CSS colours ('rgb(r, g, b)').
function contrast(a, b) {
  const luminance = (css) => {
    const [r, g, b] = css.match(/[\d.]+/g).slice(0, 3).map((v) => {
      const c = Number(v) / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * r + 0.7152 * g + 0.0722 * b;
  };
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

test('a bad query is said at load, where Start would be, naming the parameter and what it takes', { timeout: 120_000 }, async () => {
  const cases = [
    { query: '?start-at=-5', says: ["start-at needs plain decimal seconds from 0 to 86400 (like 63.5), not '-5'"] },
    { query: '?start=nowhere&colour=red', says: ["unknown parameter 'colour' (the page takes start, ", "start knows no scene 'nowhere' (the scenes: opening, "] },
    { query: '?no-card&start=', says: ['start needs a scene name (the scenes: opening, '] },
    // Past the end of the show: found by running the machine up to its start point.
    { query: '?start-at=9999', says: [/^the show ended at \d+\.\d{3} s, before start-at 9999\.000 s$/] },
  ];
  for (const { query, says } of cases) {
    const page = await open(query);
    await page.locator('#problem').waitFor({ state: 'visible', timeout: 60_000 });
    const shown = await page.evaluate(() => {
      const problem = document.getElementById('problem');
      const visible = (id) => document.getElementById(id).checkVisibility();
      return {
        lines: [...problem.querySelectorAll('li')].map((li) => li.textContent),
        color: getComputedStyle(problem.querySelector('li')).color,
        background: getComputedStyle(problem).backgroundColor,
        start: visible('start') || visible('again'),
        status: window.tessera.status,
      };
    });
    await page.close();
    assert.equal(shown.lines.length, says.length, `${query}: ${JSON.stringify(shown.lines)}`);
    says.forEach((expected, i) => {
      if (expected instanceof RegExp) assert.match(shown.lines[i], expected, query);
      else assert.ok(shown.lines[i].startsWith(expected), `${query}: ${shown.lines[i]}`);
    });
    assert.equal(shown.start, false, `${query}: a Start button beside the problem`);
    assert.equal(shown.status, 2, query);
    assert.ok(contrast(shown.color, shown.background) >= 7, `${query}: ${shown.color} on ${shown.background}`);
  }
});

test('after the end, and after ESC, the page offers to watch again: a new show with frames and sound', { timeout: 120_000 }, async () => {
  // The last 2.5 s of the show, which has music to its end.
  const end = nativeScenes().at(-1).start;
  // Every audio context the page makes, to see each closed after its show.
  const counted = () => {
    const Context = window.AudioContext;
    window.audioContexts = [];
    window.AudioContext = class extends Context {
      constructor(...options) {
        super(...options);
        window.audioContexts.push(this);
      }
    };
  };
  const page = await open(`?start-at=${((end - 2500) / 1000).toFixed(3)}&trace&verbose`, counted);
  const run = () => page.evaluate(() => {
    const t = window.tessera;
    return { runs: t.runs, status: t.status, trace: t.trace, shown: t.frames.shown, at: performance.now(), sound: { ...t.sound },
      line: document.getElementById('stats').textContent };
  });
  await page.click('#start');
  await page.waitForFunction(() => window.tessera.status !== null, null, { timeout: 60_000 });
  const first = await run();
  assert.equal(first.status, 0);
  assert.equal(JSON.parse(events(first.trace, ['exit'])[0]).reason, 'end');
  assert.ok(first.shown > 0);

  await page.click('#again');
  await page.waitForFunction(() => window.tessera.runs === 2 && window.tessera.firstFrameMs !== null, null, { timeout: 60_000 });
  const before = await run();
  await page.waitForTimeout(1000);
  const during = await run();
  const rate = ((during.sound.played - before.sound.played) * 1000) / (during.at - before.at);
  console.log(`# watch again: ${rate.toFixed(0)} frames/s of sound; ${during.line}`);
  assert.equal(during.sound.state, 'running');
  assert.ok(Math.abs(rate - 44100) < 44100 * 0.25, `played ${rate} frames a second`);
  // The stats line counts this show's frames alone: a second into a show
  // of 2.5 s, fewer than the first show's.
  assert.ok(during.shown > 0 && during.shown < first.shown, `${during.shown} frames shown, the first show ${first.shown}`);
  assert.match(during.line, new RegExp(`^${during.shown} frames shown`));

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.tessera.status !== null, null, { timeout: 20_000 });
  const second = await run();
  assert.equal(second.status, 0);
  // This show's own trace, ended by ESC before the first one ended (so near
  // the end, the show itself calls it the end).
  const exits = (trace) => events(trace, ['exit']).map((e) => Number(JSON.parse(e).t_ns) / 1e9);
  assert.equal(exits(second.trace).length, 1);
  assert.ok(exits(second.trace)[0] < exits(first.trace)[0] - 0.5, `ended at ${exits(second.trace)} s, the first show at ${exits(first.trace)} s`);
  await page.locator('#again').waitFor({ state: 'visible', timeout: 5_000 });
  // Once the last sound has played, no show holds an audio context (nor its worklet).
  await page.waitForTimeout(1000);
  const contexts = await page.evaluate(() => window.audioContexts.map((c) => c.state));
  await page.close();
  assert.deepEqual(contexts, ['closed', 'closed']);
});

test('the study view draws the strip and counts of the frame on screen, and off it leaves the bus', { timeout: 120_000 }, async () => {
  const page = await open('?start=closing');
  await page.click('#start');
  await page.waitForFunction(() => window.tessera.firstFrameMs !== null, null, { timeout: 20_000 });
  const look = () => page.evaluate(() => {
    const t = window.tessera;
    // A canvas's size and its pixels in the colour of the DAC's accesses and uploads.
    const canvas = (id) => {
      const c = document.getElementById(id);
      const data = c.width ? c.getContext('2d').getImageData(0, 0, c.width, c.height).data : [];
      let dac = 0;
      for (let i = 0; i < data.length; i += 4) if (data[i] === 0xFF && data[i + 1] === 0x5F && data[i + 2] === 0xC8) ++dac;
      return { size: [c.width, c.height], dac };
    };
    return {
      heard: t.study.heard(), strips: t.study.strips, timelines: t.study.timelines, frame: t.study.frame,
      onScreen: t.shownFrame, shown: t.frames.shown, strip: canvas('strip'), timeline: canvas('timeline'),
      counts: document.getElementById('counts').textContent, hidden: document.getElementById('study').hidden,
    };
  });
  assert.equal((await look()).heard, 0, 'nothing listens before the study view is on');

  await page.click('#study-toggle');
  // The closing scene's palette cycle begins once its picture is in (within a second).
  await page.waitForFunction(() => window.tessera.study.counts?.paletteUploads === 44, null, { timeout: 20_000 });
  // and a timeline drawn since (twice a second).
  const timelines = await page.evaluate(() => window.tessera.study.timelines);
  await page.waitForFunction((n) => window.tessera.study.timelines > n, timelines, { timeout: 20_000 });
  const on = await look();
  console.log(`# study: ${on.strips} strips and ${on.timelines} timelines for ${on.shown} frames shown; frame ${on.frame}: ${on.counts.split('\n').pop()}; DAC pixels ${on.strip.dac}, ${on.timeline.dac} in the timeline`);
  assert.equal(on.frame, on.onScreen, 'the strip is of the frame on screen');
  assert.ok(on.strips <= on.shown);
  // 449 scan lines two pixels tall under the beam's time; 800 dots a line at
  // two a pixel, then the five columns and the legend.
  assert.deepEqual(on.strip.size, [1100, 962]);
  assert.ok(on.strip.dac > 20_000, `${on.strip.dac} pixels of palette uploads`);
  // The timeline of the scene so far: its palette lane has the uploads.
  assert.deepEqual(on.timeline.size, [2400, 910]);
  assert.ok(on.timeline.dac > 20_000, `${on.timeline.dac} pixels of palette uploads in the timeline`);
  assert.match(on.counts, /^frame \d+, on screen at 1[2-5]\d\.\d{3} s$/m);
  assert.match(on.counts, /^ {2}dac +\d+ out$/m);
  assert.match(on.counts, /^44 palette uploads \(\d+ colours\)$/m);

  await page.click('#study-toggle');
  await page.waitForTimeout(300);  // the machine takes it at its next step
  const off = await look();
  await page.waitForTimeout(700);
  const later = await look();
  await page.close();
  assert.ok(off.hidden);
  assert.ok(later.shown > off.shown + 20, 'frames go on being shown');
  assert.deepEqual([later.heard, later.strips, later.timelines, later.frame, later.counts],
    [off.heard, off.strips, off.timelines, off.frame, off.counts]);
});
