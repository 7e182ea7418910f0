#include "tools/replay/replay.h"

#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "hosts/headless/headless_backend.h"
#include "machine/machine.h"
#include "machine/png_file.h"
#include "machine/speaker_audio.h"
#include "shell/program.h"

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
      result.exit_status = run_botling_nim(program);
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

  std::string error;
  if (options.png_file && !write_screen_png(*options.png_file, machine.screen(), &error))
    result.errors.push_back(error);
  if (options.wav_file &&
      !write_speaker_wav(*options.wav_file, machine.speaker().signal(), machine.now(), &error))
    result.errors.push_back(error);
  return result;
}

}  // namespace botnim
