// botnim-replay's command line on arbitrary arguments: options within their
// bounds or one short line naming what was wrong, and "--opt=value" the
// same as "--opt value". Inputs naming --keys-file are left out: the
// fuzzer is not to read the machine's files.
#include <cstdint>
#include <string>

#include "fuzz_command_lines.h"
#include "fuzz_support.h"
#include "tools/replay/replay_arguments.h"

namespace {

using namespace botnim;

bool same(const ReplayArguments& a, const ReplayArguments& b) {
  const ReplayOptions& x = a.options;
  const ReplayOptions& y = b.options;
  if (x.keys.keys.size() != y.keys.keys.size()) return false;
  for (std::size_t i = 0; i < x.keys.keys.size(); ++i)
    if (x.keys.keys[i].codes != y.keys.keys[i].codes ||
        x.keys.keys[i].delay_ms != y.keys.keys[i].delay_ms)
      return false;
  return a.show_help == b.show_help && a.show_version == b.show_version &&
         x.directory == y.directory && x.clock_seconds == y.clock_seconds &&
         x.cga_available == y.cga_available && x.max_ms == y.max_ms &&
         x.trace_file == y.trace_file && x.png_file == y.png_file && x.wav_file == y.wav_file &&
         x.snapshots == y.snapshots && x.settings_out_file == y.settings_out_file &&
         x.keys.trailing_wait_ms == y.keys.trailing_wait_ms && x.keys.settings == y.keys.settings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto args = fuzz::arguments_of(data, size);
  for (const std::string& arg : args)
    if (arg.starts_with("--keys-")) return 0;
  std::string error;
  const auto parsed = parse_replay_arguments(fuzz::views_of(args), &error);
  std::string apart_error;
  const auto apart = parse_replay_arguments(fuzz::views_of(fuzz::values_apart(args)), &apart_error);
  const bool comparable = fuzz::can_split_values(args);
  if (comparable)
    fuzz::check(parsed.has_value() == apart.has_value(), "--opt=value and --opt value differ");
  if (!parsed) {
    fuzz::check(!error.empty(), "an error without a message");
    fuzz::check(error.find('\n') == std::string::npos, "an error of more than one line");
    fuzz::check(error.size() < 300, "an error that echoes a long argument whole");
    return 0;
  }
  if (comparable)
    fuzz::check(same(*parsed, *apart), "--opt=value and --opt value give other options");
  for (const auto& [at, file] : parsed->options.snapshots) {
    fuzz::check(at >= 0, "a snapshot before the start");
    fuzz::check(!file.empty(), "a snapshot without a file");
  }
  if (parsed->options.max_ms) fuzz::check(*parsed->options.max_ms >= 0, "a negative bound");
  return 0;
}
