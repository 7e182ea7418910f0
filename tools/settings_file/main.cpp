// botnim-settings-file FILE DELAY PALETTE MARK: writes the six bytes of a
// settings record, as the program itself saves them.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "machine/file_writer.h"
#include "machine/standard_descriptors.h"
#include "machine/text_format.h"
#include "shell/settings_file.h"

namespace {

bool parse_word(std::string_view text, std::int16_t& value) {
  const auto number = botnim::whole_number<std::int16_t>(text);
  if (number) value = *number;
  return number.has_value();
}

}  // namespace

int main(int argc, char** argv) {
  botnim::open_closed_standard_descriptors();
  botnim::Settings settings;
  if (argc != 5 || !parse_word(argv[2], settings.delay_count) ||
      !parse_word(argv[3], settings.palette) || !parse_word(argv[4], settings.speed_mark)) {
    std::fputs("usage: botnim-settings-file FILE DELAY PALETTE MARK (signed 16-bit numbers)\n",
               stderr);
    return 2;
  }
  const auto bytes = botnim::settings_bytes(settings);
  if (const auto error = botnim::write_whole_file(argv[1], bytes)) {
    std::fprintf(stderr, "botnim-settings-file: %s\n", error->message().c_str());
    return 1;
  }
  return 0;
}
