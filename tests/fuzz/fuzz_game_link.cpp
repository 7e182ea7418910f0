// The game-link reader on arbitrary text, as a page's address may hold it.
// A text that opens a game must be that game's one link (written again, it
// is the same text), hold keys of one code or of an extended prefix (0 or
// 0xE0) and a scan code, and waits that a key script may hold; a text that
// does not must say why in one short line.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "hosts/common/game_link.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace botnim;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto game = host::decode_game_link(text, &error);
  if (!game) {
    fuzz::check(!error.empty(), "a refused link without a reason");
    fuzz::check(error.size() < 200, "a reason too long to read");
    fuzz::check(error.find('\n') == std::string::npos, "a reason of more than one line");
    return 0;
  }
  fuzz::check(text.size() <= host::longest_game_link, "a link longer than the bound opened");
  std::int64_t total = game->trailing_wait_ms;
  for (const ScriptedKey& key : game->keys) {
    fuzz::check(key.codes.size() == 1 || key.codes.size() == 2, "a key of no or many codes");
    if (key.codes.size() == 2)
      fuzz::check(key.codes[0] == 0 || key.codes[0] == 0xE0, "an extended key's bad prefix");
    fuzz::check(key.delay_ms >= 0, "a negative wait");
    total += key.delay_ms;
  }
  fuzz::check(game->trailing_wait_ms >= 0 && total <= longest_total_wait_ms,
              "waits beyond a key script's");
  if (game->settings && game->settings->file_found)
    fuzz::check(game->settings->bytes.size() <= longest_settings_token_bytes, "settings too long");
  std::string again_error;
  const auto again = host::encode_game_link(*game, &again_error);
  fuzz::check(again.has_value(), "a game opened from a link makes no link");
  fuzz::check(*again == text, "a game opened from a link makes another link");
  return 0;
}
