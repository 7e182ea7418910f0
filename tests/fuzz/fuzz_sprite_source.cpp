// The picture source parser on arbitrary text. A source that parses gives
// pictures whose rows fill their box with pixel characters, each found on a
// later line than the one before; a plain picture written back out with
// format_sprite_source parses to the same picture. A source that does not
// parse says where, as "file:line: ".
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "tools/sprites/sprite_source.h"

namespace {

using namespace botnim::sprites;

bool plain(const SourcePicture& picture) {
  if (!picture.blink.empty() || !picture.behind.empty() || !picture.shown_after.empty())
    return false;
  for (const std::string& row : picture.rows)
    for (const char c : row)
      if (c != '.' && c != '1' && c != '2' && c != '3') return false;
  return true;
}

bool starts_with_place(const std::string& message, const std::string& file) {
  if (message.rfind(file + ":", 0) != 0) return false;
  std::size_t at = file.size() + 1;
  const std::size_t digits = at;
  while (at < message.size() && std::isdigit(static_cast<unsigned char>(message[at]))) ++at;
  return at > digits && message.compare(at, 2, ": ") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string file = "fuzz.txt";
  std::vector<SourcePicture> pictures;
  try {
    pictures = parse_sprite_source(text, file);
  } catch (const SourceError& error) {
    botnim::fuzz::check(starts_with_place(error.what(), file), "an error that does not say where");
    return 0;
  }
  int previous_line = 0;
  for (const SourcePicture& picture : pictures) {
    botnim::fuzz::check(picture.line > previous_line, "pictures out of line order");
    previous_line = picture.line + picture.height;
    botnim::fuzz::check(!picture.name.empty(), "a picture without a name");
    botnim::fuzz::check(picture.width >= 1 && picture.width <= 320, "a width out of range");
    botnim::fuzz::check(picture.height >= 1 && picture.height <= 200, "a height out of range");
    botnim::fuzz::check(picture.rows.size() == static_cast<std::size_t>(picture.height),
                        "rows and box differ");
    for (const std::string& row : picture.rows) {
      botnim::fuzz::check(row.size() == static_cast<std::size_t>(picture.width),
                          "a row of another width");
      for (const char c : row) botnim::fuzz::check(is_pixel_character(c), "a row with a non-pixel");
    }
    if (!plain(picture)) continue;
    const auto again = parse_sprite_source(
        format_sprite_source(picture.name, picture.width, picture.height, picture.rows), file);
    botnim::fuzz::check(again.size() == 1, "a written picture parses to more or fewer");
    botnim::fuzz::check(again[0].name == picture.name && again[0].width == picture.width &&
                            again[0].height == picture.height && again[0].rows == picture.rows,
                        "a written picture parses to another");
  }
  return 0;
}
