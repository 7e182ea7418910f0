// The page around the program (botnim.js, botnim.wasm, botnim.data): the
// canvas, the keyboard and on-screen keys, the sound, the settings kept in
// localStorage, screenshots and the read-aloud region. The program calls the
// functions of `botnimPage` (hosts/web/web_backend.cpp, main.cpp).
//
// document.body.dataset.state tells tests and tools where the page stands:
// loading, running, ended (a key script used up, or the program quit) or
// error. Once ended the canvas keeps the last screen the program drew.
'use strict';

(function () {
  const SETTINGS_KEY = 'botling-nim/CONFIG.BOT';
  const SHOTS_KEY = 'botling-nim/screenshots';
  const LONGEST_ADDRESS = 10000;
  const SAMPLE_RATE = 48000;
  const LINES_KEPT = 20;

  const body = document.body;
  // The screen starts on an ordinary canvas, composited with the page, and
  // moves to a low-latency (desynchronized) one once a frame of it has been
  // presented. The low-latency canvas costs the browser about half the CPU
  // per frame without a GPU, but made while the page is still loading, a
  // browser compositing in software GL often never showed it: the page
  // stayed black. Made after the first presented frame it has always shown.
  let canvas = document.getElementById('screen');
  let context = canvas.getContext('2d', { desynchronized: false });
  const picture = context.createImageData(320, 200);
  let lowLatency = false;
  // Two animation frames after the first draw, that draw has been
  // presented (a hidden page waits until it is shown). The new canvas takes
  // the old one's place, attributes and focus, with the whole picture.
  function moveToLowLatency() {
    if (lowLatency) return;
    lowLatency = true;
    requestAnimationFrame(() => requestAnimationFrame(() => {
      const next = canvas.cloneNode(false);
      const nextContext = next.getContext('2d', { desynchronized: true });
      nextContext.putImageData(picture, 0, 0);
      const focused = document.activeElement === canvas;
      canvas.replaceWith(next);
      canvas = next;
      context = nextContext;
      if (focused) canvas.focus();
    }));
  }
  const message = document.getElementById('message');
  const said = document.getElementById('said');
  const gameArea = document.getElementById('game');
  const muteButton = document.getElementById('mute');
  const volumeSlider = document.getElementById('volume');
  const speakerButton = document.getElementById('speaker');

  function setState(state) { body.dataset.state = state; }

  // A note that stays true (the settings are not kept) stays with any
  // message shown after it, so the one does not hide the other.
  let standingNote = null;
  function show(text, kind) {
    message.textContent = standingNote && text !== standingNote ? `${text}\n${standingNote}` : text;
    message.className = kind || '';
    message.hidden = false;
  }

  function fail(text) {
    setState('error');
    show(text);
  }

  // ---- What the address asks for (untrusted) ----
  // A NUL would cut a parameter short on its way into the program, and no
  // parameter has any use for a line break or another control character.
  function controlCharacterParameter(parameters) {
    for (const [name, value] of parameters) {
      const at = [...value].findIndex((c) => c.codePointAt(0) < 32 || c.codePointAt(0) === 127);
      if (at >= 0) {
        return `The address's ${name}= holds a control character (code ${value.codePointAt(at)}, ` +
          `character ${at + 1}): refused.`;
      }
    }
    return null;
  }

  const params = new URLSearchParams(location.search);
  const scriptText = params.get('keys');
  // A game link (replay-player.js) is the address's fragment, #game=TEXT,
  // which no server sees; the program checks it and plays it.
  const fragment = new URLSearchParams(location.hash.slice(1));
  const gameLink = location.hash.length > LONGEST_ADDRESS ? null : fragment.get('game');
  let scripted = scriptText !== null || gameLink !== null;
  const args = [];
  let refusal = null;
  const controlled = controlCharacterParameter(params) || controlCharacterParameter(fragment);
  const addressLength = Math.max(location.search.length, location.hash.length);
  if (addressLength > LONGEST_ADDRESS) {
    refusal = `The address is too long (${addressLength} characters, at most ${LONGEST_ADDRESS}).`;
  } else if (controlled) {
    refusal = controlled;
  } else if (scripted) {
    if (scriptText !== null) args.push('--keys', scriptText);
    if (gameLink !== null) args.push('--game', gameLink);
    if (params.has('seed')) args.push('--seed', params.get('seed'));
    // Played at the game's pace when it can be watched; a hidden page or
    // fast=1 runs it as fast as it goes.
    if (params.get('fast') === '1' || document.hidden) args.push('--fast');
  } else if (params.has('seed')) {
    refusal = 'seed= is for scripted runs: give keys= too.';
  }
  // The speaker's sound as the player last chose it: the modelled speaker of
  // a PC case, or the bare square wave (raw). Changed live with the button.
  const SPEAKER_KEY = 'botling-nim/speaker';
  let rawSpeaker = false;
  try { rawSpeaker = localStorage.getItem(SPEAKER_KEY) === 'raw'; } catch (error) { /* not kept */ }
  if (rawSpeaker) args.push('--speaker', 'raw');

  // ---- Sound ----
  // The speaker's samples go to an AudioWorklet, or where the page gets none
  // (an insecure origin) to a ScriptProcessorNode on the page's thread. With
  // no audio at all, or a start the browser keeps blocked, the game plays on
  // silently with a note; a key that starts the sound reaches the game
  // whatever the sound does.
  const SCRIPT_BLOCK = 2048;  // samples per ScriptProcessorNode callback
  const BLOCKED_AFTER_MS = 2000;
  let audioContext = null;
  let speaker = null;  // { send(message, transfer) } once the player is ready
  let gain = null;
  let soundFailed = false;
  let soundNote = null;  // the note on screen about the sound, if any
  let muted = false;
  let sent = 0;
  let report = { received: 0, played: 0, underruns: 0, loud: 0, queued: 0, playing: false };
  let reportAt = 0;

  // A running audio graph costs the browser a good deal of CPU even for
  // silence, so the program pauses it once nothing is left to play, and its
  // next sound resumes it.
  let paused = false;
  let soundLive = false;

  function soundNoteShown(text) {
    soundNote = text;
    show(text, 'note');
  }

  function noSound(why) {
    soundFailed = true;
    speaker = null;
    soundNoteShown(`No sound (${why}): the game plays silently.`);
  }

  // The volume, 0-100, by the program's own law (SpeakerAudio::volume_factor:
  // the amplitude goes with its square). Applied at the audio graph's gain,
  // so a change is heard within one render quantum, not after what is
  // queued.
  const VOLUME_KEY = 'botling-nim/volume';
  let volume = 100;
  function outputGain() { return muted ? 0 : (volume / 100) * (volume / 100); }
  function applyGain() { if (gain) gain.gain.value = outputGain(); }

  // What the player heard, for tests: every sample the player handed the
  // audio graph while capturing.
  let captureResolve = null;
  function capturedSamples(message) {
    if (captureResolve && message && message.captured) {
      captureResolve(message.captured);
      captureResolve = null;
      return true;
    }
    return false;
  }

  function connectPlayer(node) {
    gain = audioContext.createGain();
    applyGain();
    node.connect(gain).connect(audioContext.destination);
  }

  function workletPlayer() {
    // The one-file page carries the worklet as a data: address (file://
    // pages may load those, not blob: ones).
    const workletAddress = window.botnimOneFile ? window.botnimOneFile.worklet : 'speaker-worklet.js';
    return audioContext.audioWorklet.addModule(workletAddress).then(() => {
      const node = new AudioWorkletNode(audioContext, 'botnim-speaker', { outputChannelCount: [1] });
      node.port.onmessage = (event) => {
        if (capturedSamples(event.data)) return;
        report = event.data;
        reportAt = performance.now();
      };
      connectPlayer(node);
      return { send: (message, transfer) => node.port.postMessage(message, transfer || []) };
    });
  }

  function scriptPlayer() {
    const queue = new window.BotnimSpeakerQueue();
    const node = audioContext.createScriptProcessor(SCRIPT_BLOCK, 0, 1);
    node.onaudioprocess = (event) => {
      queue.fill(event.outputBuffer.getChannelData(0));
      report = queue.report();
      reportAt = performance.now();
    };
    connectPlayer(node);
    return {
      send: (message) => {
        if (message === 'captured') capturedSamples({ captured: queue.captured() });
        else queue.take(message);
      },
    };
  }

  function resumeSound() {
    audioContext.resume().catch(() => {});
    setTimeout(() => {
      if (!soundFailed && !paused && audioContext.state !== 'running')
        soundNoteShown('No sound yet: the browser has not let the page start its audio.');
    }, BLOCKED_AFTER_MS);
  }

  function startSound() {
    if (soundFailed) return;
    if (audioContext) {
      // Suspended, or on iOS "interrupted" (a call, the page hidden): a
      // gesture may resume it.
      if (audioContext.state !== 'running' && audioContext.state !== 'closed' && !paused) resumeSound();
      return;
    }
    try {
      const AudioContextType = window.AudioContext || window.webkitAudioContext;
      if (!AudioContextType) {
        noSound('this browser cannot play generated sound');
        return;
      }
      audioContext = new AudioContextType({ sampleRate: SAMPLE_RATE });
      audioContext.addEventListener('statechange', () => {
        if (audioContext.state === 'running' && soundNote && message.textContent.startsWith(soundNote)) {
          if (standingNote) show(standingNote, 'note');
          else message.hidden = true;
          soundNote = null;
        }
      });
      const worklet = audioContext.audioWorklet && window.AudioWorkletNode;
      const ready = worklet ? workletPlayer() : Promise.resolve().then(scriptPlayer);
      ready.catch((error) => {
        console.warn('No AudioWorklet, sound on the page\'s thread:', error.message);
        return scriptPlayer();
      }).then((player) => { if (!soundFailed) speaker = player; })
        .catch((error) => noSound(error.message));
      resumeSound();
    } catch (error) {
      noSound(error.message);
    }
  }

  // The button is pressed while the sound is on, as its label says. The
  // page's own choice, kept apart from the game's sound option (CONFIG.BOT
  // does not hold that one).
  const SOUND_KEY = 'botling-nim/sound';
  function setMuted(value) {
    muted = value;
    applyGain();
    muteButton.textContent = muted ? 'Sound: off' : 'Sound: on';
    muteButton.setAttribute('aria-pressed', String(!muted));
  }
  function rememberSound() { keep(SOUND_KEY, muted ? 'off' : 'on'); }
  function setVolume(value) {
    volume = Math.min(100, Math.max(0, Math.round(Number(value)) || 0));
    volumeSlider.value = String(volume);
    applyGain();
  }
  function rememberedVolume() {
    try {
      const kept = localStorage.getItem(VOLUME_KEY);
      return kept !== null && /^\d{1,3}$/.test(kept) ? Number(kept) : 100;
    } catch (error) { return 100; }
  }
  function setRawSpeaker(raw) {
    rawSpeaker = raw;
    speakerButton.textContent = raw ? 'Speaker: raw' : 'Speaker: PC case';
    if (window.Module && Module._botnim_set_speaker) Module._botnim_set_speaker(raw ? 1 : 0);
  }
  function rememberedMute() {
    try { return localStorage.getItem(SOUND_KEY) === 'off'; } catch (error) { return false; }
  }

  // ---- Screenshots: the 320x200 screen as a PNG download ----
  // Numbered as the window numbers its own (botnim-0001.png, ...): the count
  // is kept with the settings, since a page cannot see its downloads.
  function nextScreenshotName() {
    let last = 0;
    try { last = Number.parseInt(localStorage.getItem(SHOTS_KEY) || '0', 10) || 0; } catch (error) { /* unkept */ }
    const number = last >= 9999 || last < 0 ? 1 : last + 1;
    keep(SHOTS_KEY, String(number));
    return `botnim-${String(number).padStart(4, '0')}.png`;
  }
  function screenshot() {
    canvas.toBlob((blob) => {
      if (!blob) return;
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = nextScreenshotName();
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    }, 'image/png');
  }

  // Full screen shows the whole game area: the screen and the keys with it,
  // which on a phone are the only keys there are. Where the browser has no
  // element full screen (an iPhone) or refuses it (a frame not allowed it),
  // the game area fills the window instead, over the rest of the page, until
  // Esc or the control again.
  let fillingWindow = false;
  function fillWindow(fill) {
    fillingWindow = fill;
    gameArea.classList.toggle('filling', fill);
    document.documentElement.classList.toggle('filling', fill);
    fitScreen();
  }
  function toggleFullScreen() {
    if (fillingWindow) {
      fillWindow(false);
    } else if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (!gameArea.requestFullscreen || document.fullscreenEnabled === false) {
      fillWindow(true);
    } else {
      try {
        gameArea.requestFullscreen().catch(() => fillWindow(true));
      } catch (error) {
        fillWindow(true);
      }
    }
  }

  // ---- Whole screen pixels where there is room ----
  // The layout gives the screen a 4:3 box. Where a picture of whole device
  // pixels fits in it, each game pixel A device pixels wide and B tall with
  // B/A within an eighth of a CGA pixel's 1.2 (3x4, 4x5, 5x6...), and it is
  // nearly as large (85 % of the box's width at least), the screen is shown
  // at that size, on whole device pixels, black around it; otherwise it
  // fills the box at 4:3, each column 2 or 3 device pixels wide.
  const stage = document.getElementById('stage');
  const PIXEL_HEIGHT = 1.2;
  function wholePixelScale(width, height) {
    let best = null;
    for (let a = 1; a * 320 <= width; ++a) {
      for (let b = 1; b * 200 <= height; ++b) {
        if (Math.abs(b / a - PIXEL_HEIGHT) / PIXEL_HEIGHT > 0.125) continue;
        if (!best || a * b > best.a * best.b) best = { a, b };
      }
    }
    return best && best.a * 320 >= 0.85 * Math.min(width, height * 4 / 3) ? best : null;
  }
  function fitScreen() {
    const box = stage.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const scale = wholePixelScale(Math.floor(box.width * ratio), Math.floor(box.height * ratio));
    canvas.style.width = scale ? `${(scale.a * 320) / ratio}px` : '';
    canvas.style.height = scale ? `${(scale.b * 200) / ratio}px` : '';
    canvas.style.transform = '';
    if (!scale) return;
    // Centred in the box, the screen may start between two device pixels.
    const at = canvas.getBoundingClientRect();
    const shift = (v) => (Math.round(v * ratio) - v * ratio) / ratio;
    canvas.style.transform = `translate(${shift(at.left)}px, ${shift(at.top)}px)`;
  }
  window.addEventListener('resize', fitScreen);
  document.addEventListener('fullscreenchange', fitScreen);
  // The box moves without the window changing too: a scroll bar coming or
  // going, a message shown beside the screen.
  if (window.ResizeObserver) {
    const watcher = new ResizeObserver(() => fitScreen());
    watcher.observe(stage);
    watcher.observe(document.documentElement);
  }
  fitScreen();

  // ---- Settings: CONFIG.BOT's bytes in localStorage, as hex ----
  function storedSettings() {
    try {
      const hex = localStorage.getItem(SETTINGS_KEY);
      if (!hex || !/^([0-9a-f]{2})+$/.test(hex)) return null;
      return Uint8Array.from(hex.match(/../g), (h) => parseInt(h, 16));
    } catch (error) {
      return null;  // storage refused (private mode): the shipped file serves
    }
  }

  // Writes to localStorage; when the browser refuses (storage full or
  // turned off, site data blocked) the player is told once that nothing is
  // kept, and the note stays.
  function noteNotKept(why) {
    if (standingNote) return;
    standingNote = `Settings are not kept: the browser refused to store them (${why}).`;
    show(standingNote, 'note');
  }
  function keep(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch (error) {
      noteNotKept(error.name);
    }
  }
  // Said at the start when the browser blocks the site's storage outright.
  function checkStorage() {
    try {
      localStorage.getItem(SETTINGS_KEY);
    } catch (error) {
      noteNotKept(error.name);
    }
  }

  // ---- Storage that lasts ----
  // A browser may clear a site's storage (the settings, the offline copy)
  // when space runs short, and Safari after seven days without a visit,
  // unless the site may keep it. The page asks once, after the first game
  // (a browser may put the question to the player, which at load would come
  // before anything was played), and keeps the answer so as never to ask
  // again.
  const PERSIST_KEY = 'botling-nim/persist';
  const BOARD_EMPTY = 'The board is empty.';
  const BOARD_TOLD = 'Row 1: ';
  let gameUnderway = false;
  let persistAsked = false;
  function askToKeepStorage() {
    if (persistAsked || scripted) return;
    persistAsked = true;
    const storage = navigator.storage;
    if (!storage || typeof storage.persist !== 'function') return;
    try {
      if (localStorage.getItem(PERSIST_KEY)) return;
    } catch (error) {
      return;  // site data blocked: there is nothing to keep
    }
    storage.persist().then((granted) => keep(PERSIST_KEY, granted ? 'granted' : 'refused'), () => {});
  }

  function storeSettings(bytes) {
    keep(SETTINGS_KEY, Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(''));
  }

  // The settings this page's run started from, or last stored. Another tab
  // may have stored its own since: only the values this page changed (each
  // a 16-bit word of CONFIG.BOT) are written over what is stored, so two
  // tabs keep each other's changes instead of the last one undoing the
  // other's.
  let settingsBase = null;
  function storeChangedSettings(bytes) {
    const stored = storedSettings();
    let merged = Uint8Array.from(bytes);
    if (settingsBase && stored && stored.length === bytes.length && settingsBase.length === bytes.length) {
      for (let i = 0; i + 1 < bytes.length; i += 2) {
        const changed = bytes[i] !== settingsBase[i] || bytes[i + 1] !== settingsBase[i + 1];
        if (!changed) merged.set(stored.subarray(i, i + 2), i);
      }
    }
    storeSettings(merged);
    settingsBase = Uint8Array.from(bytes);
  }

  // What a quit would save, taken from the running program.
  function saveLiveSettings() {
    if (scripted || body.dataset.state !== 'running' || !Module._botnim_live_settings) return;
    const size = Module._botnim_settings_size();
    const at = Module._malloc(size);
    if (Module._botnim_live_settings(at)) storeChangedSettings(HEAPU8.slice(at, at + size));
    Module._free(at);
  }

  // ---- Keys ----
  const positions = botnimKeyTable.places;
  const MODIFIER_POSITIONS = botnimKeyTable.modifierPlaces;
  const ACTION = botnimKeyTable.actions;
  // Keys whose browser meaning the game's use overrides (help, scrolling);
  // others (F5, F11, Ctrl combinations) keep the browser's. Tab goes to the
  // game, which has no use for it, and moves the focus as well: it is the
  // keyboard's way to the page's own buttons.
  const GAME_OWNED = /^(F1|Space|Enter|Escape|Backspace|Arrow|Home|End|Page|Digit|Key|Numpad|Minus|Equal|Slash|Quote)/;

  const held = new Set();
  // The modifiers as the program takes them: 1 Shift, 2 Ctrl, 4 left Alt,
  // 8 any Alt, 16 Num Lock. Only the left Alt makes game combinations (the
  // right one is AltGr on many layouts, which browsers report apart).
  function modifierBits(event) {
    let bits = 0;
    if (event.shiftKey) bits |= 1;
    if (event.ctrlKey) bits |= 2;
    if (event.altKey) bits |= 8;
    if (event.altKey && !(held.has('AltRight') && !held.has('AltLeft'))) bits |= 4;
    if (event.getModifierState && event.getModifierState('NumLock')) bits |= 16;
    return bits;
  }

  // The letter the key is on the player's layout (0: none), as printed on it.
  function layoutLetter(key) {
    if ([...key].length !== 1) return 0;
    const c = key.toLowerCase().codePointAt(0);
    return c >= 97 && c <= 122 ? c : 0;
  }

  function wakeProgram() { if (wake) wake(); }

  // B reads the board aloud: the page's own key, never passed to the game.
  const BOARD_KEY = 'KeyB';
  function readBoardKey(event) {
    if (event.code !== BOARD_KEY || event.ctrlKey || event.altKey) return false;
    event.preventDefault();
    if (!event.repeat && Module._botnim_read_board) Module._botnim_read_board();
    return true;
  }

  // Sends a key going down to the program; returns the action it took. The
  // export is called directly: it only queues the key, and its answer is
  // needed now, while the event can still be kept from the browser. (ccall
  // would answer with a Promise whenever the program is napping.)
  function keyDown(position, key, modifiers) {
    if (!Module._botnim_key_down || body.dataset.state !== 'running') return ACTION.ignore;
    const text = [...key].length === 1 ? key : '';
    const stack = Module.stackSave();
    let action;
    try {
      const size = lengthBytesUTF8(text) + 1;
      const at = Module.stackAlloc(size);
      stringToUTF8(text, at, size);
      const layout = botnimKeyboardLayout.current();
      action = Module._botnim_key_down(position, layoutLetter(key), modifiers, at,
        layout.atMinus, layout.atEquals, layout.elsewhere);
    } finally {
      Module.stackRestore(stack);
    }
    wakeProgram();
    return action;
  }

  // Whatever the sound does, the key has reached the game first.
  function startSoundQuietly() {
    try {
      startSound();
    } catch (error) {
      console.warn('sound:', error);
    }
  }

  function keyUp(position) {
    if (Module._botnim_key_up) Module._botnim_key_up(position);
  }

  // Game pads: the program reads them as the window does (gamepads.js).
  botnimGamepads.connect({
    state(index, [buttons, leftTrigger, rightTrigger, x, y]) {
      if (!Module._botnim_pad || body.dataset.state !== 'running') return;
      Module._botnim_pad(index, buttons, leftTrigger, rightTrigger, x, y);
      wakeProgram();
      startSoundQuietly();
    },
    gone(index) { if (Module._botnim_pad_gone) Module._botnim_pad_gone(index); },
    ended: () => body.dataset.state === 'ended' && !againButton.hidden,
    playAgain: () => againButton.click(),
  });

  let printScreenDown = false;
  window.addEventListener('keydown', (event) => {
    held.add(event.code);
    // A key with Ctrl or Meta held is the browser's (zoom, tabs, copy).
    if (event.ctrlKey || event.metaKey) return;
    const target = event.target;
    // A focused button takes its own Enter and Space, the volume slider its
    // arrows, Home, End and Page keys.
    if (target instanceof HTMLButtonElement && (event.key === 'Enter' || event.key === ' ')) return;
    if (target === volumeSlider && /^(Arrow|Home|End|Page)/.test(event.code)) return;
    if (event.code === 'PrintScreen' || event.code === 'F12') {
      printScreenDown = event.code === 'PrintScreen';
      event.preventDefault();
      if (!event.repeat) screenshot();
      return;
    }
    if (readBoardKey(event)) return;
    // Esc leaves the filled window, as it leaves full screen, and the game
    // does not see it (it would end the game).
    if (fillingWindow && event.code === 'Escape') {
      event.preventDefault();
      fillWindow(false);
      return;
    }
    const position = positions[event.code];
    if (position === undefined) return;
    if (event.repeat) {
      // The program repeats held keys itself, as a PC did.
      if (GAME_OWNED.test(event.code) && !event.ctrlKey) event.preventDefault();
      return;
    }
    if (MODIFIER_POSITIONS.includes(position)) return;
    const action = keyDown(position, event.key, modifierBits(event));
    startSoundQuietly();
    if (action === ACTION.toggleFullScreen) {
      event.preventDefault();
      toggleFullScreen();
    } else if (action === ACTION.codes && GAME_OWNED.test(event.code) && !event.ctrlKey) {
      event.preventDefault();
    }
  });

  window.addEventListener('keyup', (event) => {
    held.delete(event.code);
    // Some systems deliver only the release of Print Screen.
    if (event.code === 'PrintScreen') {
      if (!printScreenDown) screenshot();
      printScreenDown = false;
      return;
    }
    const position = positions[event.code];
    if (position !== undefined) keyUp(position);
  });

  window.addEventListener('blur', () => {
    held.clear();
    if (Module._botnim_focus_lost) Module._botnim_focus_lost();
  });

  // On-screen keys give exactly what the keyboard's keys give.
  const onScreen = { '1': ['Digit1', '1'], '2': ['Digit2', '2'], '3': ['Digit3', '3'],
    '4': ['Digit4', '4'], '5': ['Digit5', '5'], '6': ['Digit6', '6'], '7': ['Digit7', '7'],
    '-': ['Minus', '-'], '+': ['NumpadAdd', '+'], Enter: ['Enter', 'Enter'],
    ' ': ['Space', ' '], Escape: ['Escape', 'Escape'], F1: ['F1', 'F1'] };
  for (const button of document.querySelectorAll('#keys button')) {
    const [code, key] = onScreen[button.dataset.key];
    const position = positions[code];
    let down = false;
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();  // no focus, no text selection
      down = true;
      keyDown(position, key, 0);
      startSoundQuietly();
    });
    const release = () => { if (down) { down = false; keyUp(position); } };
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('pointerleave', release);
    // A screen reader's activation (the keys take no Tab focus: the
    // keyboard's own keys do their work).
    button.addEventListener('click', (event) => {
      if (event.detail !== 0) return;  // a pointer's click: sent on pointerdown
      keyDown(position, key, 0);
      keyUp(position);
      startSoundQuietly();
    });
  }
  for (const button of document.querySelectorAll('#tools button'))
    button.addEventListener('mousedown', (event) => event.preventDefault());
  muteButton.addEventListener('click', () => { startSoundQuietly(); setMuted(!muted); rememberSound(); });
  setMuted(rememberedMute());
  setVolume(rememberedVolume());
  volumeSlider.addEventListener('input', () => {
    setVolume(volumeSlider.value);
    keep(VOLUME_KEY, String(volume));
  });
  speakerButton.addEventListener('click', () => {
    setRawSpeaker(!rawSpeaker);
    keep(SPEAKER_KEY, rawSpeaker ? 'raw' : 'model');
  });
  setRawSpeaker(rawSpeaker);
  document.getElementById('shot').addEventListener('click', screenshot);
  document.getElementById('full').addEventListener('click', toggleFullScreen);

  // A click or touch anywhere starts the sound too (the first click into a
  // page embedded in another is the one that gives it the keys); iOS lets
  // only a touch's end start audio.
  for (const type of ['pointerdown', 'touchend', 'click'])
    document.addEventListener(type, startSoundQuietly, { passive: true });

  window.addEventListener('pagehide', saveLiveSettings);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') saveLiveSettings();
    // A browser may suspend a hidden page's audio (iOS always does): shown
    // again, it resumes, or the note says it is still blocked.
    else if (audioContext && !soundFailed && !paused && audioContext.state !== 'running') resumeSound();
  });

  // ---- Read aloud ----
  // The program hands over each line once it is final (it has stood still
  // a moment in the program's own time), in order.
  function tell(text) {
    const p = document.createElement('p');
    p.textContent = text;
    said.appendChild(p);
    while (said.childElementCount > LINES_KEPT) said.firstElementChild.remove();
  }

  // ---- What the program calls ----
  let wake = null;
  window.botnimPage = {
    // The rectangle x, y, w, h of the screen changed (`at`: the whole
    // screen's RGBA); only it is put on the canvas.
    draw(at, x, y, w, h) {
      const rowBytes = 320 * 4;
      picture.data.set(HEAPU8.subarray(at + y * rowBytes, at + (y + h) * rowBytes), y * rowBytes);
      context.putImageData(picture, 0, 0, x, y, w, h);
      moveToLowLatency();
    },
    // A pause while virtual time runs ahead; a key ends it early.
    nap(ms) {
      return new Promise((resolve) => {
        const done = () => { clearTimeout(timer); wake = null; resolve(); };
        const timer = setTimeout(done, ms);
        wake = done;
      });
    },
    // Something to read out (a line of the screen, a move, the speed).
    say(text) {
      tell(text);
      // The board told after a move, emptied by it: a game has ended.
      if (text.startsWith(BOARD_TOLD)) gameUnderway = true;
      else if (text === BOARD_EMPTY && gameUnderway) askToKeepStorage();
    },
    terminal(text) { show(text); },
    // Sound is made once the audio has run (after the first gesture), also
    // while it is paused after a silence or resuming.
    audioRunning() {
      if (speaker !== null && audioContext.state === 'running') soundLive = true;
      return soundLive;
    },
    // Samples sent and not yet played, from the worklet's last report.
    audioQueued() {
      if (paused) return 0;  // dropped as they come
      let queued = sent - report.played;
      if (report.playing) queued -= (performance.now() - reportAt) * SAMPLE_RATE / 1000;
      return Math.max(0, queued);
    },
    audio(at, count) {
      if (paused) botnimPage.audioActive(true);
      const samples = HEAP16.subarray(at >> 1, (at >> 1) + count);
      const floats = new Float32Array(count);
      for (let i = 0; i < count; ++i) floats[i] = samples[i] / 32768;
      speaker.send(floats, [floats.buffer]);
      sent += count;
    },
    // The program makes no samples in silence: running dry is then no gap.
    audioIdle(idle) { if (speaker) speaker.send(idle ? 'idle' : 'busy'); },
    audioActive(active) {
      if (!speaker) return;
      if (active && paused) {
        paused = false;
        audioContext.resume();
      } else if (!active && !paused) {
        paused = true;
        speaker.send('pause');
        // The worklet drops what it holds; until it reports again, count
        // everything sent as played.
        report = { ...report, played: sent, queued: 0, playing: false };
        reportAt = performance.now();
        audioContext.suspend();
      }
    },
    refuse(text) { fail(text); },
    failed(text) { fail('Botling Nim stopped: ' + text); },
    ended(status, wasScripted) {
      if (speaker) speaker.send('stop');
      if (!wasScripted) {
        try { storeChangedSettings(FS.readFile('/game/CONFIG.BOT')); } catch (error) { /* none written */ }
      }
      setState('ended');
      offerPlayAgain(wasScripted ? 'The scripted run has finished.' : 'Botling Nim has ended.');
    },
    // Ends the program's nap at once (the replay player's controls).
    wake: wakeProgram,
    // For tests and tools.
    screenshot,
    soundReport() { return { ...report, sent, paused, gain: outputGain() }; },
    // Starts keeping every sample played from now on (true; false while
    // there is no sound player yet), or hands back those kept so far (a
    // Promise of a Float32Array) and stops.
    captureSound(start) {
      if (start) {
        if (speaker) speaker.send('capture');
        return speaker !== null;
      }
      if (!speaker) return Promise.reject(new Error('no sound player'));
      return new Promise((resolve) => {
        captureResolve = resolve;
        speaker.send('captured');
      });
    },
  };

  // ---- After the program ends: Play again ----
  // The game's keys are off while nothing runs; the button starts the
  // program anew in the same page, with the player's settings (a scripted
  // run's are not kept, and a new run is the player's own).
  let shippedSettings = null;
  const againButton = document.createElement('button');
  againButton.type = 'button';
  againButton.id = 'again';
  againButton.textContent = 'Play again';
  againButton.hidden = true;
  message.after(againButton);
  againButton.addEventListener('click', playAgain);

  function setGameKeys(enabled) {
    for (const button of document.querySelectorAll('#keys button')) button.disabled = !enabled;
  }

  function offerPlayAgain(text) {
    setGameKeys(false);
    show(text, 'note');
    againButton.hidden = false;
    againButton.focus();
  }

  function playAgain() {
    if (body.dataset.state !== 'ended' || !Module._main) return;
    againButton.hidden = true;
    message.hidden = true;
    scripted = false;
    const settings = storedSettings() || shippedSettings;
    if (settings) FS.writeFile('/game/CONFIG.BOT', settings);
    settingsBase = settings;
    setGameKeys(true);
    setState('running');
    canvas.focus();
    Module._main(0, 0);
  }

  // ---- Errors: whatever escapes ends the page's run with a message ----
  window.addEventListener('error', (event) => {
    if (body.dataset.state !== 'error') fail('Botling Nim stopped: ' + (event.message || 'an error'));
  });
  window.addEventListener('unhandledrejection', (event) => {
    const reason = event.reason && event.reason.message ? event.reason.message : String(event.reason);
    if (body.dataset.state !== 'error') fail('Botling Nim stopped: ' + reason);
  });

  // ---- Offline: a service worker keeps the site (https or localhost only) ----
  if ('serviceWorker' in navigator && !window.botnimOneFile) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('service-worker.js')
        .catch((error) => console.warn('The site is not kept for offline play:', error.message));
    });
  }

  // ---- Start ----
  if (refusal) {
    fail(refusal);
    return;
  }
  const oneFile = window.botnimOneFile || null;
  if (location.protocol === 'file:' && !oneFile) {
    fail('Opened as a file, this page cannot load the game: open botling-nim.html instead, or serve this folder from a web server.');
    return;
  }
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    fail('Botling Nim needs WebAssembly, which this browser does not offer.');
    return;
  }
  window.Module = {
    arguments: args,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preRun: [() => { FS.mkdir('/run'); }],
    onRuntimeInitialized() {
      // The player's settings replace the shipped ones (the game files are
      // in place by now).
      try { shippedSettings = FS.readFile('/game/CONFIG.BOT'); } catch (error) { /* none shipped */ }
      if (Module._botnim_pad_legend) botnimGamepads.showLegend(Module.UTF8ToString(Module._botnim_pad_legend()));
      const settings = scripted ? null : storedSettings();
      if (settings) FS.writeFile('/game/CONFIG.BOT', settings);
      settingsBase = settings || shippedSettings;
      if (!scripted) checkStorage();
      setState('running');
    },
    onAbort(what) { fail('Botling Nim stopped: ' + what); },
  };
  if (oneFile) {
    // The whole game in one file (botling-nim.html): the program's code,
    // data and sound worklet are in the page; the program's script follows
    // this one.
    Module.wasmBinary = oneFile.bytes('wasm');
    Module.getPreloadedPackage = () => oneFile.bytes('data').buffer;
    return;
  }
  const program = document.createElement('script');
  program.src = 'botnim.js';
  program.onerror = () => fail('The program could not be loaded (botnim.js).');
  document.body.appendChild(program);
})();
