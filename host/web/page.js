'use strict';
// The page around the show: it turns the address's query into the show's
// command line, runs the WebAssembly module (tessera.js), shows its frames on
// the canvas when their moment is heard, plays its sound through WebAudio and
// passes on the keys. What a test reads is on window.tessera.
//
// Query parameters (all optional), as the native command line's options:
//   start=SCENE  start-at=SECONDS  esc-at=SECONDS[,...]  no-card  env=NAME=VALUE
//   pools=LOW,HIGH  verbose  trace (the trace on window.tessera.trace)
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

  // What tests read: the exit status once the run has ended, the snapped
  // frames, the trace, the sound file, the show's output lines, timings and
  // sound figures.
  const state = (window.tessera = {
    ready: false, status: null, snaps: [], trace: null, wav: null, log: [], firstFrameMs: null, runMs: null,
    sound: { state: 'none', sampleRate: 0, played: 0, written: 0, underruns: 0 },
  });

  // ---- the command line ----
  const repeatable = { 'esc-at': true, snap: true };
  const withValue = { start: 1, 'start-at': 1, 'esc-at': 1, env: 1, pools: 1, snap: 1, 'stop-at': 1 };
  const flags = { 'no-card': 1, verbose: 1, headless: 1, trace: 1, wav: 1 };
  const paths = { trace: kTracePath, wav: kWavPath };
  const params = new URLSearchParams(location.search);
  const headless = params.has('headless');
  function commandLine() {
    const args = [];
    for (const [name, value] of params) {
      if (flags[name]) {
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
  let audio = null;  // { context, send(chunk), played(), pause(on) }
  const clock = { origin: 0, sound: false, wallStart: 0, pausedAt: null, written: 0 };

  async function openSound() {
    let context;
    try {
      context = new AudioContext({ sampleRate: kCardHz, latencyHint: 'interactive' });
    } catch (e) {
      context = new AudioContext({ latencyHint: 'interactive' });  // the ring resamples
    }
    const step = kCardHz / context.sampleRate;
    const report = { played: 0, at: 0, underruns: 0 };
    let send;
    if (context.audioWorklet) {
      await context.audioWorklet.addModule('sound_worklet.js');
      const node = new AudioWorkletNode(context, 'card-output', {
        numberOfInputs: 0, outputChannelCount: [2], processorOptions: { step },
      });
      node.port.onmessage = (event) => Object.assign(report, event.data);
      node.connect(context.destination);
      send = (chunk) => node.port.postMessage(chunk, [chunk.buffer]);
    } else {
      // No worklet (an insecure address): the same ring in a script node.
      const ring = new CardRing(step);
      const node = context.createScriptProcessor(2048, 0, 2);
      node.onaudioprocess = (event) => {
        const out = event.outputBuffer;
        ring.fill(out.getChannelData(0), out.getChannelData(1));
        Object.assign(report, { played: ring.played, at: Math.round(event.playbackTime * context.sampleRate), underruns: ring.underruns });
      };
      node.connect(context.destination);
      send = (chunk) => ring.push(chunk);
    }
    state.sound.sampleRate = context.sampleRate;
    return {
      context,
      send,
      // Card frames heard now: what the ring had played at its last report,
      // plus the device's progress since, never past what was sent.
      played() {
        const since = Math.max(0, context.currentTime * context.sampleRate - report.at) * step;
        state.sound.underruns = report.underruns;
        return Math.min(report.played + (context.state === 'running' ? since : 0), clock.written);
      },
    };
  }

  function viewerTime() {
    if (clock.sound) return clock.origin + (audio.played() * 1e9) / kCardHz;
    const now = clock.pausedAt !== null ? clock.pausedAt : performance.now();
    return clock.origin + (now - clock.wallStart) * 1e6;
  }

  // ---- the picture ----
  const waiting = [];  // { time, image }
  const scenes = [];   // { time, name }
  let startedAt = 0;

  function layout() {
    const full = document.fullscreenElement !== null;
    const dpr = window.devicePixelRatio || 1;
    const bar = full ? 0 : $('bar').offsetHeight + 24;
    const width = window.innerWidth * dpr;
    const height = (window.innerHeight - bar) * dpr;
    // The largest whole multiple of the 4:3 picture (336 x 252) that fits,
    // or in full screen (and when even 1x does not fit) the largest 4:3 box.
    const whole = Math.floor(Math.min(width / 336, height / 252));
    let w = whole * 336;
    if (full || whole < 1) w = Math.min(width, (height * 4) / 3);
    canvas.style.width = w / dpr + 'px';
    canvas.style.height = (w * 3) / 4 / dpr + 'px';
  }

  function draw() {
    if (waiting.length > 0 && state.status === null) {
      const due = viewerTime();
      let i = -1;
      while (i + 1 < waiting.length && waiting[i + 1].time <= due) ++i;
      if (i >= 0) {
        const frame = waiting[i];
        waiting.splice(0, i + 1);
        show(frame.image);
        if (state.firstFrameMs === null) state.firstFrameMs = performance.now() - startedAt;
        while (scenes.length > 0 && scenes[0].time <= frame.time) caption.textContent = 'Tessera: ' + scenes.shift().name;
      }
    }
    if (audio) {
      state.sound.state = audio.context.state;
      state.sound.played = audio.played();
    }
    requestAnimationFrame(draw);
  }

  function show(image) {
    if (canvas.width !== image.width || canvas.height !== image.height) {
      canvas.width = image.width;
      canvas.height = image.height;
    }
    context2d.putImageData(image, 0, 0);
  }

  // ---- what the module calls ----
  const pageCalls = {
    frame(rgba, width, height, time) {
      waiting.push({ time, image: new ImageData(new Uint8ClampedArray(rgba), width, height) });
      if (waiting.length > kMaxWaiting) waiting.shift();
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
    } else {
      return;
    }
    event.preventDefault();
  });
  startButton.addEventListener('click', run);
  pauseButton.addEventListener('click', () => setPaused(!paused));
  $('fullscreen').addEventListener('click', fullscreen);
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);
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
