// Game pads in the page, through the Gamepad API's standard mapping: each
// connected pad's buttons, triggers and left stick are read once a frame and
// handed to the program, which turns them into the game's keys as the
// window does (hosts/common/pad_mapping.h). When the program has ended, A or
// Start is the Play again button.
'use strict';

window.botnimGamepads = (function () {
  const SOUTH = 0, LEFT_TRIGGER = 6, RIGHT_TRIGGER = 7, START = 9;
  // What each pad sent last, by its index, so only changes are sent.
  const sent = new Map();
  let polling = false;
  let hooks = null;

  function snapshot(pad) {
    let bits = 0;
    pad.buttons.forEach((button, i) => {
      if (i < 17 && (button.pressed || button.value > 0.5)) bits |= 1 << i;
    });
    const value = (i) => (pad.buttons[i] ? pad.buttons[i].value : 0);
    return [bits, value(LEFT_TRIGGER), value(RIGHT_TRIGGER), pad.axes[0] || 0, pad.axes[1] || 0];
  }

  function poll() {
    polling = false;
    if (!hooks) return;
    const pads = navigator.getGamepads ? navigator.getGamepads() : [];
    const seen = new Set();
    for (const pad of pads) {
      if (!pad || !pad.connected || pad.mapping !== 'standard') continue;
      seen.add(pad.index);
      const now = snapshot(pad);
      const before = sent.get(pad.index);
      if (before && before.every((v, i) => v === now[i])) continue;
      sent.set(pad.index, now);
      const pressed = (i) => (now[0] & (1 << i)) !== 0 && !(before && (before[0] & (1 << i)));
      if (hooks.ended() && (pressed(SOUTH) || pressed(START))) hooks.playAgain();
      else hooks.state(pad.index, now);
    }
    for (const index of [...sent.keys()]) {
      if (seen.has(index)) continue;
      sent.delete(index);
      hooks.gone(index);
    }
    if (seen.size > 0) schedule();
  }

  function schedule() {
    if (polling) return;
    polling = true;
    requestAnimationFrame(poll);
  }

  window.addEventListener('gamepadconnected', schedule);
  window.addEventListener('gamepaddisconnected', schedule);

  // The page starts reading once it can hand the pads on: `state(index,
  // [buttons, leftTrigger, rightTrigger, x, y])`, `gone(index)`, `ended()`,
  // `playAgain()`.
  function connect(pageHooks) {
    hooks = pageHooks;
    schedule();
  }

  // The mapping in the legend, as the program has it.
  function showLegend(text) {
    const legend = document.getElementById('pad-legend');
    if (legend && text) legend.textContent = `Pad: ${text}.`;
  }

  return Object.freeze({ connect, showLegend });
})();
