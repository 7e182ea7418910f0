// The PC speaker's samples, as the program makes them, played in order. The
// first 50 ms are held back before playing starts (and again after the queue
// ever ran dry), so the program's irregular top-ups never leave a gap.
'use strict';

const PREBUFFER = 2400;  // 50 ms at 48 kHz

class BotnimSpeaker extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];
    this.offset = 0;      // into chunks[0]
    this.queued = 0;
    this.playing = false;
    this.stopped = false; // the program ended: no more samples will come
    this.idle = false;    // the program makes no samples in its silence
    this.stats = { received: 0, played: 0, underruns: 0, loud: 0 };
    this.quanta = 0;
    this.port.onmessage = (event) => {
      if (event.data === 'stop') { this.stopped = true; return; }
      if (event.data === 'idle' || event.data === 'busy') { this.idle = event.data === 'idle'; return; }
      if (event.data === 'pause') {
        // The page pauses the sound after a silence: what is queued is
        // silence too, and playing starts afresh when sound comes.
        this.stats.played += this.queued;
        this.chunks = [];
        this.offset = 0;
        this.queued = 0;
        this.playing = false;
        return;
      }
      const samples = event.data;
      this.chunks.push(samples);
      this.queued += samples.length;
      this.stats.received += samples.length;
      for (let i = 0; i < samples.length; ++i) if (samples[i] !== 0) ++this.stats.loud;
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    let i = 0;
    if (!this.playing && this.queued >= PREBUFFER) this.playing = true;
    if (this.playing) {
      while (i < out.length && this.chunks.length > 0) {
        const chunk = this.chunks[0];
        const n = Math.min(out.length - i, chunk.length - this.offset);
        out.set(chunk.subarray(this.offset, this.offset + n), i);
        i += n;
        this.offset += n;
        if (this.offset === chunk.length) { this.chunks.shift(); this.offset = 0; }
      }
      this.queued -= i;
      this.stats.played += i;
      if (i < out.length) {
        if (!this.stopped && !this.idle) ++this.stats.underruns;
        this.playing = false;
      }
    }
    out.fill(0, i);
    if (++this.quanta % 8 === 0)
      this.port.postMessage({ ...this.stats, queued: this.queued, playing: this.playing });
    return true;
  }
}

registerProcessor('botnim-speaker', BotnimSpeaker);
