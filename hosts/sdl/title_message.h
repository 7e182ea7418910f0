#pragma once
// What the window's title says: the game's name, that it is paused, and a
// note about what just happened, shown for a few seconds of wall time.
#include <string>

#include "machine/virtual_time.h"

namespace botnim::sdl {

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

}  // namespace botnim::sdl
