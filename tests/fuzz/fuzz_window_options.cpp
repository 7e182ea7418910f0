// The window's command line on arbitrary arguments. It either gives options
// within their bounds or one line naming what was wrong, never long; and
// "--opt=value" means exactly what "--opt value" does.
#include <cstdint>
#include <string>

#include "fuzz_command_lines.h"
#include "fuzz_support.h"
#include "hosts/sdl/window_options.h"

namespace {

using namespace botnim;

// Parses one argument list twice, as given and with its values split off by values_apart, and
// holds the two outcomes against each other. Options are compared field by field here, so a field
// added to WindowOptions goes uncompared until it joins this list. The first result alone then
// faces the checks on messages and bounds.
bool same(const sdl::WindowOptions& a, const sdl::WindowOptions& b) {
  return a.show_help == b.show_help && a.show_version == b.show_version &&
         a.full_screen == b.full_screen && a.scale == b.scale &&
         a.integer_scale == b.integer_scale && a.directory == b.directory &&
         a.record_file == b.record_file && a.pause_on_focus_loss == b.pause_on_focus_loss;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto args = fuzz::arguments_of(data, size);
  std::string error;
  const auto options = sdl::parse_window_options(fuzz::views_of(args), &error);
  std::string apart_error;
  const auto apart =
      sdl::parse_window_options(fuzz::views_of(fuzz::values_apart(args)), &apart_error);
  // When the arguments cannot be split, the second result is ignored; apart_error is never
  // compared, so the two messages may differ.
  const bool comparable = fuzz::can_split_values(args);
  if (comparable)
    fuzz::check(options.has_value() == apart.has_value(), "--opt=value and --opt value differ");
  if (!options) {
    fuzz::check(!error.empty(), "an error without a message");
    fuzz::check(error.find('\n') == std::string::npos, "an error of more than one line");
    fuzz::check(error.size() < 200, "an error that echoes a long argument whole");
    return 0;
  }
  // Dereferencing apart relies on the check above having stopped a run where only one parse
  // succeeded.
  if (comparable)
    fuzz::check(same(*options, *apart), "--opt=value and --opt value give other options");
  // No scale at all passes; 1 and largest_scale are both allowed.
  if (options->scale)
    fuzz::check(*options->scale >= 1 && *options->scale <= sdl::largest_scale,
                "a scale out of bounds");
  fuzz::check(!options->directory || !options->directory->empty(), "an empty --dir");
  fuzz::check(!options->record_file || !options->record_file->empty(), "an empty --record");
  return 0;
}
