#pragma once
// A whole run of the program on the headless machine: the game files of a
// directory, a key script, a fixed clock, and the outputs a bug report or a
// test needs (trace, screenshots, sound).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "hosts/common/key_script.h"
#include "machine/cga_screen.h"
#include "machine/speaker_audio.h"
#include "shell/program_state.h"

namespace botnim {

struct ReplayOptions {
  std::filesystem::path directory = ".";  // the program's current directory
  KeyScript keys;
  std::optional<std::uint32_t> clock_seconds;  // unset: the real clock
  bool cga_available = true;
  std::optional<std::int64_t> max_ms;  // bound on virtual time
  std::optional<std::filesystem::path> trace_file;
  bool capture_trace = false;  // keep the trace in ReplayResult::trace
  std::optional<std::filesystem::path> png_file;
  std::vector<std::pair<std::int64_t, std::filesystem::path>> snapshots;  // at virtual ms
  std::optional<std::filesystem::path> wav_file;
  SpeakerSound speaker_sound = SpeakerSound::modelled;  // how --wav sounds
  // What the read-aloud would say, one line each with its virtual
  // millisecond (speech_transcript.h); kept in ReplayResult::speech too
  // when capture_speech is set.
  std::optional<std::filesystem::path> speech_file;
  bool capture_speech = false;
  // A script that names its settings (a recording's "settings:" token) is
  // served them from memory, and the program's settings writes stay there:
  // the game directory's CONFIG.BOT is neither read nor written. The
  // settings the run ended with go to this file, when given.
  std::optional<std::filesystem::path> settings_out_file;
  // Where the run keeps its state, for a caller that looks at it afterwards;
  // it is reset to a fresh ProgramState{} first. Unset: a state of its own.
  ProgramState* state = nullptr;
};

struct ReplayResult {
  enum class Ending { program_ended, script_ended, time_limit, quit_requested };
  Ending ending = Ending::program_ended;
  int exit_status = 0;          // of the runner: the program's own, 0 or time_limit_status
  std::string terminal_output;  // what the program printed after restoring the start mode
  CgaScreen final_screen;
  std::string trace;                // when capture_trace was asked for
  std::string speech;               // when capture_speech was asked for
  std::int64_t virtual_ms = 0;      // virtual time at the end
  std::vector<std::string> errors;  // outputs that could not be written
  std::vector<std::string> notes;   // said, without failing the run (settings not saved)
  // The settings file as the run left it, when the script named its
  // settings (held in memory): its bytes, or nullopt when there was none.
  std::optional<std::optional<std::vector<std::uint8_t>>> settings_at_end;
};

// The runner's own exit statuses, besides the program's.
inline constexpr int bad_usage_status = 2;
inline constexpr int time_limit_status = 3;
inline constexpr int output_failed_status = 1;

// Why the run cannot be made as asked, known before it starts: a --wav of a
// run whose key script alone (or its --max-ms) lasts longer than a WAV file
// can hold.
std::optional<std::string> replay_refusal(const ReplayOptions& options);

// Runs run_botling_nim() from a fresh program state on a fresh machine and
// writes the outputs asked for, whichever way the run ended.
ReplayResult run_replay(const ReplayOptions& options);

}  // namespace botnim
