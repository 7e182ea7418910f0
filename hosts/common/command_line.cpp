#include "hosts/common/command_line.h"

#include <algorithm>

#include "machine/text_format.h"

namespace botnim::host {

std::string shown_argument(std::string_view text) { return shown_text(text); }

std::string printable(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= ' ' && byte <= '~') {
      shown += c;
    } else {
      shown += "\\x";
      shown += digits[byte >> 4];
      shown += digits[byte & 15];
    }
  }
  return shown;
}

std::optional<std::vector<GivenOption>> split_options(std::span<const std::string_view> args,
                                                      std::span<const OptionSpec> table,
                                                      std::string* error) {
  std::vector<GivenOption> given;
  auto fail = [&](std::string message) -> std::optional<std::vector<GivenOption>> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "-h") arg = "--help";
    std::optional<std::string_view> attached;
    if (const auto equals = arg.find('='); arg.starts_with("--") && equals != arg.npos) {
      attached = arg.substr(equals + 1);
      arg = arg.substr(0, equals);
    }
    const auto spec = std::find_if(table.begin(), table.end(),
                                   [&](const OptionSpec& option) { return option.name == arg; });
    if (spec == table.end()) return fail("unknown option \"" + shown_argument(arg) + "\"");
    std::string value;
    if (spec->takes_value) {
      if (attached) {
        value = std::string(*attached);
      } else {
        if (i + 1 >= args.size()) return fail(std::string(spec->name) + " needs a value");
        value = std::string(args[++i]);
      }
      if (value.empty() && !spec->may_be_empty)
        return fail(std::string(spec->name) + " needs a value");
    } else if (attached) {
      return fail(std::string(spec->name) + " takes no value");
    }
    given.push_back({spec->name, std::move(value)});
  }
  return given;
}

}  // namespace botnim::host
