#pragma once
// The PC-speaker effects of a shot.
#include <cstdint>

namespace botnim {

// Each effect sounds only while `sound_on` (the menu's sound option) holds;
// with sound off the speaker's ports are left alone.

// A steady tone of `frequency` Hz through timer channel 2, or silence for 0.
void speaker_tone(std::uint16_t frequency, bool sound_on);
// Effect 1: four rising tones; other effects return at once. The tones take
// their time whether or not they sound, so a shot keeps its pace.
void play_sweep(std::int16_t effect, bool sound_on);
// Effect 2: the click burst made by flipping the speaker's data bit.
void play_burst(std::int16_t effect, bool sound_on);

}  // namespace botnim
