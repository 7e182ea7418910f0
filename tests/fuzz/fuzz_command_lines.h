#pragma once
// Command lines from fuzz input: arguments separated by NUL bytes, and the
// same line with every "--opt=value" given as "--opt" "value" instead.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace botnim::fuzz {

inline std::vector<std::string> arguments_of(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0)
      args.emplace_back();
    else
      args.back() += static_cast<char>(data[i]);
  }
  if (args.size() == 1 && args[0].empty()) args.clear();
  return args;
}

// Whether splitting "--opt=value" keeps the line's meaning: not when such
// an argument may itself be the value of the option before it, nor when its
// value, standing alone, would read as an option.
inline bool can_split_values(const std::vector<std::string>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const auto equals = args[i].find('=');
    if (!args[i].starts_with("--") || equals == std::string::npos) continue;
    if (i > 0 && args[i - 1].starts_with("-")) return false;
    if (args[i].compare(equals + 1, 1, "-") == 0) return false;
  }
  return true;
}

inline std::vector<std::string> values_apart(const std::vector<std::string>& args) {
  std::vector<std::string> apart;
  for (const std::string& arg : args) {
    const auto equals = arg.find('=');
    if (arg.starts_with("--") && equals != std::string::npos) {
      apart.push_back(arg.substr(0, equals));
      apart.push_back(arg.substr(equals + 1));
    } else {
      apart.push_back(arg);
    }
  }
  return apart;
}

inline std::vector<std::string_view> views_of(const std::vector<std::string>& args) {
  return {args.begin(), args.end()};
}

}  // namespace botnim::fuzz
