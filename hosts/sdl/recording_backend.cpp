#include "hosts/sdl/recording_backend.h"

#include <strings.h>

#include <cstdio>

#include "hosts/common/command_line.h"
#include "hosts/common/key_script_writer.h"

namespace botnim::sdl {

RecordingBackend::RecordingBackend(host::RealTimeHost& window, host::RecordingFile& file,
                                   std::string settings_name)
    : window_(window), file_(file), settings_name_(std::move(settings_name)) {
  append(recording_header_lines());
}

void RecordingBackend::begin() {
  if (file_.started() || file_.failure()) return;
  if (!file_.start())
    std::fprintf(stderr, "botnim: %s\n", host::printable(*file_.failure()).c_str());
}

void RecordingBackend::append(const std::string& text, bool key) {
  if (text.empty() || file_.failure()) return;
  // Said once, when it happens; the game goes on, and the exit status
  // says the recording is incomplete.
  if (!file_.append(text, key))
    std::fprintf(stderr, "botnim: %s\n", host::printable(*file_.failure()).c_str());
}

void RecordingBackend::write_seed() {
  if (seed_written_) return;
  if (const auto seed = window_.clock_read()) {
    append(recording_seed_line(*seed));
    seed_written_ = true;
  }
}

std::uint32_t RecordingBackend::clock_seconds() {
  const std::uint32_t seconds = window_.clock_seconds();
  write_seed();
  return seconds;
}

void RecordingBackend::was_read(std::string_view name, bool opened,
                                std::span<const std::uint8_t> bytes) {
  if (settings_written_ || name.size() != settings_name_.size() ||
      ::strncasecmp(name.data(), settings_name_.data(), name.size()) != 0)
    return;
  write_seed();
  append(recording_settings_line(
      {.file_found = opened, .bytes = std::vector<std::uint8_t>(bytes.begin(), bytes.end())}));
  settings_written_ = true;
}

void RecordingBackend::poll_keys(Machine& machine) {
  begin();
  note_stop_point(machine, false);
  window_.poll_keys(machine);
}

void RecordingBackend::wait_for_key(Machine& machine) {
  begin();
  note_stop_point(machine, true);
  window_.wait_for_key(machine);
}

// A replay whose keys are used up stops at the first poll of an empty
// keyboard at or after its trailing wait, or at once when the program waits
// for a key. So a poll is where a replay can stop when it is the first one
// past a whole millisecond since the last read (the wait is those whole
// milliseconds), and a wait for a key always is.
void RecordingBackend::note_stop_point(Machine& machine, bool waiting) {
  if (!machine.keys().empty()) return;
  const virtual_time::Nanoseconds since = machine.now() - last_read_;
  const virtual_time::Nanoseconds ms = virtual_time::from_milliseconds(1);
  std::int64_t wait_ms = since / ms;
  if (waiting) {
    wait_ms = (since + ms - 1) / ms;
  } else {
    if (polled_ms_ && *polled_ms_ >= wait_ms) return;
    polled_ms_ = wait_ms;
  }
  if (!stop_) stop_.emplace();
  stop_->wait_ms = wait_ms;
  stop_->screen = machine.screen();
}

void RecordingBackend::key_read(Machine& machine) {
  window_.key_read(machine);
  const auto& delivered = window_.key_delivery().delivered();
  if (keys_written_ < delivered.size()) {
    before_last_key_ = file_.size();
    keys_before_last_ = keys_written_;
  }
  for (; keys_written_ < delivered.size(); ++keys_written_)
    append(recording_key_lines(delivered[keys_written_]), true);
  if (machine.keys().empty()) {
    // A new last read: stop points count from here.
    // (None, when no stop point came since the read before.)
    before_read_ = std::move(stop_);
    stop_.reset();
    polled_ms_.reset();
    last_read_ = window_.key_delivery().last_read();
  }
}

void RecordingBackend::finish() {
  write_seed();
  const auto& delivered = window_.key_delivery().delivered();
  for (; keys_written_ < delivered.size(); ++keys_written_)
    append(recording_key_lines(delivered[keys_written_]), true);
  append(recording_trailing_wait_line(window_.wait_before_stop_ms()));
  file_.finish();
}

const CgaScreen& RecordingBackend::finish_cut(Machine& machine) {
  write_seed();
  if (!stop_ && before_read_ && keys_written_ > 0) {
    file_.cut_back_to(before_last_key_);
    keys_written_ = keys_before_last_;
    stop_ = std::move(before_read_);
  }
  if (!stop_) {
    // Two reads with no look at the keyboard between them (never seen in
    // the game): the nearest end there is, the first moment after the cut.
    stop_.emplace();
    stop_->wait_ms = window_.key_delivery().wait_from_last_read(machine.now());
    stop_->screen = machine.screen();
  }
  append(recording_trailing_wait_line(stop_->wait_ms));
  file_.finish();
  return stop_->screen;
}

}  // namespace botnim::sdl
