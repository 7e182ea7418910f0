#include "hosts/common/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>

#include "machine/pc_keys.h"
#include "machine/text_format.h"

namespace botnim {

namespace {

// The two codes a PC gives for each named extended key.
const std::map<std::string, std::vector<std::uint8_t>>& named_keys() {
  static const std::map<std::string, std::vector<std::uint8_t>> keys = [] {
    using namespace pc_key;
    std::map<std::string, std::vector<std::uint8_t>> k = {
        {"ENTER", {enter}},
        {"ESC", {escape}},
        {"SPACE", {space}},
        {"TAB", {tab}},
        {"BACKSPACE", {backspace}},
        {"UP", {grey_prefix, up_scan}},
        {"DOWN", {grey_prefix, down_scan}},
        {"LEFT", {grey_prefix, left_scan}},
        {"RIGHT", {grey_prefix, right_scan}},
        {"HOME", {grey_prefix, home_scan}},
        {"END", {grey_prefix, end_scan}},
        {"PGUP", {grey_prefix, page_up_scan}},
        {"PGDN", {grey_prefix, page_down_scan}},
        {"INS", {grey_prefix, insert_scan}},
        {"DEL", {grey_prefix, delete_scan}},
    };
    for (int f = 1; f <= 12; ++f)
      k["F" + std::to_string(f)] = {extended_prefix, function_scan(f - 1)};
    for (std::size_t i = 0; i < letter_scan.size(); ++i)
      k[std::string("ALT-") + static_cast<char>('A' + i)] = {extended_prefix, letter_scan[i]};
    return k;
  }();
  return keys;
}

bool parse_number(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  const auto number = whole_number(text, low, high);
  if (number) value = *number;
  return number.has_value();
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of a "settings:" token: "none", "empty", or two hex digits a byte.
std::optional<ScriptSettings> parse_settings(std::string_view value) {
  const std::string word = upper_case(value);
  if (word == "NONE") return ScriptSettings{};
  if (word == "EMPTY") return ScriptSettings{.file_found = true, .bytes = {}};
  if (value.empty() || value.size() % 2 != 0 || value.size() / 2 > longest_settings_token_bytes)
    return std::nullopt;
  ScriptSettings settings{.file_found = true, .bytes = {}};
  for (std::size_t i = 0; i < value.size(); i += 2) {
    const int high = hex_digit(value[i]);
    const int low = hex_digit(value[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    settings.bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  return settings;
}

// A comment line (from its '#' to the end of the line); "# seed N" names
// the seed of a recorded run.
void read_comment(std::string_view line, KeyScript& script) {
  std::size_t pos = 1;
  auto skip_blanks = [&] {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
  };
  skip_blanks();
  if (line.substr(pos, 5) != "seed ") return;
  pos += 5;
  skip_blanks();
  std::size_t end = pos;
  while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
  std::int64_t seed = 0;
  const std::string_view digits = line.substr(pos, end - pos);
  pos = end;
  skip_blanks();
  if (pos == line.size() && parse_number(digits, 0, 0xFFFF'FFFFLL, seed))
    script.seed = static_cast<std::uint32_t>(seed);
}

// A bad token as a message shows it: cut to a readable length, and with
// bytes that are not printable ASCII (a terminal's control sequences among
// them) written as \xNN.
std::string shown_token(std::string_view token) { return shown_text(token); }

}  // namespace

std::string KeyScriptError::message() const {
  if (too_many_keys)
    return "more than " + std::to_string(largest_key_count) + " keys (key token \"" + token +
           "\", token " + std::to_string(token_number) + ", character " +
           std::to_string(offset + 1) + ")";
  return "bad key token \"" + token + "\" (token " + std::to_string(token_number) + ", character " +
         std::to_string(offset + 1) + ")";
}

std::optional<KeyScript> parse_key_script(std::string_view text, KeyScriptError* error) {
  KeyScript script;
  std::int64_t pending_wait = 0;
  std::int64_t total_wait = 0;
  std::size_t token_number = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    bool line_start = pos == 0;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) {
      if (text[pos] == '\n') line_start = true;
      ++pos;
    }
    if (pos >= text.size()) break;
    if (line_start && text[pos] == '#') {
      const std::size_t end = std::min(text.find('\n', pos), text.size());
      read_comment(text.substr(pos, end - pos), script);
      pos = end;
      continue;
    }
    const std::size_t start = pos;
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    const std::string_view token = text.substr(start, pos - start);
    ++token_number;

    auto fail = [&]() -> std::optional<KeyScript> {
      if (error) *error = {shown_token(token), token_number, start};
      return std::nullopt;
    };
    std::vector<std::uint8_t> codes;
    const std::string name = upper_case(token);
    std::int64_t number = 0;
    if (token.size() == 1) {
      const auto c = static_cast<unsigned char>(token[0]);
      if (c < 33 || c > 126) return fail();
      codes = {c};
    } else if (name.rfind("SETTINGS:", 0) == 0) {
      if (script.settings) return fail();  // a run reads its settings once
      auto settings = parse_settings(token.substr(9));
      if (!settings) return fail();
      script.settings = std::move(*settings);
      continue;
    } else if (name.rfind("WAIT:", 0) == 0) {
      if (!parse_number(token.substr(5), 0, longest_wait_token_ms, number)) return fail();
      if (number > longest_total_wait_ms - total_wait) return fail();
      total_wait += number;
      pending_wait += number;
      continue;
    } else if (name.rfind("CODE:", 0) == 0) {
      if (!parse_number(token.substr(5), 0, 255, number)) return fail();
      codes = {static_cast<std::uint8_t>(number)};
    } else if (name.rfind("EXTE0:", 0) == 0) {
      if (!parse_number(token.substr(6), 0, 255, number)) return fail();
      codes = {0xE0, static_cast<std::uint8_t>(number)};
    } else if (name.rfind("EXT:", 0) == 0) {
      if (!parse_number(token.substr(4), 0, 255, number)) return fail();
      codes = {0, static_cast<std::uint8_t>(number)};
    } else {
      const auto found = named_keys().find(name);
      if (found == named_keys().end()) return fail();
      codes = found->second;
    }
    if (script.keys.size() >= largest_key_count) {
      fail();
      if (error) error->too_many_keys = true;
      return std::nullopt;
    }
    script.keys.push_back({std::move(codes), pending_wait});
    pending_wait = 0;
  }
  script.trailing_wait_ms = pending_wait;
  return script;
}

std::string_view whole_recorded_lines(std::string_view text, bool* cut) {
  if (cut) *cut = false;
  if (!text.starts_with(recording_first_line) || text.ends_with('\n')) return text;
  if (cut) *cut = true;
  const std::size_t last_break = text.rfind('\n');
  return last_break == std::string_view::npos ? std::string_view() : text.substr(0, last_break + 1);
}

}  // namespace botnim
