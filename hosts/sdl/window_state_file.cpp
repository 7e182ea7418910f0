#include "hosts/sdl/window_state_file.h"

#include <charconv>
#include <system_error>

#include "machine/file_reader.h"
#include "machine/file_writer.h"
#include "machine/text_format.h"

namespace botnim::sdl {

namespace {

std::optional<WindowSize> parse_size(std::string_view text) {
  const auto x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto w = whole_number(text.substr(0, x), smallest_window_width, largest_window_side);
  const auto h = whole_number(text.substr(x + 1), smallest_window_height, largest_window_side);
  if (!w || !h) return std::nullopt;
  return WindowSize{*w, *h};
}

}  // namespace

std::optional<std::filesystem::path> window_state_path(const char* xdg_config_home,
                                                       const char* home) {
  std::filesystem::path config;
  // A relative XDG_CONFIG_HOME is to be ignored, as the XDG directories are.
  if (xdg_config_home && std::filesystem::path(xdg_config_home).is_absolute()) {
    config = xdg_config_home;
  } else if (home && std::filesystem::path(home).is_absolute()) {
    config = std::filesystem::path(home) / ".config";
  } else {
    return std::nullopt;
  }
  return config / "botling-nim" / "window";
}

std::optional<WindowState> parse_window_state(std::string_view text) {
  std::optional<WindowSize> size;
  std::optional<bool> full_screen;
  std::optional<bool> speak;
  std::optional<int> volume;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    const auto space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view key = line.substr(0, space);
    const std::string_view value = line.substr(space + 1);
    if (key == "size" && !size) {
      size = parse_size(value);
      if (!size) return std::nullopt;
    } else if (key == "fullscreen" && !full_screen && (value == "yes" || value == "no")) {
      full_screen = value == "yes";
    } else if (key == "speak" && !speak && (value == "yes" || value == "no")) {
      speak = value == "yes";
    } else if (key == "volume" && !volume) {
      volume = whole_number(value, 0, 100);
      if (!volume) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  if (!size || !full_screen) return std::nullopt;
  return WindowState{*size, *full_screen, speak.value_or(false),
                     volume.value_or(SpeakerAudio::default_volume)};
}

std::string format_window_state(const WindowState& state) {
  return "# Botling Nim's window when it was last closed\nsize " + std::to_string(state.size.w) +
         "x" + std::to_string(state.size.h) + "\nfullscreen " + (state.full_screen ? "yes" : "no") +
         "\n" + (state.speak ? "speak yes\n" : "") + "volume " + std::to_string(state.volume) +
         "\n";
}

std::optional<WindowState> read_window_state(const std::filesystem::path& file) {
  // A few lines of text: anything larger, or not a regular file, is no
  // window state.
  const FileBytes read = read_whole_file(file, FileKind::window_state);
  if (!read.ok()) return std::nullopt;
  return parse_window_state(
      std::string_view(reinterpret_cast<const char*>(read.bytes.data()), read.bytes.size()));
}

bool write_window_state(const std::filesystem::path& file, const WindowState& state,
                        std::string* error) {
  std::error_code failed;
  std::filesystem::create_directories(file.parent_path(), failed);
  if (failed) {
    *error = "cannot make " + file.parent_path().string() + ": " + failed.message();
    return false;
  }
  if (const auto write_error =
          write_whole_file(file, format_window_state(state), WriteTarget::regular_file)) {
    *error = write_error->message();
    return false;
  }
  return true;
}

bool fits_desktop(WindowSize size, int usable_width, int usable_height) {
  return size.w >= smallest_window_width && size.h >= smallest_window_height &&
         size.w <= usable_width && size.h <= usable_height;
}

}  // namespace botnim::sdl
