// The player's cases (lib/player_suite.mjs) in Firefox (Debian's firefox-esr, over WebDriver BiDi).
//   node --test player_firefox_test.mjs   (settings: see lib/harness.mjs, lib/engines.mjs)
import { playerSuite } from './lib/player_suite.mjs';

playerSuite('firefox');
