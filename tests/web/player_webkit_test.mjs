// The player's cases (lib/player_suite.mjs) in WebKitGTK (its MiniBrowser, through WebKitWebDriver).
//   node --test player_webkit_test.mjs   (settings: see lib/harness.mjs, lib/engines.mjs)
import { playerSuite } from './lib/player_suite.mjs';

playerSuite('webkit');
