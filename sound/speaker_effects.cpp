#include "sound/speaker_effects.h"

#include "machine/services.h"
#include "machine/speaker_ports.h"

namespace botnim {

namespace {

constexpr std::uint16_t timer_count_port = 0x42;  // timer channel 2's count
constexpr std::uint16_t timer_command_port = 0x43;
constexpr std::uint16_t speaker_control_port = 0x61;
// Channel 2, count written low byte then high byte, mode 3 (square wave), binary.
constexpr std::uint8_t square_wave_command = 0xB6;
constexpr std::uint8_t timer_gate_bit = 0x01;
constexpr std::uint8_t speaker_data_bit = 0x02;
constexpr std::uint8_t speaker_bits = timer_gate_bit | speaker_data_bit;

// Each tone of the sweep lasts this many empty steps of the delay loop.
constexpr std::int64_t sweep_tone_steps = 2000;
// The burst's wait generator starts here every time, so every burst clicks alike.
constexpr std::uint16_t burst_noise_start = 320;
constexpr int burst_flips = 16;

std::uint8_t low_byte(std::uint32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

void speaker_tone(std::uint16_t frequency, bool sound_on) {
  if (!sound_on) return;
  if (frequency == 0) {
    const auto control = port_in(speaker_control_port);
    port_out(speaker_control_port, static_cast<std::uint8_t>(control & ~speaker_bits));
    return;
  }
  // Below 19 Hz the quotient no longer fits the timer's 16-bit count; those
  // frequencies get the lowest pitch the timer can make instead of a wrapped one.
  std::uint32_t count = pit_clock_hz / frequency;
  if (count > 0xFFFF) count = 0xFFFF;
  port_out(timer_command_port, square_wave_command);
  port_out(timer_count_port, low_byte(count));
  port_out(timer_count_port, low_byte(count >> 8));
  const auto control = port_in(speaker_control_port);
  port_out(speaker_control_port, static_cast<std::uint8_t>(control | speaker_bits));
}

void play_sweep(std::int16_t effect, bool sound_on) {
  if (effect != 1) return;
  // speaker_tone alone looks at the sound option, so with sound off the
  // sweep still takes its time and the shot keeps its pace.
  for (std::uint16_t frequency = 2500; frequency < 3500; frequency += 250) {
    speaker_tone(frequency, sound_on);
    wait_empty_steps(sweep_tone_steps);
  }
  speaker_tone(0, sound_on);
}

void play_burst(std::int16_t effect, bool sound_on) {
  if (effect != 2) return;
  if (!sound_on) return;
  std::uint16_t noise = burst_noise_start;
  const std::uint8_t saved = port_in(speaker_control_port);
  // Bit 0 stays clear throughout, so the first write also stops any tone and
  // the data bit alone moves the speaker cone.
  auto level = static_cast<std::uint8_t>(saved & ~speaker_bits);
  for (int flip = 0; flip < burst_flips; ++flip) {
    level = static_cast<std::uint8_t>(level ^ speaker_data_bit);
    port_out(speaker_control_port, level);
    noise = static_cast<std::uint16_t>(noise + 0x9248);
    noise = static_cast<std::uint16_t>((noise >> 3) | (noise << 13));
    wait_burst_passes((noise & 0x3FF) | 0x10);
  }
  port_out(speaker_control_port, saved);
}

}  // namespace botnim
