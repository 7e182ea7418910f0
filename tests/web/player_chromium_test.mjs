// The player's cases (lib/player_suite.mjs) in Chromium (Debian's chromium, over CDP).
//   node --test player_chromium_test.mjs   (settings: see lib/harness.mjs, lib/engines.mjs)
import { playerSuite } from './lib/player_suite.mjs';

playerSuite('chromium');
