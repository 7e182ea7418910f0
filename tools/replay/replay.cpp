#include "tools/replay/replay.h"

#include <sys/stat.h>

#include <cerrno>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "hosts/common/game_file_target.h"
#include "hosts/common/read_aloud_facts.h"
#include "hosts/common/read_aloud_feed.h"
#include "hosts/common/speech_transcript.h"
#include "hosts/headless/headless_backend.h"
#include "machine/file_error.h"
#include "machine/file_overlay.h"
#include "machine/file_writer.h"
#include "machine/file_writer_stream.h"
#include "machine/machine.h"
#include "machine/png_file.h"
#include "machine/speaker_audio.h"
#include "shell/program.h"
#include "shell/settings_file.h"

namespace botnim {

namespace {

std::uint32_t real_clock_seconds() { return static_cast<std::uint32_t>(std::time(nullptr)); }

// The headless machine, with the sound written out as virtual time passes.
class ReplayBackend : public HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  void stream_sound_to(SpeakerWavStream* wav) { wav_ = wav; }
  void time_advanced(Machine& machine) override {
    if (wav_) wav_->advance(machine.now());
    HeadlessBackend::time_advanced(machine);
  }

 private:
  SpeakerWavStream* wav_ = nullptr;
};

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

std::optional<std::string> replay_refusal(const ReplayOptions& options) {
  if (!options.wav_file) return std::nullopt;
  // The run lasts at least as long as the script's waits, unless the bound
  // stops it first.
  const std::int64_t longest_ms = SpeakerWavStream::longest / 1'000'000;
  std::int64_t least_ms = options.keys.trailing_wait_ms;
  for (const ScriptedKey& key : options.keys.keys) {
    least_ms += key.delay_ms;
    if (least_ms > longest_ms) break;
  }
  if (options.max_ms && *options.max_ms < least_ms) least_ms = *options.max_ms;
  if (least_ms <= longest_ms) return std::nullopt;
  return "--wav: the run lasts at least " + std::to_string(least_ms) + " ms, longer than the " +
         std::to_string(longest_ms) +
         " ms a WAV file can hold; shorten the key script or give --max-ms";
}

namespace {

// Why an output cannot be written, asked before the run: one of the game's
// files, or refused by the writer (its temporary file is made and removed
// again). A device or a named pipe is not opened before its time, so that
// a reader at the other end sees one writer only.
std::optional<std::string> output_refusal(const char* option, const std::filesystem::path& path,
                                          const std::filesystem::path& directory) {
  if (const auto clash = host::game_file_named_by(path, directory, program_file_names()))
    return std::string(option) + ": " + path.string() + " would be " + *clash +
           "; give a path outside the game's files";
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))
    return std::nullopt;
  const FileWriter probe(path);
  if (probe.error()) return probe.error()->message();
  return std::nullopt;
}

}  // namespace

ReplayResult run_replay(const ReplayOptions& options) {
  ReplayResult result;
  // Outputs are checked against the game's files below, with messages of
  // their own; the guard holds for every write of the run besides.
  const host::GameFilesGuard guarded(options.directory, program_file_names());
  // Every output is checked before the run, so that a run is never made
  // (nor its sound kept) for an output that cannot be written.
  const std::filesystem::path& dir = options.directory;
  const auto refuse_early = [&](const char* option, const std::filesystem::path& path) {
    if (const auto refused = output_refusal(option, path, dir)) result.errors.push_back(*refused);
  };
  if (options.png_file) refuse_early("--png", *options.png_file);
  if (options.settings_out_file) refuse_early("--settings-out", *options.settings_out_file);
  if (options.speech_file) refuse_early("--speech", *options.speech_file);
  for (const auto& snapshot : options.snapshots) refuse_early("--snap", snapshot.second);
  // The trace and the sound stream into their files as the run goes.
  std::optional<FileWriter> trace_writer;
  if (options.trace_file) {
    const auto clash = host::game_file_named_by(*options.trace_file, dir, program_file_names());
    if (clash) {
      refuse_early("--trace", *options.trace_file);
    } else {
      trace_writer.emplace(*options.trace_file);
      if (trace_writer->error()) {
        result.errors.push_back(trace_writer->error()->message());
        trace_writer.reset();
      } else if (trace_writer->can_rewrite()) {
        // Straight into its place: a run that dies still leaves what it
        // did so far.
        trace_writer->put_in_place();
      }
    }
  }
  if (options.wav_file && host::game_file_named_by(*options.wav_file, dir, program_file_names()))
    refuse_early("--wav", *options.wav_file);
  if (!result.errors.empty()) return result;

  ReplayBackend backend(options.keys, options.cga_available,
                        options.clock_seconds ? *options.clock_seconds : real_clock_seconds());
  if (options.max_ms) backend.set_time_limit_ms(*options.max_ms);
  for (const auto& [at_ms, file] : options.snapshots) backend.add_snapshot(at_ms, file);

  Machine machine(backend);
  machine.set_game_directory(options.directory);
  // The sound is kept only until it is written out, and not at all when it
  // is not asked for.
  machine.speaker().signal().set_rendered(options.wav_file.has_value());
  std::optional<SpeakerWavStream> wav;
  if (options.wav_file) {
    wav.emplace(*options.wav_file, machine.speaker().signal(), options.speaker_sound);
    if (const auto& failed = wav->open_error()) {
      result.errors.push_back(failed->message());
      return result;
    }
    backend.stream_sound_to(&*wav);
  }
  MemoryFiles recorded_settings;
  if (options.keys.settings) {
    const ScriptSettings& settings = *options.keys.settings;
    recorded_settings.hold(settings_file_name,
                           settings.file_found ? std::optional(settings.bytes) : std::nullopt);
    machine.set_file_overlay(&recorded_settings);
  }

  std::optional<FileWriterStreamBuffer> trace_buffer;
  std::optional<std::ostream> trace_file;
  if (trace_writer) {
    trace_buffer.emplace(*trace_writer);
    trace_file.emplace(&*trace_buffer);
  }
  std::ostringstream trace_text;
  if (options.capture_trace)
    machine.set_trace(&trace_text);
  else if (trace_file)
    machine.set_trace(&*trace_file);

  host::SpeechTranscript transcript;
  ProgramState last_state;
  {
    MachineScope scope(machine);
    ProgramState& program = options.state ? *options.state : last_state;
    program = ProgramState{};
    // The read-aloud follows virtual time as the window's and the page's do.
    std::optional<host::ReadAloudFeed> read_aloud;
    if (options.speech_file || options.capture_speech) {
      read_aloud.emplace(
          machine.text_cells(), [&program] { return host::read_aloud_facts(program); }, transcript);
      machine.set_time_listener([&read_aloud](Machine& m) { read_aloud->look(m.now()); });
    }
    try {
      result.exit_status = run_botling_nim(program).exit_status;
      result.ending = ReplayResult::Ending::program_ended;
      machine.trace("exit " + std::to_string(result.exit_status));
    } catch (const MachineStop& stop) {
      result.ending = ending_of(stop.reason);
      result.exit_status =
          result.ending == ReplayResult::Ending::time_limit ? time_limit_status : 0;
    }
    machine.set_time_listener({});
    if (read_aloud) read_aloud->finish(machine.now());
  }

  // A script without recorded settings reads and writes the directory's
  // CONFIG.BOT, as the game does; the game gives up on a failed save
  // silently, and the replay says it.
  if (const ProgramState& state = options.state ? *options.state : last_state;
      state.settings_not_saved)
    result.notes.push_back("the settings were not saved: " + state.settings_not_saved->message());
  result.terminal_output = backend.terminal_output();
  result.final_screen = machine.screen();
  result.virtual_ms = machine.now() / 1'000'000;
  if (options.capture_trace) {
    result.trace = trace_text.str();
    if (trace_file) *trace_file << result.trace;
  }
  if (trace_writer) {
    trace_file->flush();
    if (const auto failed = trace_writer->finish()) result.errors.push_back(failed->message());
  }
  for (const auto& message : backend.snapshot_errors()) result.errors.push_back(message);
  if (options.keys.settings) result.settings_at_end = recorded_settings.bytes(settings_file_name);

  if (options.capture_speech) result.speech = transcript.text();
  if (options.speech_file)
    if (const auto failed = write_whole_file(*options.speech_file, transcript.text()))
      result.errors.push_back(failed->message());
  std::string error;
  if (options.png_file && !write_screen_png(*options.png_file, machine.screen(), &error))
    result.errors.push_back(error);
  if (wav) {
    backend.stream_sound_to(nullptr);
    if (const auto failed = wav->finish(machine.now())) result.errors.push_back(failed->message());
  }
  if (options.settings_out_file) {
    if (!result.settings_at_end)
      result.errors.push_back("--settings-out: the key script names no settings to write");
    else if (!*result.settings_at_end)
      result.errors.push_back("--settings-out: the run ended with no settings file");
    else if (const auto failed =
                 write_whole_file(*options.settings_out_file, **result.settings_at_end))
      result.errors.push_back(failed->message());
  }
  return result;
}

}  // namespace botnim
