'use strict';
// The page around the show: it turns the address's query into the show's
// command line, runs the WebAssembly module (tessera.js), shows its frames on
// the canvas when their moment is heard, plays its sound through WebAudio and
// passes on the keys. As in the native window, the viewer's clock is the
// sound played, moving smoothly between the worklet's reports; at each of
// the display's refreshes the newest frame whose time has come is drawn,
// sharp-bilinear. What a test reads is on window.tessera.
//
// Query parameters (all optional), as the native command line's options:
//   start=SCENE  start-at=SECONDS  esc-at=SECONDS[,...]  no-card  env=NAME=VALUE
//   pools=LOW,HIGH  verbose (and the frames shown under the picture)
//   study (the study view on from the start, as the Study button or S turns
//   it on: the beam strip and the counts of the frame on screen, and the
//   timeline of its scene so far)
//   trace (the trace on window.tessera.trace)
//   wav (the card's output from the start point as a WAV file's bytes, on
//   window.tessera.wav: sound without an audio device)
// and for tests: headless (no sound, as fast as it goes, starts at once),
//   snap=SECONDS[,...] (the frames on screen then, on window.tessera.snaps),
//   stop-at=SECONDS or stop-at=SCENE (end the run there, with its frame).

(function () {
  const kCardHz = 44100;
  const kMaxWaiting = 32;  // frames waiting to be shown; past that the oldest goes
  const kTracePath = '/trace.jsonl';
  const kWavPath = '/card.wav';

  const $ = (id) => document.getElementById(id);
  const canvas = $('picture');
  const context2d = canvas.getContext('2d');
  const startButton = $('start');
  const pauseButton = $('pause');
  const caption = $('caption');
  const message = $('message');
  const statsLine = $('stats');
  const studyButton = $('study-toggle');
  const studyPanel = $('study');
  const strip = $('strip');
  const timeline = $('timeline');
  const countsText = $('counts');

  // What tests read: the exit status once the run has ended, the snapped
  // frames, the trace, the sound file, the show's output lines, timings and
  // sound figures.
  const state = (window.tessera = {
    ready: false, status: null, snaps: [], trace: null, wav: null, log: [], firstFrameMs: null, runMs: null,
    sound: { state: 'none', sampleRate: 0, played: 0, written: 0, underruns: 0 },
    // As the native window's --verbose: frames shown, never shown (and the
    // most in a row), shown more than a refresh after their time, the most a
    // frame was late, and the widest gap between picture and sound (ms).
    frames: { shown: 0, skipped: 0, mostSkippedInARow: 0, late: 0, worstLatenessMs: 0, worstGapMs: 0 },
    shownFrame: null,  // the number of the frame on screen
    // The study view: on or off, the frame its strip and counts are of, the
    // strips and timelines drawn, and the bus events the machine's listener
    // has heard.
    study: { on: false, frame: null, counts: null, strips: 0, timelines: 0, heard: () => Module._tessera_study_heard() },
  });

  // ---- the command line ----
  const repeatable = { 'esc-at': true, snap: true };
  const withValue = { start: 1, 'start-at': 1, 'esc-at': 1, env: 1, pools: 1, snap: 1, 'stop-at': 1 };
  const flags = { 'no-card': 1, verbose: 1, headless: 1, trace: 1, wav: 1 };
  const pageOnly = { study: 1 };
  const paths = { trace: kTracePath, wav: kWavPath };
  const params = new URLSearchParams(location.search);
  const headless = params.has('headless');
  function commandLine() {
    const args = [];
    for (const [name, value] of params) {
      if (pageOnly[name]) {
        continue;
      } else if (flags[name]) {
        args.push('--' + name);
        if (paths[name]) args.push(paths[name]);
      } else if (withValue[name]) {
        for (const v of repeatable[name] ? value.split(',') : [value]) args.push('--' + name, v);
      } else {
        throw new Error("unknown parameter '" + name + "'");
      }
    }
    return args;
  }

  // ---- sound and the viewer's clock ----
  let audio = null;  // { context, send(chunk), heard(now), device(now) }
  const clock = { origin: 0, sound: false, wallStart: 0, pausedAt: null, written: 0 };

  // The audio context's frames heard as a clock that moves smoothly: the
  // device's timestamps (when which context frame was heard) extrapolated,
  // the furthest of the last few counting (a late one says less), and
  // followed at real-time speed, at most a fifth faster or slower to close a
  // gap; never backwards, standing while the context is suspended. As the
  // native window's PresentationClock.
  class SmoothClock {
    constructor(rate) {
      this.rate = rate / 1000;  // frames per millisecond
      this.anchors = [];        // { at (ms), frame }
      this.frame = 0;
      this.readAt = null;
      this.resumed = false;
    }
    anchor(at, frame) {
      const last = this.anchors[this.anchors.length - 1];
      if (last && last.frame === frame) return;
      this.anchors.push({ at, frame });
      if (this.anchors.length > 8) this.anchors.shift();
    }
    suspend() {
      this.anchors = [];
      this.resumed = true;
    }
    device(now) {
      if (this.anchors.length === 0) return this.frame;
      return Math.max(...this.anchors.map((a) => a.frame + (now - a.at) * this.rate));
    }
    // The clock at `now` (ms), at most `limit` (the frames the device has had).
    read(now, running, limit) {
      const elapsed = this.readAt === null ? 0 : Math.max(0, now - this.readAt) * this.rate;
      const first = this.readAt === null;
      this.readAt = now;
      if (!running) return this.frame;
      if (this.anchors.length === 0) {
        if (this.resumed) this.frame = Math.min(this.frame + elapsed, limit);
        return this.frame;
      }
      const target = this.device(now);
      const natural = this.frame + elapsed;
      const gap = target - natural;
      const wide = 100 * this.rate;
      if (first || gap > wide) this.frame = target;
      else if (gap >= -wide) this.frame = natural + Math.max(-0.2 * elapsed, Math.min(0.2 * elapsed, gap));
      this.frame = Math.min(this.frame, limit);
      return this.frame;
    }
  }

  async function openSound() {
    let context;
    try {
      context = new AudioContext({ sampleRate: kCardHz, latencyHint: 'interactive' });
    } catch (e) {
      context = new AudioContext({ latencyHint: 'interactive' });  // the ring resamples
    }
    const step = kCardHz / context.sampleRate;
    const report = { underruns: 0 };
    // What the ring had played (card frames) by the end of each recent block
    // (context frame `at`): how context frames map to the card's.
    const reports = [];
    const onReport = (data) => {
      report.underruns = data.underruns;
      reports.push({ played: data.played, at: data.at, playing: data.playing });
      if (reports.length > 32) reports.shift();
    };
    let send;
    if (context.audioWorklet) {
      await context.audioWorklet.addModule('sound_worklet.js');
      const node = new AudioWorkletNode(context, 'card-output', {
        numberOfInputs: 0, outputChannelCount: [2], processorOptions: { step },
      });
      node.port.onmessage = (event) => onReport(event.data);
      node.connect(context.destination);
      send = (chunk) => node.port.postMessage(chunk, [chunk.buffer]);
    } else {
      // No worklet (an insecure address): the same ring in a script node.
      const ring = new CardRing(step);
      const node = context.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer;
        ring.fill(out.getChannelData(0), out.getChannelData(1));
        onReport({
          played: ring.played, at: Math.round(event.playbackTime * context.sampleRate) + out.length,
          playing: ring.playing, underruns: ring.underruns,
        });
      };
      node.connect(context.destination);
      send = (chunk) => ring.push(chunk);
    }
    state.sound.sampleRate = context.sampleRate;
    const smooth = new SmoothClock(context.sampleRate);
    let wasRunning = false;
    // Card frames heard when context frame `frame` plays: from the newest
    // report before it, never past the next report; past the newest, only
    // while the ring plays (not while it primes or has run dry).
    function cardFrames(frame) {
      let i = reports.length - 1;
      while (i > 0 && reports[i].at > frame) --i;
      if (i < 0) return 0;
      const r = reports[i];
      const next = i + 1 < reports.length ? reports[i + 1].played : r.playing ? clock.written : r.played;
      return Math.max(0, Math.min(r.played + (frame - r.at) * step, next));
    }
    let heardBefore = 0;  // what the clock last said, in card frames
    // The device's word on what is heard now: its output timestamp, or where
    // the browser has none, the context's time less its latencies.
    function look(now) {
      const running = context.state === 'running';
      if (running !== wasRunning && !running) smooth.suspend();
      wasRunning = running;
      if (!running) return false;
      if (context.getOutputTimestamp) {
        const t = context.getOutputTimestamp();
        if (t.performanceTime > 0) smooth.anchor(t.performanceTime, t.contextTime * context.sampleRate);
      } else {
        const latency = (context.baseLatency || 0) + (context.outputLatency || 0);
        smooth.anchor(now, (context.currentTime - latency) * context.sampleRate);
      }
      return true;
    }
    return {
      context,
      send,
      // Card frames heard now, as the smooth clock.
      heard(now) {
        state.sound.underruns = report.underruns;
        const running = look(now);
        // Reports that come in later can only tell of less played: never back.
        heardBefore = Math.max(heardBefore, cardFrames(smooth.read(now, running, context.currentTime * context.sampleRate)));
        return heardBefore;
      },
      // ... and by the device's own account.
      device(now) {
        return cardFrames(smooth.device(now));
      },
    };
  }

  function wallTime() {
    const now = clock.pausedAt !== null ? clock.pausedAt : performance.now();
    return clock.origin + (now - clock.wallStart) * 1e6;
  }

  function viewerTime() {
    if (clock.sound) return clock.origin + (audio.heard(performance.now()) * 1e9) / kCardHz;
    return wallTime();
  }

  // The sound heard now (ns), unsmoothed, for the gap between picture and sound.
  function soundTime() {
    if (clock.sound) return clock.origin + (audio.device(performance.now()) * 1e9) / kCardHz;
    return wallTime();
  }

  // ---- the picture ----
  const waiting = [];  // { time, image }
  const scenes = [];   // { time, name }
  let startedAt = 0;
  let shownImage = null;
  let skippedSinceShown = 0;
  let refreshMs = 1000 / 60;  // the display's refresh period, as the animation frames tell it
  let lastAnimationFrame = null;
  const source = document.createElement('canvas');  // the frame, one pixel per pixel
  const scaled = document.createElement('canvas');  // ... at whole-number scale

  function layout() {
    const full = document.fullscreenElement !== null;
    const dpr = window.devicePixelRatio || 1;
    const bar = full ? 0 : $('bar').offsetHeight + statsLine.offsetHeight + 24;
    const width = window.innerWidth * dpr;
    const height = (window.innerHeight - bar) * dpr;
    // The largest whole multiple of the 4:3 picture (336 x 252) that fits,
    // or in full screen (and when even 1x does not fit) the largest 4:3 box;
    // the canvas has a pixel for each of the display's.
    const whole = Math.floor(Math.min(width / 336, height / 252));
    let w = whole * 336;
    if (full || whole < 1) w = Math.floor(Math.min(width, (height * 4) / 3));
    canvas.width = w;
    canvas.height = Math.round((w * 3) / 4);
    canvas.style.width = w / dpr + 'px';
    canvas.style.height = canvas.height / dpr + 'px';
    if (shownImage) show(shownImage);
  }

  function skip() {
    ++state.frames.skipped;
    ++skippedSinceShown;
  }

  function draw(timestamp) {
    if (lastAnimationFrame !== null) {
      const interval = timestamp - lastAnimationFrame;
      if (interval > 2 && interval < 50) refreshMs += (interval - refreshMs) / 16;
    }
    lastAnimationFrame = timestamp;
    if (waiting.length > 0 && state.status === null) {
      // What is drawn now is seen at the next refresh: the newest frame
      // whose time has come by then.
      const period = refreshMs * 1e6;
      const at = viewerTime() + period;
      let i = -1;
      while (i + 1 < waiting.length && waiting[i + 1].time <= at) ++i;
      if (i >= 0) {
        const frame = waiting[i];
        for (let k = 0; k < i; ++k) skip();
        waiting.splice(0, i + 1);
        show(frame.image);
        state.shownFrame = frame.number;
        if (state.study.on) showStudy(frame);
        const f = state.frames;
        const lateness = at - frame.time;
        const gap = Math.abs(soundTime() + period - frame.time);
        ++f.shown;
        if (lateness > period) ++f.late;
        f.worstLatenessMs = Math.max(f.worstLatenessMs, lateness / 1e6);
        f.worstGapMs = Math.max(f.worstGapMs, gap / 1e6);
        f.mostSkippedInARow = Math.max(f.mostSkippedInARow, skippedSinceShown);
        skippedSinceShown = 0;
        if (state.firstFrameMs === null) state.firstFrameMs = performance.now() - startedAt;
        while (scenes.length > 0 && scenes[0].time <= frame.time) caption.textContent = 'Tessera: ' + scenes.shift().name;
      }
    }
    if (audio) {
      state.sound.state = audio.context.state;
      state.sound.played = audio.heard(performance.now());
    }
    if (params.has('verbose')) statsLine.textContent = describeFrames(state.frames);
    requestAnimationFrame(draw);
  }

  function describeFrames(f) {
    return `${f.shown} frames shown, ${f.skipped} skipped (at most ${f.mostSkippedInARow} in a row), ${f.late} shown late; `
      + `at most ${f.worstLatenessMs.toFixed(1)} ms after their time, picture and sound at most ${f.worstGapMs.toFixed(1)} ms apart`;
  }

  // Draws `image` to fill the canvas as the native window does: whole-number
  // scaling per axis, then the last fraction with linear filtering
  // (sharp-bilinear), so every row of the frame is equally tall.
  function show(image) {
    shownImage = image;
    if (source.width !== image.width || source.height !== image.height) {
      source.width = image.width;
      source.height = image.height;
    }
    source.getContext('2d').putImageData(image, 0, 0);
    const W = canvas.width, H = canvas.height;
    const sx = Math.max(1, Math.floor(W / image.width)), sy = Math.max(1, Math.floor(H / image.height));
    context2d.imageSmoothingEnabled = false;
    if (sx * image.width === W && sy * image.height === H) {
      context2d.drawImage(source, 0, 0, W, H);
      return;
    }
    if (scaled.width !== sx * image.width || scaled.height !== sy * image.height) {
      scaled.width = sx * image.width;
      scaled.height = sy * image.height;
    }
    const whole = scaled.getContext('2d');
    whole.imageSmoothingEnabled = false;
    whole.drawImage(source, 0, 0, scaled.width, scaled.height);
    context2d.imageSmoothingEnabled = true;
    context2d.imageSmoothingQuality = 'low';  // bilinear
    context2d.drawImage(scaled, 0, 0, W, H);
  }

  // ---- the study view ----
  let studyFrame = null;  // the frame whose strip was asked for

  function put(target, image) {
    if (target.width !== image.width || target.height !== image.height) {
      target.width = image.width;
      target.height = image.height;
    }
    target.getContext('2d').putImageData(image, 0, 0);
  }

  const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;
  function describeCounts(c, time) {
    const lines = [`frame ${c.frame}, on screen at ${(time / 1e9).toFixed(3)} s`, '', 'port accesses'];
    for (const a of c.accesses) {
      const ways = [a.out ? `${a.out} out` : '', a.in ? `${a.in} in` : ''].filter(Boolean).join(', ');
      lines.push(`  ${a.device.padEnd(9)}${ways}`);
    }
    if (c.accesses.length === 0) lines.push('  none');
    lines.push('', 'interrupts');
    for (const i of c.interrupts) lines.push(`  line ${String(i.line).padEnd(4)}${i.count}`);
    if (c.interrupts.length === 0) lines.push('  none');
    lines.push('', `${plural(c.paletteUploads, 'palette upload', 'palette uploads')} (${plural(c.colours, 'colour', 'colours')})`);
    return lines.join('\n');
  }

  // The strip and counts of the frame now shown; the timeline, when due, in
  // a task of its own, so that the picture is painted first.
  let timelineAsked = false;
  function showStudy(frame) {
    studyFrame = frame;
    Module._tessera_study_show(frame.number);
    if (timelineAsked) return;
    timelineAsked = true;
    setTimeout(() => {
      timelineAsked = false;
      if (state.study.on && state.status === null) Module._tessera_study_timeline();
    }, 0);
  }

  // On, the machine listens from its next whole frame, and the page shows
  // the strip and counts of each frame as it comes on screen; off, nothing
  // listens and nothing is drawn.
  function setStudy(on) {
    if (headless) return;
    state.study.on = on;
    studyButton.setAttribute('aria-pressed', String(on));
    studyPanel.hidden = !on;
    if (on) {
      countsText.textContent = 'From the next frame made on.';
      strip.width = timeline.width = 0;  // nothing of an earlier time
    }
    if (state.ready) Module._tessera_set_study(on ? 1 : 0);
  }

  // ---- what the module calls ----
  const pageCalls = {
    frame(rgba, width, height, time, number) {
      waiting.push({ time, number, image: new ImageData(new Uint8ClampedArray(rgba), width, height) });
      if (waiting.length > kMaxWaiting) {
        waiting.shift();
        skip();
      }
    },
    snap(rgba, width, height, time) {
      const image = new ImageData(new Uint8ClampedArray(rgba.buffer), width, height);
      state.snaps.push({ time, width, height, image });
      show(image);
    },
    sound(frames) {
      const chunk = new Float32Array(frames.length);
      for (let i = 0; i < frames.length; ++i) chunk[i] = frames[i] / 32768;
      clock.written += frames.length / 2;
      state.sound.written = clock.written;
      audio.send(chunk);
    },
    start(origin, sound) {
      Object.assign(clock, { origin, sound, wallStart: performance.now(), pausedAt: null });
    },
    viewerTime,
    // The strip's pixels are the module's memory, read here and not kept.
    study(stripImage, counts) {
      put(strip, stripImage);
      countsText.textContent = describeCounts(counts, studyFrame.time);
      Object.assign(state.study, { frame: counts.frame, counts });
      ++state.study.strips;
    },
    timeline(image) {
      put(timeline, image);
      ++state.study.timelines;
    },
    scene(name, time) {
      if (headless) caption.textContent = 'Tessera: ' + name;
      else scenes.push({ time, name });
    },
  };

  // ---- running ----
  let paused = false;

  async function run() {
    let args;
    try {
      args = commandLine();
    } catch (e) {
      message.textContent = e.message;
      state.status = 2;
      return;
    }
    startButton.hidden = true;
    startedAt = performance.now();
    if (audio) await audio.context.resume();
    const status = await Module.ccall('tessera_run', 'number', ['string'], [args.join('\n')], { async: true });
    state.runMs = performance.now() - startedAt;
    if (params.has('trace')) state.trace = readFile(kTracePath, { encoding: 'utf8' });
    if (params.has('wav')) state.wav = readFile(kWavPath);
    if (audio) setTimeout(() => audio.context.close(), 500);
    // A failure says why, as the native program does on its error stream.
    message.textContent = status === 0 ? 'The show has ended.' : lastError || 'The show ended with status ' + status + '.';
    pauseButton.disabled = true;
    state.status = status;
  }

  // A file the run wrote, or null (a run that failed before writing it).
  function readFile(path, options) {
    try {
      return Module.FS.readFile(path, options);
    } catch (e) {
      return null;
    }
  }

  function setPaused(on) {
    if (state.status !== null || !state.ready || startButton.hidden === false) return;
    paused = on;
    pauseButton.textContent = paused ? 'Resume' : 'Pause';
    Module._tessera_set_paused(paused ? 1 : 0);
    if (audio) {
      if (paused) audio.context.suspend();
      else audio.context.resume();
    } else if (paused) {
      clock.pausedAt = performance.now();
    } else if (clock.pausedAt !== null) {
      clock.wallStart += performance.now() - clock.pausedAt;  // the pause never happened for the show
      clock.pausedAt = null;
    }
  }

  function fullscreen() {
    if (document.fullscreenElement) document.exitFullscreen();
    else $('screen').requestFullscreen();
  }

  document.addEventListener('keydown', (event) => {
    if (event.key === 'Escape' && state.status === null && startButton.hidden) {
      if (paused) setPaused(false);
      Module._tessera_press_esc();
    } else if (event.key === ' ' || event.key === 'p' || event.key === 'P') {
      setPaused(!paused);
    } else if (event.key === 'f' || event.key === 'F') {
      fullscreen();
    } else if (event.key === 's' || event.key === 'S') {
      setStudy(!state.study.on);
    } else {
      return;
    }
    event.preventDefault();
  });
  startButton.addEventListener('click', run);
  pauseButton.addEventListener('click', () => setPaused(!paused));
  $('fullscreen').addEventListener('click', fullscreen);
  studyButton.addEventListener('click', () => setStudy(!state.study.on));
  studyButton.hidden = headless;
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  if (params.has('verbose')) statsLine.textContent = describeFrames(state.frames);  // its line is there from the start
  layout();

  let lastError = '';  // the program's last line on its error stream
  window.Module = {
    noInitialRun: true,
    tesseraPage: pageCalls,
    print: (line) => state.log.push(line),
    printErr: (line) => {
      state.log.push(line);
      lastError = line;
      console.error(line);
    },
    async onRuntimeInitialized() {
      if (!headless && !params.has('no-card')) {
        try {
          audio = await openSound();
        } catch (e) {
          message.textContent = 'No sound (' + e.message + '): the show runs silently.';
        }
      }
      state.ready = true;
      setStudy(state.study.on || params.has('study'));
      requestAnimationFrame(draw);
      if (headless) {
        run();
      } else {
        startButton.disabled = false;
        startButton.textContent = 'Start';
      }
    },
  };
})();
