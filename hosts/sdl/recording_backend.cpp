#include "hosts/sdl/recording_backend.h"

#include <strings.h>

#include <cstdio>

#include "hosts/common/key_script_writer.h"

namespace botnim::sdl {

RecordingBackend::RecordingBackend(SdlBackend& window, host::RecordingFile& file,
                                   std::string settings_name)
    : window_(window), file_(file), settings_name_(std::move(settings_name)) {
  append(recording_header_lines());
}

void RecordingBackend::begin() {
  if (file_.started() || file_.failure()) return;
  if (!file_.start()) std::fprintf(stderr, "botnim: %s\n", file_.failure()->c_str());
}

void RecordingBackend::append(const std::string& text, bool key) {
  if (text.empty() || file_.failure()) return;
  // Said once, when it happens; the game goes on, and the exit status
  // says the recording is incomplete.
  if (!file_.append(text, key)) std::fprintf(stderr, "botnim: %s\n", file_.failure()->c_str());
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

void RecordingBackend::key_read(Machine& machine) {
  window_.key_read(machine);
  const auto& delivered = window_.key_delivery().delivered();
  for (; keys_written_ < delivered.size(); ++keys_written_)
    append(recording_key_lines(delivered[keys_written_]), true);
}

void RecordingBackend::finish(std::optional<virtual_time::Nanoseconds> cut_at) {
  write_seed();
  const auto& delivered = window_.key_delivery().delivered();
  for (; keys_written_ < delivered.size(); ++keys_written_)
    append(recording_key_lines(delivered[keys_written_]), true);
  const std::int64_t trailing =
      cut_at ? window_.key_delivery().wait_from_last_read(*cut_at) : window_.wait_before_stop_ms();
  append(recording_trailing_wait_line(trailing));
  file_.finish();
}

}  // namespace botnim::sdl
