#pragma once
// The program's files, in its current directory (the machine's game
// directory). Each access opens, moves one block of bytes and closes, as the
// program does. A name is also found when only its case differs, since the
// files may come from a system that ignores case (game_file_path).
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "machine/file_error.h"

namespace botnim {

// Opens NAME with mode "rb" and reads at most into.size() bytes into `into`,
// leaving the rest of `into` as it was. Returns false when it cannot be opened
// (only a regular file can).
bool read_file_block(std::string_view name, std::span<std::uint8_t> into,
                     std::size_t* bytes_read = nullptr);
// Makes the bytes NAME's whole content, as FileWriter writes (a file that
// may not be written stays as it was). The reason when it cannot.
std::optional<FileError> write_file_block(std::string_view name,
                                          std::span<const std::uint8_t> bytes);

}  // namespace botnim
