#pragma once
// The window as the player last left it, remembered per user in
// $XDG_CONFIG_HOME/botling-nim/window (~/.config/botling-nim/window when
// XDG_CONFIG_HOME is unset or not an absolute path): its size out of full
// screen, whether it was in full screen, whether it read aloud, and the
// sound's volume. It is the window's own, never part of CONFIG.BOT, which
// holds the game's settings alone.
//
// The file is text, e.g.
//   # Botling Nim's window when it was last closed
//   size 960x720
//   fullscreen no
//   speak yes
//   volume 100
// (the speak line only once --speak was given; a file without the volume
// line, from before there was a volume, gives 100). A file that is anything
// else (a line not of these, a size out of range, a value twice or missing)
// is ignored as a whole.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/sdl/window_size.h"
#include "machine/speaker_audio.h"

namespace botnim::sdl {

struct WindowState {
  WindowSize size;  // out of full screen
  bool full_screen = false;
  bool speak = false;                         // read aloud (--speak), until --no-speak
  int volume = SpeakerAudio::default_volume;  // 0-100
  bool operator==(const WindowState&) const = default;
};

// Sizes a remembered window may have.
inline constexpr int smallest_window_width = picture_at_1x.w;
inline constexpr int smallest_window_height = picture_at_1x.h;
inline constexpr int largest_window_side = 16384;

// Where the file is, from the values of XDG_CONFIG_HOME and HOME (null when
// unset); nullopt when neither gives an absolute directory.
std::optional<std::filesystem::path> window_state_path(const char* xdg_config_home,
                                                       const char* home);

std::optional<WindowState> parse_window_state(std::string_view text);
std::string format_window_state(const WindowState& state);

// nullopt when the file is missing, unreadable, not a regular file, larger
// than a window state can be or not one.
std::optional<WindowState> read_window_state(const std::filesystem::path& file);
// Writes the file whole (a temporary file beside it, renamed over the old
// one), making its directory if need be; only a regular file is replaced
// (a link, pipe or device is left alone). False with the reason in *error
// when it cannot.
bool write_window_state(const std::filesystem::path& file, const WindowState& state,
                        std::string* error);

// Whether a remembered size fits on a desktop of usable width x height (it
// may have been left on a larger monitor).
bool fits_desktop(WindowSize size, int usable_width, int usable_height);

}  // namespace botnim::sdl
