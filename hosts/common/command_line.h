#pragma once
// The one shape of command line every program of the game takes: long
// options, each either a flag or an option with a value given as
// "--opt value" or "--opt=value"; "-h" is "--help". The programs differ only
// in their tables and in what they make of the values.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace botnim::host {

struct OptionSpec {
  std::string_view name;  // with its dashes, e.g. "--dir"
  bool takes_value = false;
  bool may_be_empty = false;  // an empty value means something (no keys at all)
};

struct GivenOption {
  std::string_view name;  // as in the table
  std::string value;      // empty for a flag
};

// The arguments after the program name, in order, checked against `table`.
// On an error returns nullopt with a one-line message naming the option in
// *error: an unknown option, a missing or empty value, a value given to a
// flag.
std::optional<std::vector<GivenOption>> split_options(std::span<const std::string_view> args,
                                                      std::span<const OptionSpec> table,
                                                      std::string* error);

// An argument as a message shows it: cut to a readable length, bytes that
// are not printable ASCII as \xNN.
std::string shown_argument(std::string_view text);
// A whole message, which may hold paths as they were given, made safe for a
// terminal: each byte that is not printable ASCII as \xNN, nothing cut.
std::string printable(std::string_view text);

}  // namespace botnim::host
