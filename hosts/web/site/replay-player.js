// The replay player: a game link (?game=…) played with controls. The
// program plays the game and does every seek itself (hosts/web/main.cpp,
// replay_player.h); this module shows the controls, tells the program what
// the player asks (the botnim_replay_* exports), and shows where the
// replay stands. Every control is a button, a slider or a list, reachable
// with Tab and named for screen readers; the slider steps through the
// keys of the game with the arrow keys.
//
// For tests and tools, window.botnimReplay has seek(ms), the timeline
// (keys' moments and the end, in virtual milliseconds) and `stood`: where
// the replay last came to stand, and how long the seek there took.
'use strict';

(function () {
  const SPEEDS = [['0.25', '¼×'], ['0.5', '½×'], ['1', '1×'], ['2', '2×'], ['4', '4×'], ['8', '8×']];
  const FOLLOW_MS = 100;

  const replay = {
    keys: [],       // virtual ms at which each key of the game arrived
    end: 0,         // virtual ms at which the game's replay ends
    playing: true,
    ended: false,
    takenOver: false,
    stood: { serial: 0, ms: 0, paused: false, seekMs: 0 },
  };
  window.botnimReplay = replay;

  // Another game link opened in this page (the fragment changed): the page
  // starts again with it.
  const gameIn = (hash) => new URLSearchParams(hash.slice(1)).get('game');
  let linkShown = gameIn(location.hash);
  window.addEventListener('hashchange', () => {
    if (gameIn(location.hash) !== linkShown) location.reload();
  });

  let controls = null;
  let playButton, backButton, nextButton, timeline, speed, takeButton, where;
  let seekStarted = 0;

  const program = () => window.Module;
  const wake = () => { if (window.botnimPage && window.botnimPage.wake) window.botnimPage.wake(); };
  const now = () => {
    const m = program();
    return m && m._botnim_replay_now ? m._botnim_replay_now() : -1;
  };

  function clock(ms) {
    const tenths = Math.max(0, Math.floor(ms / 100));
    const minutes = Math.floor(tenths / 600);
    const seconds = ((tenths % 600) / 10).toFixed(1).padStart(4, '0');
    return `${minutes}:${seconds}`;
  }

  // The timeline's steps: 0 the start, 1..n the keys, n+1 the end.
  const stepMs = (step) => (step <= 0 ? 0 : step > replay.keys.length ? replay.end : replay.keys[step - 1]);
  function stepAt(ms) {
    let step = 0;
    while (step < replay.keys.length && replay.keys[step] <= ms) ++step;
    return ms >= replay.end ? replay.keys.length + 1 : step;
  }
  function describe(step, ms) {
    const keys = replay.keys.length;
    const place = step === 0 ? 'start' : step > keys ? 'end' : `key ${step} of ${keys}`;
    return `${clock(ms)} of ${clock(replay.end)}, ${place}`;
  }

  // The slider follows the replay as it plays; the line under the controls,
  // which screen readers read out, tells only where it came to stand.
  function follow(ms) {
    const step = stepAt(ms);
    timeline.value = String(step);
    timeline.setAttribute('aria-valuetext', describe(step, ms));
  }
  function show(ms) {
    follow(ms);
    where.textContent = describe(stepAt(ms), ms) + (replay.playing && !replay.ended ? '' : ' (paused)');
  }

  function setPlaying(playing) {
    replay.playing = playing;
    playButton.textContent = playing ? 'Pause' : 'Play';
    program()._botnim_replay_play(playing ? 1 : 0);
    wake();
  }

  // Goes to virtual time `ms`; the program answers with stands() once there.
  function seek(ms) {
    if (replay.takenOver) return;
    seekStarted = performance.now();
    if (replay.ended) {
      replay.ended = false;
      document.body.dataset.state = 'running';
      document.getElementById('message').hidden = true;
    }
    program()._botnim_replay_seek(ms);
    wake();
  }
  replay.seek = seek;
  replay.setSpeed = (rate) => { speed.value = String(rate); program()._botnim_replay_speed(rate); wake(); };
  replay.setPlaying = (playing) => setPlaying(playing);

  function button(id, text, action) {
    const b = document.createElement('button');
    b.type = 'button';
    b.id = id;
    b.textContent = text;
    b.addEventListener('click', action);
    return b;
  }

  function build() {
    controls = document.createElement('div');
    controls.id = 'replay';
    controls.setAttribute('role', 'group');
    controls.setAttribute('aria-label', 'Replay of a shared game');
    playButton = button('replay-play', 'Pause', () => {
      if (replay.ended) {
        setPlaying(true);
        seek(0);
      } else {
        setPlaying(!replay.playing);
      }
    });
    backButton = button('replay-back', 'Previous key', () => {
      const at = now();
      let step = stepAt(at);
      if (stepMs(step) >= at) --step;
      setPlaying(false);
      seek(stepMs(Math.max(0, step)));
    });
    nextButton = button('replay-next', 'Next key', () => {
      setPlaying(false);
      seek(stepMs(Math.min(replay.keys.length + 1, stepAt(now()) + 1)));
    });
    const timelineLabel = document.createElement('label');
    timelineLabel.textContent = 'Keys ';
    timeline = document.createElement('input');
    timeline.type = 'range';
    timeline.id = 'replay-timeline';
    timeline.min = '0';
    timeline.max = String(replay.keys.length + 1);
    timeline.step = '1';
    timeline.addEventListener('input', () => seek(stepMs(Number(timeline.value))));
    timelineLabel.append(timeline);
    const speedLabel = document.createElement('label');
    speedLabel.textContent = 'Speed ';
    speed = document.createElement('select');
    speed.id = 'replay-speed';
    for (const [value, text] of SPEEDS) speed.add(new Option(text, value, value === '1', value === '1'));
    speed.addEventListener('change', () => { program()._botnim_replay_speed(Number(speed.value)); wake(); });
    speedLabel.append(speed);
    takeButton = button('replay-take', 'Play from here', () => {
      program()._botnim_replay_take_over();
      if (!replay.playing) setPlaying(true);
      wake();
    });
    where = document.createElement('p');
    where.id = 'replay-where';
    where.setAttribute('aria-live', 'polite');
    controls.append(playButton, backButton, nextButton, timelineLabel, speedLabel, takeButton, where);
    for (const b of controls.querySelectorAll('button'))
      b.addEventListener('mousedown', (event) => event.preventDefault());
    document.getElementById('message').before(controls);
    show(0);
    setInterval(() => {
      if (!replay.takenOver && replay.playing && !replay.ended && now() >= 0) follow(now());
    }, FOLLOW_MS);
  }

  // ---- What the program calls ----
  // The unseen first run has learnt the keys' moments and the end.
  replay.timeline = (keys, end) => {
    replay.keys = keys;
    replay.end = end;
    if (!controls) build();
  };
  // The replay stands at `ms` (a seek arrived there, or it was paused or
  // resumed there).
  replay.stands = (ms, paused) => {
    const s = replay.stood;
    replay.stood = { serial: s.serial + 1, ms, paused,
      seekMs: seekStarted ? performance.now() - seekStarted : s.seekMs };
    seekStarted = 0;
    if (controls) show(ms);
  };
  // The game's replay reached its end; the controls stay, for seeks back.
  replay.reachedEnd = () => {
    replay.ended = true;
    document.body.dataset.state = 'ended';
    const message = document.getElementById('message');
    message.textContent = 'The replay has reached the end of the game.';
    message.className = 'note';
    message.hidden = false;
    playButton.textContent = 'Play';
    show(replay.end);
  };
  // The player took over: the controls go, the keys are the player's.
  replay.tookOver = (at) => {
    replay.takenOver = true;
    controls.replaceChildren(where);
    where.textContent = `You took over at ${clock(at)}: the game is yours to play on.`;
    const canvas = document.getElementById('screen');
    if (document.activeElement && document.activeElement !== document.body) document.activeElement.blur();
    if (canvas) canvas.focus();
  };
})();
