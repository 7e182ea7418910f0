#pragma once
// The printf subset that print_text understands: "%d" and "%Nd" (signed
// decimal, right-aligned in N columns), "%c" (one character code) and "%%".
// Anything else, an unknown directive included, is printed as it stands; a
// directive without a matching argument takes 0. So no format string can
// make the formatter read what it was not given.
#include <charconv>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace botnim {

std::string format_text(std::string_view format, std::span<const int> args);

// The trace's quoting: `"` as \", `\` as \\, codes outside 32-126 as \xNN.
std::string quote_for_trace(std::string_view chars);

// Text from outside (an argument, a script's token) as a message shows it:
// printable ASCII as itself, every other byte and `\` as \xnn, so a message
// stays one line and sends a terminal no control sequence; cut to at most
// 40 characters shown, with the whole length said.
std::string shown_text(std::string_view text);

// Names as DOS compared them: ASCII letters without regard to case.
std::string upper_case(std::string_view text);
bool same_ignoring_case(std::string_view a, std::string_view b);

// A decimal whole number that is all of `text` (an optional '-', digits) and
// lies in low..high; nothing otherwise.
template <typename Number>
std::optional<Number> whole_number(std::string_view text,
                                   Number low = std::numeric_limits<Number>::min(),
                                   Number high = std::numeric_limits<Number>::max()) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, failed] = std::from_chars(text.data(), end, value);
  if (text.empty() || failed != std::errc{} || stop != end || value < low || value > high)
    return std::nullopt;
  return value;
}

}  // namespace botnim
