#include "machine/text_format.h"

#include <cstdio>

namespace botnim {

std::string format_text(std::string_view format, std::span<const int> args) {
  std::string out;
  std::size_t next_arg = 0;
  auto take_arg = [&]() { return next_arg < args.size() ? args[next_arg++] : 0; };
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%' || i + 1 >= format.size()) {
      out += c;
      continue;
    }
    std::size_t j = i + 1;
    int width = 0;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 40)
      width = width * 10 + (format[j++] - '0');
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    const char conversion = format[j];
    if (conversion == 'd') {
      std::string digits = std::to_string(take_arg());
      if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
      out += digits;
      i = j;
    } else if (conversion == 'c' && j == i + 1) {
      out += static_cast<char>(static_cast<unsigned char>(take_arg() & 0xFF));
      i = j;
    } else if (conversion == '%' && j == i + 1) {
      out += '%';
      i = j;
    } else {
      out += c;  // not a directive this program uses: print it as it stands
    }
  }
  return out;
}

std::string quote_for_trace(std::string_view chars) {
  std::string out = "\"";
  for (const char ch : chars) {
    const auto code = static_cast<unsigned char>(ch);
    if (ch == '"') {
      out += "\\\"";
    } else if (ch == '\\') {
      out += "\\\\";
    } else if (code < 32 || code > 126) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", code);
      out += hex;
    } else {
      out += ch;
    }
  }
  out += '"';
  return out;
}

std::string shown_text(std::string_view text) {
  constexpr std::size_t longest = 40;
  static constexpr char digits[] = "0123456789abcdef";
  std::string shown;
  // The bound is on what is shown, an escaped byte counting its four
  // characters: forty bytes written out would be a message of 160.
  std::size_t taken = 0;
  for (; taken < text.size(); ++taken) {
    const char c = text[taken];
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = byte >= ' ' && byte <= '~' && c != '\\';
    if (shown.size() + (plain ? 1 : 4) > longest) break;
    if (plain) {
      shown += c;
    } else {
      shown += "\\x";
      shown += digits[byte >> 4];
      shown += digits[byte & 15];
    }
  }
  if (taken < text.size()) shown += "... (" + std::to_string(text.size()) + " characters)";
  return shown;
}

std::string upper_case(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && upper_case(a) == upper_case(b);
}

}  // namespace botnim
