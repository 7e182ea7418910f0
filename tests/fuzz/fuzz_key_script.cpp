// The key-script parser on arbitrary text. A script that parses must give
// keys of one code or of an extended prefix (0 or 0xE0) and a scan code, no
// negative waits, one key for every token that is not a wait, and the same
// keys again when written back out in raw form. A script that does not parse
// must report the offset of a token, with white space or the text's edge on
// both sides, counted as the right token, and show it at a readable length
// (a short printable token as it is); everything before it must parse. Comment lines (the first
// non-blank character of a line a '#') hold no tokens.
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "hosts/common/key_script.h"

namespace {

using namespace botnim;

bool blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The text with every comment blanked out, offsets kept.
std::string without_comments(std::string_view text) {
  std::string out(text);
  bool line_start = true;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\n') {
      line_start = true;
    } else if (line_start && out[i] == '#') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
      --i;
    } else if (!blank(out[i])) {
      line_start = false;
    }
  }
  return out;
}

std::size_t count_tokens(std::string_view raw) {
  const std::string text = without_comments(raw);
  std::size_t tokens = 0;
  bool in_token = false;
  for (const char c : text) {
    if (!blank(c) && !in_token) ++tokens;
    in_token = !blank(c);
  }
  return tokens;
}

bool is_wait_token(std::string_view token) {
  if (token.size() < 5) return false;
  std::string head(token.substr(0, 5));
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return head == "WAIT:";
}

bool is_settings_token(std::string_view token) {
  if (token.size() < 9) return false;
  std::string head(token.substr(0, 9));
  for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return head == "SETTINGS:";
}

std::size_t count_key_tokens(std::string_view raw) {
  const std::string stripped = without_comments(raw);
  const std::string_view text = stripped;
  std::size_t keys = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && blank(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !blank(text[pos])) ++pos;
    const std::string_view token = text.substr(start, pos - start);
    if (pos > start && !is_wait_token(token) && !is_settings_token(token)) ++keys;
  }
  return keys;
}

// Wait tokens for `ms`: a parsed script merges consecutive waits, which may
// add up to more than one token may hold, so they are written in pieces.
std::string wait_tokens(std::int64_t ms) {
  constexpr std::int64_t largest_token = 86'400'000;
  std::string out;
  for (; ms > 0; ms -= largest_token)
    out += "wait:" + std::to_string(ms < largest_token ? ms : largest_token) + " ";
  return out;
}

// The script written back with raw tokens only.
std::string raw_form(const KeyScript& script) {
  std::string out;
  for (const ScriptedKey& key : script.keys) {
    out += wait_tokens(key.delay_ms);
    if (key.codes.size() == 1)
      out += "code:" + std::to_string(key.codes[0]) + " ";
    else if (key.codes[0] == 0)
      out += "ext:" + std::to_string(key.codes[1]) + " ";
    else
      out += "extE0:" + std::to_string(key.codes[1]) + " ";
  }
  out += wait_tokens(script.trailing_wait_ms);
  return out;
}

bool same_keys(const KeyScript& a, const KeyScript& b) {
  if (a.keys.size() != b.keys.size() || a.trailing_wait_ms != b.trailing_wait_ms) return false;
  for (std::size_t i = 0; i < a.keys.size(); ++i)
    if (a.keys[i].codes != b.keys[i].codes || a.keys[i].delay_ms != b.keys[i].delay_ms)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  KeyScriptError error;
  const auto script = parse_key_script(text, &error);
  if (script) {
    for (const ScriptedKey& key : script->keys) {
      fuzz::check(key.codes.size() == 1 || key.codes.size() == 2, "a key of no or many codes");
      if (key.codes.size() == 2)
        fuzz::check(key.codes[0] == 0 || key.codes[0] == 0xE0, "an extended key's bad prefix");
      fuzz::check(key.delay_ms >= 0, "a negative wait before a key");
    }
    fuzz::check(script->trailing_wait_ms >= 0, "a negative trailing wait");
    fuzz::check(script->keys.size() == count_key_tokens(text), "keys and tokens differ");
    KeyScriptError again_error;
    const auto again = parse_key_script(raw_form(*script), &again_error);
    fuzz::check(again.has_value(), "the raw form of a parsed script does not parse");
    fuzz::check(same_keys(*script, *again), "the raw form of a script gives other keys");
    return 0;
  }

  fuzz::check(!error.token.empty(), "an error without a token");
  fuzz::check(error.offset < text.size(), "an error offset past the text");
  fuzz::check(error.offset == 0 || blank(text[error.offset - 1]),
              "the error's token starts inside a token");
  std::size_t end = error.offset;
  while (end < text.size() && !blank(text[end])) ++end;
  const std::string_view token = std::string_view(text).substr(error.offset, end - error.offset);
  fuzz::check(!token.empty(), "no token at the error's offset");
  // The message shows the token cut to a readable length, its unprintable
  // bytes written out; a short printable token stands as it is.
  fuzz::check(error.token.size() <= 4 * 40 + 32, "a token shown at unreadable length");
  bool printable = token.size() <= 40;
  for (const char c : token) printable = printable && c > 32 && c < 127 && c != '\\';
  if (printable) fuzz::check(error.token == token, "a short token not shown as it is");
  fuzz::check(error.token_number == count_tokens(text.substr(0, error.offset)) + 1,
              "the error counts the wrong token");
  KeyScriptError prefix_error;
  fuzz::check(parse_key_script(text.substr(0, error.offset), &prefix_error).has_value(),
              "the text before the bad token does not parse");
  fuzz::check(!error.message().empty(), "an empty error message");
  return 0;
}
