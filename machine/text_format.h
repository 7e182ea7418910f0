#pragma once
// The printf subset that print_text understands: "%d" and "%Nd" (signed
// decimal, right-aligned in N columns), "%c" (one character code) and "%%".
// Anything else, an unknown directive included, is printed as it stands; a
// directive without a matching argument takes 0. So no format string can
// make the formatter read what it was not given.
#include <span>
#include <string>
#include <string_view>

namespace botnim {

std::string format_text(std::string_view format, std::span<const int> args);

// The trace's quoting: `"` as \", `\` as \\, codes outside 32-126 as \xNN.
std::string quote_for_trace(std::string_view chars);

}  // namespace botnim
