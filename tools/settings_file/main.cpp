// botnim-settings-file FILE DELAY PALETTE MARK: writes the six bytes of a
// settings record, as the program itself saves them.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string_view>

#include "shell/settings_file.h"

namespace {

bool parse_word(std::string_view text, std::int16_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

int main(int argc, char** argv) {
  botnim::Settings settings;
  if (argc != 5 || !parse_word(argv[2], settings.delay_count) ||
      !parse_word(argv[3], settings.palette) || !parse_word(argv[4], settings.speed_mark)) {
    std::fputs("usage: botnim-settings-file FILE DELAY PALETTE MARK (signed 16-bit numbers)\n",
               stderr);
    return 2;
  }
  const auto bytes = botnim::settings_bytes(settings);
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "botnim-settings-file: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
