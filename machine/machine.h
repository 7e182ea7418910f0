#pragma once
// The machine the program runs on: the CGA screen model, the text cursor, the
// keyboard buffer, the random generator, the speaker's ports, the virtual
// clock and the game directory. A backend (the headless machine, or the SDL2
// window) supplies what comes from outside: whether the display can be had,
// keys, the wall clock, and what happens while virtual time passes.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "machine/cga_screen.h"
#include "machine/image_buffer.h"
#include "machine/key_queue.h"
#include "machine/random_generator.h"
#include "machine/speaker_ports.h"
#include "machine/text_cells.h"
#include "machine/virtual_time.h"

namespace botnim {

class Machine;
class FileOverlay;

// Thrown from inside a wait or a poll to end the run from the outside.
struct MachineStop {
  enum class Reason {
    script_ended,    // the headless key script is used up
    time_limit,      // the headless run passed its bound on virtual time
    quit_requested,  // the window was closed, or SIGINT/SIGTERM arrived
  };
  Reason reason;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // Whether the 320x200 four-colour mode can be had (a window opened).
  virtual bool open_display(Machine& machine) = 0;
  virtual void close_display(Machine& machine) = 0;
  // Text printed after the start mode was restored.
  virtual void print_to_terminal(std::string_view text) = 0;
  virtual std::uint32_t clock_seconds() = 0;
  // Called before every key_waiting test and by read_key: put any keys that
  // have arrived into machine.keys(). When read_key finds the buffer empty it
  // calls wait_for_key, which must spend virtual time until a key is queued
  // (or throw MachineStop).
  virtual void poll_keys(Machine& machine) = 0;
  virtual void wait_for_key(Machine& machine) = 0;
  // A code was taken from the buffer.
  virtual void key_read(Machine&) {}
  // Virtual time has advanced to machine.now().
  virtual void time_advanced(Machine& machine) = 0;
};

class Machine {
 public:
  explicit Machine(Backend& backend);

  Backend& backend() { return backend_; }
  CgaScreen& screen() { return screen_; }
  const CgaScreen& screen() const { return screen_; }
  // The characters printed on the screen, cell by cell.
  TextCells& text_cells() { return text_cells_; }
  const TextCells& text_cells() const { return text_cells_; }
  KeyQueue& keys() { return keys_; }
  RandomGenerator& random() { return random_; }
  SpeakerPorts& speaker() { return speaker_; }
  const SpeakerPorts& speaker() const { return speaker_; }

  virtual_time::Nanoseconds now() const { return now_; }
  void spend(virtual_time::Nanoseconds duration);
  // Called after the backend each time virtual time advanced, for a host's
  // part that follows the program's time without being its backend (the
  // read-aloud); empty: nothing.
  void set_time_listener(std::function<void(Machine&)> listener) {
    time_listener_ = std::move(listener);
  }

  // Where the program's files are (its current directory).
  void set_game_directory(std::filesystem::path directory) {
    game_directory_ = std::move(directory);
  }
  const std::filesystem::path& game_directory() const { return game_directory_; }

  // Files answered before the game directory's (file_overlay.h); unset: none.
  void set_file_overlay(FileOverlay* overlay) { file_overlay_ = overlay; }
  FileOverlay* file_overlay() const { return file_overlay_; }

  // One line per observable event, as documented in docs/headless.md.
  void set_trace(std::ostream* trace) { trace_ = trace; }
  bool tracing() const { return trace_ != nullptr; }
  void trace(std::string_view event);

  // Display mode: none at power-on, cga once entered, restored afterwards.
  enum class Mode { start, cga, restored };
  Mode mode() const { return mode_; }
  void set_mode(Mode mode) { mode_ = mode; }

  // Text cursor, 1-based; the column may stand at 41 after printing reaches
  // the right edge, where further characters are dropped.
  int text_row = 1;
  int text_column = 1;
  // Drawing state of the line operations.
  int draw_colour = 3;
  int pen_x = 0;
  int pen_y = 0;

 private:
  Backend& backend_;
  CgaScreen screen_;
  TextCells text_cells_;
  KeyQueue keys_;
  RandomGenerator random_;
  SpeakerPorts speaker_;
  virtual_time::Nanoseconds now_ = 0;
  std::function<void(Machine&)> time_listener_;
  std::filesystem::path game_directory_ = ".";
  std::ostream* trace_ = nullptr;
  FileOverlay* file_overlay_ = nullptr;
  Mode mode_ = Mode::start;
};

// The machine the program's operations act on. Exactly one is installed at a
// time, by a MachineScope.
Machine& machine();

class MachineScope {
 public:
  explicit MachineScope(Machine& machine);
  ~MachineScope();
  MachineScope(const MachineScope&) = delete;
  MachineScope& operator=(const MachineScope&) = delete;

 private:
  Machine* previous_;
};

}  // namespace botnim
