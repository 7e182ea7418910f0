// The window-state file's parser on arbitrary text. A text that parses gives
// a size within the limits a remembered window may have, and the state
// written back out parses to the same state; a written state is always one
// the parser takes.
#include <cstdint>
#include <string_view>

#include "fuzz_support.h"
#include "hosts/sdl/window_state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace botnim::sdl;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto state = parse_window_state(text);
  if (!state) return 0;
  botnim::fuzz::check(
      state->size.w >= smallest_window_width && state->size.w <= largest_window_side,
      "a width out of range");
  botnim::fuzz::check(
      state->size.h >= smallest_window_height && state->size.h <= largest_window_side,
      "a height out of range");
  const auto again = parse_window_state(format_window_state(*state));
  botnim::fuzz::check(again.has_value(), "a written state does not parse");
  botnim::fuzz::check(*again == *state, "a written state parses to another");
  return 0;
}
