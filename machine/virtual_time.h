#pragma once
// Virtual time. The program never reads a clock to pace itself: every pause
// is a count of empty steps, and the machine turns counts and drawing work
// into virtual nanoseconds. The headless machine only adds them up; the window
// sleeps so that wall time keeps in step with them.
//
// The lengths are chosen so that the game feels as it did on a PC of its day:
//  - one empty step of the delay loop (also the sweep's wait) is 1 us, so an
//    animation tick (7 x delay_count steps) lasts 35 ms at 5000 and 224 ms at
//    32000, and a sweep tone (2000 steps) 2 ms;
//  - one pass of the click burst's own loop is 2 us, so a burst of 7993
//    passes buzzes for 16 ms while the shot is on screen;
//  - drawing is priced like a 4.77 MHz PC writing to CGA memory through a
//    graphics library, so that even at the fastest setting (delay_count 1)
//    a tick that redraws a head takes about a millisecond and every
//    animation stays bounded and watchable;
//  - a key_waiting poll costs 20 us, so a plain polling loop lets time pass
//    and a scripted key can arrive.
#include <cstdint>

namespace botnim::virtual_time {

using Nanoseconds = std::int64_t;

constexpr Nanoseconds empty_step = 1'000;
constexpr Nanoseconds burst_pass = 2'000;
constexpr Nanoseconds image_put_base = 300'000;      // setting up one put_image
constexpr Nanoseconds image_put_per_byte = 4'000;    // per pixel byte of the buffer
constexpr Nanoseconds text_per_character = 120'000;  // one 8x8 cell
constexpr Nanoseconds line_base = 60'000;
constexpr Nanoseconds line_per_pixel = 2'000;
constexpr Nanoseconds clear_screen = 10'000'000;
constexpr Nanoseconds key_poll = 20'000;
constexpr Nanoseconds port_access = 1'000;
constexpr Nanoseconds mode_switch = 50'000'000;

constexpr std::int64_t to_microseconds(Nanoseconds t) { return t / 1'000; }
constexpr Nanoseconds from_milliseconds(std::int64_t ms) { return ms * 1'000'000; }

}  // namespace botnim::virtual_time
