#pragma once
// What the window adds around the game: the options it opens with, its own
// keys (Pause, screenshots), the title that says what happened, and its icon.
#include <SDL.h>

#include <filesystem>
#include <optional>
#include <string>

#include "hosts/sdl/window_size.h"
#include "machine/virtual_time.h"

namespace botnim::sdl {

struct WindowExtras {
  bool full_screen = false;
  std::optional<int> scale;    // the window as this multiple of 320x240
  bool integer_scale = false;  // whole-number pixel sizes
  bool pause_on_focus_loss = false;
  std::optional<WindowSize> size;  // as the player left it (window_state.h); scale wins
};

// The keys the window keeps for itself. F12 takes screenshots as Print
// Screen does, since desktops often take Print Screen for their own tool.
// The key's symbol counts as well as its place: under a synthetic keyboard
// the first press of a key the keymap lacked comes without a known place.
enum class WindowKey { none, pause, screenshot };
WindowKey window_key(SDL_Scancode scancode, SDL_Keycode symbol);

// A note shown in the title for a few seconds of wall time.
class TitleMessage {
 public:
  static constexpr virtual_time::Nanoseconds shown_for = 4'000'000'000;
  void show(std::string text, virtual_time::Nanoseconds now) {
    text_ = std::move(text);
    until_ = now + shown_for;
  }
  // True once, when a shown note has had its time.
  bool expired(virtual_time::Nanoseconds now) {
    if (text_.empty() || now < until_) return false;
    text_.clear();
    return true;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  virtual_time::Nanoseconds until_ = 0;
};

// "Botling Nim", with " - Paused ..." and " - <note>" as they apply.
std::string window_title_text(bool paused, const std::string& note);

// A path as a player can find it again: absolute where that can be had.
std::string shown_path(const std::filesystem::path& path);

// Gives the window the icon drawn from the game directory's first head
// picture; without that picture the window keeps the desktop's default.
void set_window_icon(SDL_Window* window, const std::filesystem::path& game_directory);

}  // namespace botnim::sdl
