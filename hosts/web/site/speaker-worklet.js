// The PC speaker's samples, as the program makes them, played in order. The
// first 50 ms are held back before playing starts (and again after the queue
// ever ran dry), so the program's irregular top-ups never leave a gap.
//
// The same queue serves two players: an AudioWorklet (this file as the
// worklet's module), and, where a page gets no worklet (an insecure origin),
// a ScriptProcessorNode on the page's thread (this file as a classic script,
// which leaves the queue in globalThis.BotnimSpeakerQueue).
'use strict';

(function () {
  const PREBUFFER = 2400;  // 50 ms at 48 kHz

  class SpeakerQueue {
    constructor() {
      this.chunks = [];
      this.offset = 0;      // into chunks[0]
      this.queued = 0;
      this.playing = false;
      this.stopped = false; // the program ended: no more samples will come
      this.idle = false;    // the program makes no samples in its silence
      this.stats = { received: 0, played: 0, underruns: 0, loud: 0 };
      this.capture = null;  // the samples played while a test captures them
    }

    // What was played since 'capture', as one array.
    captured() {
      const parts = this.capture || [];
      this.capture = null;
      const all = new Float32Array(parts.reduce((n, p) => n + p.length, 0));
      let at = 0;
      for (const p of parts) { all.set(p, at); at += p.length; }
      return all;
    }

    // A message from the page: samples (a Float32Array) or a word.
    take(message) {
      if (message === 'stop') { this.stopped = true; return; }
      if (message === 'capture') { this.capture = []; return; }
      if (message === 'idle' || message === 'busy') { this.idle = message === 'idle'; return; }
      if (message === 'pause') {
        // The page pauses the sound after a silence: what is queued is
        // silence too, and playing starts afresh when sound comes.
        this.stats.played += this.queued;
        this.chunks = [];
        this.offset = 0;
        this.queued = 0;
        this.playing = false;
        return;
      }
      this.chunks.push(message);
      this.queued += message.length;
      this.stats.received += message.length;
      for (let i = 0; i < message.length; ++i) if (message[i] !== 0) ++this.stats.loud;
    }

    // Fills `out` with what is due, silence for the rest.
    fill(out) {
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
      if (this.capture) this.capture.push(Float32Array.from(out));
    }

    report() { return { ...this.stats, queued: this.queued, playing: this.playing }; }
  }

  if (typeof registerProcessor !== 'function') {
    globalThis.BotnimSpeakerQueue = SpeakerQueue;
    return;
  }

  class BotnimSpeaker extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = new SpeakerQueue();
      this.quanta = 0;
      this.port.onmessage = (event) => {
        if (event.data === 'captured') {
          const captured = this.queue.captured();
          this.port.postMessage({ captured }, [captured.buffer]);
        } else {
          this.queue.take(event.data);
        }
      };
    }

    process(inputs, outputs) {
      this.queue.fill(outputs[0][0]);
      if (++this.quanta % 8 === 0) this.port.postMessage(this.queue.report());
      return true;
    }
  }

  registerProcessor('botnim-speaker', BotnimSpeaker);
})();
