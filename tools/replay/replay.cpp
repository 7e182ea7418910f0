#include "tools/replay/replay.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "hosts/headless/headless_backend.h"
#include "machine/file_overlay.h"
#include "machine/machine.h"
#include "machine/png_file.h"
#include "machine/speaker_audio.h"
#include "shell/program.h"
#include "shell/settings_file.h"

namespace botnim {

namespace {

std::uint32_t real_clock_seconds() { return static_cast<std::uint32_t>(std::time(nullptr)); }

ReplayResult::Ending ending_of(MachineStop::Reason reason) {
  switch (reason) {
    case MachineStop::Reason::script_ended:
      return ReplayResult::Ending::script_ended;
    case MachineStop::Reason::time_limit:
      return ReplayResult::Ending::time_limit;
    case MachineStop::Reason::quit_requested:
      break;
  }
  return ReplayResult::Ending::quit_requested;
}

// The run's end settings into `file`: a temporary file beside it, renamed
// into place once complete, so that a failed write leaves what was there.
bool write_settings_copy(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes,
                         std::string* error) {
  std::string temporary = file.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  bool written = fd >= 0;
  int code = errno;
  if (written) {
    written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              ::fsync(fd) == 0;
    code = errno;
    written = ::close(fd) == 0 && written;
    written = written && ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!written) {
      code = errno;
      ::unlink(temporary.c_str());  // the program's own temporary file
    }
  }
  if (!written && error)
    *error = "cannot write the settings to " + file.string() + ": " + std::strerror(code);
  return written;
}

}  // namespace

ReplayResult run_replay(const ReplayOptions& options) {
  ReplayResult result;
  HeadlessBackend backend(options.keys, options.cga_available,
                          options.clock_seconds ? *options.clock_seconds : real_clock_seconds());
  if (options.max_ms) backend.set_time_limit_ms(*options.max_ms);
  for (const auto& [at_ms, file] : options.snapshots) backend.add_snapshot(at_ms, file);

  Machine machine(backend);
  machine.set_game_directory(options.directory);
  // The sound's whole history is kept only when it is to be written out; a
  // long run would otherwise grow without need.
  machine.speaker().signal().keep_history(options.wav_file.has_value());
  MemoryFiles recorded_settings;
  if (options.keys.settings) {
    const ScriptSettings& settings = *options.keys.settings;
    recorded_settings.hold(settings_file_name,
                           settings.file_found ? std::optional(settings.bytes) : std::nullopt);
    machine.set_file_overlay(&recorded_settings);
  }

  // The trace streams straight into its file, so that a run that dies still
  // leaves what it did so far.
  std::ofstream trace_file;
  std::ostringstream trace_text;
  if (options.trace_file) {
    trace_file.open(*options.trace_file, std::ios::binary | std::ios::trunc);
    if (!trace_file) result.errors.push_back("cannot write trace " + options.trace_file->string());
  }
  if (options.capture_trace)
    machine.set_trace(&trace_text);
  else if (trace_file.is_open())
    machine.set_trace(&trace_file);

  {
    MachineScope scope(machine);
    ProgramState own_state;
    ProgramState& program = options.state ? *options.state : own_state;
    program = ProgramState{};
    try {
      result.exit_status = run_botling_nim(program).exit_status;
      result.ending = ReplayResult::Ending::program_ended;
      machine.trace("exit " + std::to_string(result.exit_status));
    } catch (const MachineStop& stop) {
      result.ending = ending_of(stop.reason);
      result.exit_status =
          result.ending == ReplayResult::Ending::time_limit ? time_limit_status : 0;
    }
  }

  result.terminal_output = backend.terminal_output();
  result.final_screen = machine.screen();
  result.virtual_ms = machine.now() / 1'000'000;
  if (options.capture_trace) {
    result.trace = trace_text.str();
    if (trace_file.is_open()) trace_file << result.trace;
  }
  if (trace_file.is_open()) {
    trace_file.close();
    if (!trace_file) result.errors.push_back("cannot write trace " + options.trace_file->string());
  }
  for (const auto& message : backend.snapshot_errors()) result.errors.push_back(message);
  if (options.keys.settings) result.settings_at_end = recorded_settings.bytes(settings_file_name);

  std::string error;
  if (options.png_file && !write_screen_png(*options.png_file, machine.screen(), &error))
    result.errors.push_back(error);
  if (options.wav_file &&
      !write_speaker_wav(*options.wav_file, machine.speaker().signal(), machine.now(), &error))
    result.errors.push_back(error);
  if (options.settings_out_file) {
    if (!result.settings_at_end)
      result.errors.push_back("--settings-out: the key script names no settings to write");
    else if (!*result.settings_at_end)
      result.errors.push_back("--settings-out: the run ended with no settings file");
    else if (!write_settings_copy(*options.settings_out_file, **result.settings_at_end, &error))
      result.errors.push_back(error);
  }
  return result;
}

}  // namespace botnim
