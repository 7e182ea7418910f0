// "Share this game": the page's address of the game being played (or just
// played), made by the program (botnim_share_link, hosts/common/game_link.h)
// from the keys it was given with their times, its seed and the settings it
// read. On a phone it goes to the system's share sheet (Web Share API),
// elsewhere to the clipboard; either way it stands in a field below the
// button, to be copied by hand where neither is offered (a page served over
// plain http has no clipboard).
'use strict';

(function () {
  const tools = document.getElementById('tools');
  const shareButton = document.createElement('button');
  shareButton.type = 'button';
  shareButton.id = 'share';
  shareButton.textContent = 'Share this game';
  tools.append(shareButton);

  const panel = document.createElement('p');
  panel.id = 'shared';
  panel.hidden = true;
  const label = document.createElement('label');
  label.htmlFor = 'shared-link';
  const field = document.createElement('input');
  field.id = 'shared-link';
  field.type = 'url';
  field.readOnly = true;
  panel.append(label, field);
  tools.after(panel);

  function tell(text, address) {
    label.textContent = text;
    field.hidden = !address;
    field.value = address || '';
    panel.hidden = false;
  }

  // The program's link of the game, or its reason why there is none.
  function linkOfGame() {
    const m = window.Module;
    if (!m || !m._botnim_share_link) return { error: 'The game has not started yet.' };
    const base = location.href.split('#')[0];
    const size = lengthBytesUTF8(base) + 1;
    const at = m._malloc(size);
    stringToUTF8(base, at, size);
    const made = m.UTF8ToString(m._botnim_share_link(at));
    m._free(at);
    return made.startsWith('#') ? { error: made.slice(1) } : { address: made };
  }

  async function share() {
    const { address, error } = linkOfGame();
    if (error) {
      tell(`No link: ${error}`);
      return;
    }
    const coarse = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    if (navigator.share && coarse) {
      try {
        await navigator.share({ title: 'Botling Nim', text: 'A game of Botling Nim', url: address });
        tell('Shared. The link to this game:', address);
        return;
      } catch (refused) {
        if (refused.name === 'AbortError') {
          tell('The link to this game:', address);
          return;
        }
      }
    }
    try {
      await navigator.clipboard.writeText(address);
      tell('Copied to the clipboard. The link to this game:', address);
    } catch (refused) {
      tell('Copy this link to pass the game on:', address);
      field.focus();
      field.select();
    }
  }
  shareButton.addEventListener('click', share);
  window.botnimShare = { share, linkOfGame };
})();
