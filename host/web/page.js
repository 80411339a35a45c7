'use strict';
// The page around the show: it turns the address's query into the show's
// command line and checks it at once, runs the WebAssembly module
// (tessera.js) up to the start point and there waits for Start, shows its
// frames on the canvas when their moment is heard, plays its sound through
// WebAudio and passes on the keys; after the end it offers to watch again, on
// a new machine. As in the native window, the viewer's clock is the sound
// played, moving smoothly between the worklet's reports; at each of the
// display's refreshes the newest frame whose time has come is drawn,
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
  const againButton = $('again');
  const problem = $('problem');
  const pauseButton = $('pause');
  const caption = $('caption');
  const message = $('message');
  const statsLine = $('stats');
  const studyButton = $('study-toggle');
  const studyPanel = $('study');
  const strip = $('strip');
  const timeline = $('timeline');
  const countsText = $('counts');

  // What tests read of the show now running or last run: the exit status
  // once it has ended, the snapped frames, the trace, the sound file, the
  // show's output lines, timings and sound figures; and the shows started.
  function freshRun() {
    return {
      status: null, snaps: [], trace: null, wav: null, log: [], firstFrameMs: null, runMs: null,
      sound: { state: 'none', sampleRate: 0, played: 0, written: 0, underruns: 0 },
      // As the native window's --verbose: frames shown, never shown (and the
      // most in a row), shown more than a refresh after their time, the most a
      // frame was late, and the widest gap between picture and sound (ms).
      frames: { shown: 0, skipped: 0, mostSkippedInARow: 0, late: 0, worstLatenessMs: 0, worstGapMs: 0 },
      shownFrame: null,  // the number of the frame on screen
    };
  }
  const state = (window.tessera = {
    ready: false, runs: 0, ...freshRun(),
    // The study view (kept from show to show): on or off, the frame its strip
    // and counts are of, the strips and timelines drawn, and the bus events
    // the machine's listener has heard.
    study: { on: new URLSearchParams(location.search).has('study'), frame: null, counts: null, strips: 0, timelines: 0, heard: () => Module._tessera_study_heard() },
  });

  // ---- the command line ----
  const repeatable = { 'esc-at': true, snap: true };
  const withValue = { start: 1, 'start-at': 1, 'esc-at': 1, env: 1, pools: 1, snap: 1, 'stop-at': 1 };
  const flags = { 'no-card': 1, verbose: 1, headless: 1, trace: 1, wav: 1 };
  const pageOnly = { study: 1 };
  const paths = { trace: kTracePath, wav: kWavPath };
  const known = (name) => flags[name] !== undefined || withValue[name] !== undefined || pageOnly[name] !== undefined;
  const params = new URLSearchParams(location.search);
  const headless = params.has('headless');

  // One parameter as the show's command line takes it.
  function optionArgs(name, value) {
    if (pageOnly[name]) return [];  // the page's own, not the show's
    if (flags[name]) return paths[name] ? ['--' + name, paths[name]] : ['--' + name];
    return (repeatable[name] ? value.split(',') : [value]).flatMap((v) => ['--' + name, v]);
  }
  const commandLine = () => [...params].flatMap(([name, value]) => optionArgs(name, value));

  // The program's words on the page: its options are the query's parameters.
  const pageWords = (line) => line.replace(/^tessera: /, '').replace(/--([a-z][a-z-]*)/g, (option, name) => (known(name) ? name : option));

  // What is wrong with the query, a line a mistake: what the page alone can
  // tell (no module needed yet) ...
  function queryProblems() {
    const problems = [];
    for (const [name, value] of params) {
      if (!known(name)) {
        const names = [...Object.keys(withValue), ...Object.keys(flags), ...Object.keys(pageOnly)].join(', ');
        problems.push(`unknown parameter '${name}' (the page takes ${names})`);
      } else if (flags[name] && value !== '') {
        problems.push(`${name} takes no value (write just ${name}), not '${value}'`);
      }
    }
    return problems;
  }
  // ... and the command line's own checks (as tessera_run would refuse it):
  // each parameter alone, then, if each is good, all together.
  function commandProblems() {
    const check = (args) => pageWords(Module.ccall('tessera_check', 'string', ['string'], [args.join('\n')]));
    const given = [...params].filter(([name]) => known(name) && !pageOnly[name]);
    const problems = given.map(([name, value]) => check(optionArgs(name, value))).filter((p) => p !== '');
    if (problems.length === 0) problems.push(check(given.flatMap(([name, value]) => optionArgs(name, value))));
    return problems.filter((p) => p !== '');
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
    if (waiting.length > 0 && running) {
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
    if (audio && running) {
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
      if (audio) audio.send(chunk);
    },
    // The machine is at its start point: the show goes on from there once
    // the promise is kept.
    atStart() {
      return new Promise((resolve) => {
        leaveStart = resolve;
        if (headless || state.runs > 0) {
          begin();
        } else {
          startButton.disabled = false;
          startButton.textContent = 'Start';
        }
      });
    },
    // Without an audio device the clock is the wall's, as without a card.
    start(origin, sound) {
      Object.assign(clock, { origin, sound: sound && audio !== null, wallStart: performance.now(), pausedAt: null, written: 0 });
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
  // A run is a new machine for the query, run up to its start point (where
  // a query the show cannot start from is found out) and, once the viewer
  // starts it there, to its end.
  let paused = false;
  let running = false;     // the show is past its start point and has not ended
  let leaveStart = null;   // lets the machine waiting at its start point go on

  async function prepare() {
    if (!headless && !params.has('no-card')) {
      try {
        audio = await openSound();
      } catch (e) {
        audio = null;
        message.textContent = 'No sound (' + e.message + '): the show runs silently.';
      }
    }
    state.ready = true;
    setStudy(state.study.on);
    lastError = '';
    ended(await Module.ccall('tessera_run', 'number', ['string'], [commandLine().join('\n')], { async: true }));
  }

  // The show goes on from its start point.
  async function begin() {
    const go = leaveStart;
    if (!go) return;
    leaveStart = null;
    startButton.hidden = true;
    ++state.runs;
    running = true;
    pauseButton.disabled = false;
    startedAt = performance.now();
    if (audio) await audio.context.resume();
    go();
  }

  function ended(status) {
    const started = running;
    running = false;
    if (started) state.runMs = performance.now() - startedAt;
    if (params.has('trace')) state.trace = readFile(kTracePath, { encoding: 'utf8' });
    if (params.has('wav')) state.wav = readFile(kWavPath);
    if (audio) {
      // Its last sound plays out first; the next run has a context of its own.
      const context = audio.context;
      setTimeout(() => context.close(), 500);
      audio = null;
    }
    pauseButton.disabled = true;
    if (status !== 0) {
      // A failure says why, as the native program does on its error stream.
      const why = pageWords(lastError || 'the show ended with status ' + status);
      showProblems(started ? 'The show stopped:' : kCannotStart, [why]);
    } else {
      message.textContent = 'The show has ended.';
      // A run cut at its stop point (a test's) is no show to watch again.
      if (!params.has('stop-at')) {
        againButton.hidden = false;
        againButton.focus();
      }
    }
    state.status = status;
  }

  // Another show from the same query, on a new machine.
  function watchAgain() {
    againButton.hidden = true;
    startButton.hidden = false;
    startButton.disabled = true;
    startButton.textContent = 'Loading\u2026';
    Object.assign(state, freshRun());
    skippedSinceShown = 0;
    waiting.length = 0;
    scenes.length = 0;
    shownImage = null;
    context2d.clearRect(0, 0, canvas.width, canvas.height);
    caption.textContent = 'Tessera';
    message.textContent = '';
    prepare();
  }

  const kCannotStart = 'The show cannot start from this address:';

  // What keeps the show from starting, or stopped it, where Start would be:
  // `title`, a line a problem in the page's words, and how to go on.
  function showProblems(title, lines) {
    startButton.hidden = true;
    againButton.hidden = true;
    problem.replaceChildren();
    const heading = document.createElement('p');
    heading.className = 'title';
    heading.textContent = title;
    const list = document.createElement('ul');
    for (const line of lines) list.appendChild(document.createElement('li')).textContent = line;
    const hint = document.createElement('p');
    const restart = document.createElement('a');
    restart.href = location.pathname;
    restart.textContent = 'the page without them';
    hint.append('Change the parameters after the \u201c?\u201d in the address and load the page again, or open ', restart, '.');
    problem.append(heading, list, ...(location.search ? [hint] : []));
    problem.hidden = false;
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
    if (!running) return;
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
    if (event.key === 'Escape' && running) {
      if (paused) setPaused(false);
      Module._tessera_press_esc();
    } else if ((event.key === ' ' || event.key === 'p' || event.key === 'P') && running) {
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
  startButton.addEventListener('click', begin);
  againButton.addEventListener('click', watchAgain);
  pauseButton.addEventListener('click', () => setPaused(!paused));
  $('fullscreen').addEventListener('click', fullscreen);
  studyButton.addEventListener('click', () => setStudy(!state.study.on));
  studyButton.hidden = headless;
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
  if (params.has('verbose')) statsLine.textContent = describeFrames(state.frames);  // its line is there from the start
  layout();

  // A query the page itself can tell is wrong says so before the module has loaded.
  function refuseQuery(problems) {
    showProblems(kCannotStart, problems);
    state.status = 2;  // the native program's status for a bad command line
  }
  if (queryProblems().length > 0) refuseQuery(queryProblems());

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
    onRuntimeInitialized() {
      requestAnimationFrame(draw);
      const problems = [...queryProblems(), ...commandProblems()];
      if (problems.length === 0) {
        prepare();
        return;
      }
      refuseQuery(problems);
      state.ready = true;
    },
  };
})();
