/*
 * Converts the settings record to and from six bytes and passes them to the game-file functions.
 * Words are packed byte by byte, so the layout does not depend on the machine's byte order. Both
 * conversions must use the same offsets, or saved values return in the wrong fields.
 */
#include "shell/settings_file.h"

#include "machine/game_files.h"

namespace botnim {

namespace {

void put_word(std::uint8_t* at, std::int16_t value) {
  // The shift works on unsigned bits, so negatives split cleanly: -2 is 0xFFFE and is stored as FE
  // FF.
  const auto bits = static_cast<std::uint16_t>(value);
  at[0] = static_cast<std::uint8_t>(bits & 0xFF);
  at[1] = static_cast<std::uint8_t>(bits >> 8);
}

std::int16_t get_word(const std::uint8_t* at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(at[0] | (at[1] << 8)));
}

}  // namespace

std::array<std::uint8_t, settings_file_size> settings_bytes(const Settings& settings) {
  std::array<std::uint8_t, settings_file_size> bytes{};
  put_word(&bytes[0], settings.delay_count);
  put_word(&bytes[2], settings.palette);
  put_word(&bytes[4], settings.speed_mark);
  return bytes;
}

Settings settings_from_bytes(const std::array<std::uint8_t, settings_file_size>& bytes) {
  return {.delay_count = get_word(&bytes[0]),
          .palette = get_word(&bytes[2]),
          .speed_mark = get_word(&bytes[4])};
}

bool read_settings(Settings& settings) {
  // Reading into the record's own bytes is what lets a short file keep the
  // rest of the record as it was.
  auto bytes = settings_bytes(settings);
  // On failure only the local copy is dropped. A three-byte file replaces delay_count and the low
  // byte of palette.
  if (!read_file_block(settings_file_name, bytes)) return false;
  settings = settings_from_bytes(bytes);
  return true;
}

std::optional<FileError> save_settings(const Settings& settings) {
  const auto bytes = settings_bytes(settings);
  return write_file_block(settings_file_name, bytes);
}

}  // namespace botnim
