#pragma once
// The PC-speaker effects of a shot.
#include <cstdint>

namespace botnim {

// A steady tone of `frequency` Hz through timer channel 2, or silence for 0.
void speaker_tone(std::uint16_t frequency);
// Effect 1: four rising tones; other effects return at once.
void play_sweep(std::int16_t effect);
// Effect 2: the click burst made by flipping the speaker's data bit.
void play_burst(std::int16_t effect);

}  // namespace botnim
