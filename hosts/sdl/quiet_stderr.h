#pragma once
// Silences the process's standard error for a while. Starting SDL's video
// and sound probes every driver, and some system libraries (ALSA, the
// Wayland client) print complaints of their own about a missing display or
// sound card; the game's promise is one message on a missing display and
// none on missing sound.
namespace botnim::sdl {

class QuietStderr {
 public:
  QuietStderr();
  ~QuietStderr();
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace botnim::sdl
