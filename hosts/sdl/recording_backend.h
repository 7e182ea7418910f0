#pragma once
// The window, recorded: every call reaches the window's backend, and on the
// way the recording is written as the run goes (key_script_writer.h): the
// seed when the program first reads the clock, what the settings read
// returned as it happens, and each key once the program has read it, each
// line synced to the disk before the program goes on. A run killed at any
// moment leaves a recording that replays the keys read so far.
#include <cstddef>
#include <optional>
#include <string>

#include "hosts/common/real_time_host.h"
#include "hosts/common/recording_file.h"
#include "machine/file_overlay.h"
#include "machine/machine.h"

namespace botnim::sdl {

class RecordingBackend : public Backend, public FileOverlay {
 public:
  // `settings_name` is the settings file's name, whose reads are noted.
  RecordingBackend(host::RealTimeHost& window, host::RecordingFile& file,
                   std::string settings_name);

  bool open_display(Machine& machine) override { return window_.open_display(machine); }
  void close_display(Machine& machine) override { window_.close_display(machine); }
  void print_to_terminal(std::string_view text) override { window_.print_to_terminal(text); }
  std::uint32_t clock_seconds() override;
  // The program looks at the keyboard only once its files are loaded and
  // its menu is up: the game is sure to run, and the file is opened then.
  void poll_keys(Machine& machine) override;
  void wait_for_key(Machine& machine) override;
  void key_read(Machine& machine) override;
  void time_advanced(Machine& machine) override { window_.time_advanced(machine); }

  // FileOverlay: the game directory's files are used as they are; only the
  // settings read is noted.
  std::optional<ReadOutcome> read(std::string_view, std::span<std::uint8_t>) override {
    return std::nullopt;
  }
  std::optional<WriteOutcome> write(std::string_view, std::span<const std::uint8_t>) override {
    return std::nullopt;
  }
  void was_read(std::string_view name, bool opened, std::span<const std::uint8_t> bytes) override;

  // The end of the run: the keys delivered but not yet read, and the wait
  // from the last read to the window's own stop.
  void finish();
  // The end of a run cut off from outside (the X server gone), at any
  // moment: the recording is made to end where a replay of it can end (at
  // the program's last look at an empty keyboard, as a replay stops
  // there), and the screen at that moment is returned, for the end screen.
  // A key read since that look (in a stretch where the program does not
  // look at the keyboard, such as the firing sequence) is taken off the
  // recording again, as no replay could stop after it where the run was cut.
  const CgaScreen& finish_cut(Machine& machine);
  // Whether every piece was written, and the recording is at its path.
  bool complete() const { return !file_.failure() && file_.in_place(); }
  std::size_t keys_written() const { return keys_written_; }

 private:
  void begin();
  void note_stop_point(Machine& machine, bool waiting);
  void append(const std::string& text, bool key = false);
  void write_seed();

  host::RealTimeHost& window_;
  host::RecordingFile& file_;
  std::string settings_name_;
  bool seed_written_ = false;
  bool settings_written_ = false;
  std::size_t keys_written_ = 0;

  // The last moment a replay of the recording so far could stop at: its
  // trailing wait from the last read, and the screen then.
  struct StopPoint {
    std::int64_t wait_ms = 0;
    CgaScreen screen;
  };
  std::optional<StopPoint> stop_;          // since the last read
  std::optional<StopPoint> before_read_;   // the last one before it
  std::optional<std::int64_t> polled_ms_;  // whole ms from the last read at the last poll
  virtual_time::Nanoseconds last_read_ = 0;
  std::uint64_t before_last_key_ = 0;  // the recording's size before the last key's piece
  std::size_t keys_before_last_ = 0;
};

}  // namespace botnim::sdl
