#pragma once
// CONFIG.BOT in the game directory: the speed, the palette and the speed
// marker, kept from one run to the next as the six bytes of the Settings
// record (three little-endian signed 16-bit words, no header).
#include <array>
#include <cstdint>
#include <optional>

#include "machine/file_error.h"
#include "shell/settings_record.h"

namespace botnim {

inline constexpr const char* settings_file_name = "CONFIG.BOT";
inline constexpr std::size_t settings_file_size = 6;

// The record as the file holds it, and back.
std::array<std::uint8_t, settings_file_size> settings_bytes(const Settings& settings);
Settings settings_from_bytes(const std::array<std::uint8_t, settings_file_size>& bytes);

// Fills `settings` from the file. A file that cannot be opened gives false
// and leaves the record alone; a short file replaces only the bytes it
// holds, so the rest of the record keeps what it held, byte by byte; bytes
// after the sixth are ignored. Nothing is checked.
bool read_settings(Settings& settings);

// Writes `settings` as exactly six bytes, the file's whole content (a new
// file, or the old one replaced when it may be written; its mode kept). A
// file that cannot be written is given up and stays as it was; the reason
// is returned for whoever wants to say it (the game itself does not).
std::optional<FileError> save_settings(const Settings& settings);

}  // namespace botnim
