#pragma once
// The command line of the window (botnim). The game itself sees no
// arguments; these only shape the window around it.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/speaker_audio.h"

namespace botnim::sdl {

struct WindowOptions {
  bool show_help = false;
  bool show_version = false;
  bool full_screen = false;
  std::optional<int> scale;                          // the window as this multiple of 320x240
  bool integer_scale = false;                        // whole-number pixel sizes, letterboxed
  std::optional<std::filesystem::path> directory;    // the game directory
  std::optional<std::filesystem::path> record_file;  // the key script written at the end
  bool pause_on_focus_loss = false;
  // --speak (true) or --no-speak (false): read the game aloud through the
  // desktop's speech service; kept with the window's state. Unset: as last
  // time, or when a screen reader runs.
  std::optional<bool> speak;
  std::optional<int> volume;  // 0-100; unset: as the player left it
  SpeakerSound sound = SpeakerSound::modelled;
};

inline constexpr int largest_scale = 16;
// The status of a bad command line.
inline constexpr int bad_usage_status = 2;

// Parses the arguments after the program name; on an error returns nullopt
// with a one-line message naming the option in *error.
std::optional<WindowOptions> parse_window_options(std::span<const std::string_view> args,
                                                  std::string* error);

std::string window_usage();

}  // namespace botnim::sdl
