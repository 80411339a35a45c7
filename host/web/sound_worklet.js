'use strict';
// The card's output on its way to the speaker: chunks of stereo samples
// (interleaved, 44,100 frames a second) queue in a ring, and each block the
// audio device asks for is taken from it, resampled when the device runs at
// another rate. In the audio worklet it is a processor of its own; where the
// browser has no worklet, the page drives the same ring from a script node.
// Playing begins once a first stretch has arrived, so the show's set-up
// (work before its virtual time moves on) is no gap in the sound.

class CardRing {
  // `step`: card frames per device frame.
  constructor(step) {
    this.chunks = [];
    this.position = 0;   // in card frames, into the first chunk
    this.step = step;
    this.played = 0;     // card frames taken from the ring
    this.underruns = 0;  // times the ring ran dry while playing
    this.playing = false;
    this.queued = 0;     // card frames received and not yet taken
  }

  // Card frames to hold before the first is played (93 ms).
  static get kPrime() {
    return 4096;
  }

  push(chunk) {
    this.chunks.push(chunk);
    this.queued += chunk.length / 2;
  }

  // Fills `left` and `right`; returns whether the ring had enough.
  fill(left, right) {
    const n = left.length;
    let i = 0;
    while (i < n && this.chunks.length > 0 && (this.played > 0 || this.queued >= CardRing.kPrime)) {
      const chunk = this.chunks[0];
      const frames = chunk.length / 2;
      let p = this.position;
      for (; i < n && p < frames; ++i, p += this.step) {
        const k = Math.floor(p);
        const f = p - k;
        const k1 = Math.min(k + 1, frames - 1);
        left[i] = chunk[2 * k] + (chunk[2 * k1] - chunk[2 * k]) * f;
        right[i] = chunk[2 * k + 1] + (chunk[2 * k1 + 1] - chunk[2 * k + 1]) * f;
      }
      const taken = Math.min(p, frames) - this.position;
      this.played += taken;
      this.queued -= taken;
      this.position = p;
      if (p >= frames) {
        this.chunks.shift();
        this.position = p - frames;
      }
    }
    left.fill(0, i);
    right.fill(0, i);
    if (i < n && this.playing) ++this.underruns;
    this.playing = i === n;
    return i === n;
  }
}

if (typeof registerProcessor === 'function') {
  // Reports what has been played every 1024 device frames or so, with the
  // device frame it was true at and whether the ring is playing (not
  // priming, not run dry), so the page can tell the sound heard.
  class CardOutput extends AudioWorkletProcessor {
    constructor(options) {
      super();
      this.ring = new CardRing(options.processorOptions.step);
      this.sinceReport = 0;
      this.port.onmessage = (event) => this.ring.push(event.data);
    }

    process(inputs, outputs) {
      const out = outputs[0];
      this.ring.fill(out[0], out[1] || new Float32Array(out[0].length));
      this.sinceReport += out[0].length;
      if (this.sinceReport >= 1024) {
        this.sinceReport = 0;
        this.port.postMessage({
          played: this.ring.played, at: currentFrame + out[0].length, playing: this.ring.playing, underruns: this.ring.underruns,
        });
      }
      return true;
    }
  }
  registerProcessor('card-output', CardOutput);
}
