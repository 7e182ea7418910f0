#pragma once
// The one way files are read, by the game, the hosts and the tools: regular
// files only, opened without blocking (a named pipe never stalls the
// program), and never more than a limit set by what the file is (a link to
// /dev/zero or a huge file cannot fill memory).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "machine/file_error.h"

namespace botnim {

// The kinds of file read, each with the largest size that kind can have.
enum class FileKind {
  window_state,   // the window's remembered size, a few lines of text
  image,          // an image file: at most a whole screen
  key_script,     // a key script or recording
  sprite_source,  // a text source of pictures
  picture,        // a PNG picture given to a tool
};
std::size_t largest_file_size(FileKind kind);

struct FileBytes {
  std::vector<std::uint8_t> bytes;
  std::optional<FileError> error;  // set when nothing was read
  bool ok() const { return !error; }
};

// The whole file. A file larger than `largest` is refused rather than cut.
FileBytes read_whole_file(const std::filesystem::path& path, std::size_t largest);
inline FileBytes read_whole_file(const std::filesystem::path& path, FileKind kind) {
  return read_whole_file(path, largest_file_size(kind));
}

// The file's first into.size() bytes (fewer when it is shorter) into `into`,
// leaving the rest of `into` as it was; what follows in the file is not read.
// Returns the count read, or the error.
struct FileStart {
  std::size_t count = 0;
  std::optional<FileError> error;
  bool ok() const { return !error; }
};
FileStart read_file_start(const std::filesystem::path& path, std::span<std::uint8_t> into);

// NAME in DIRECTORY as the game finds its files: the exact name when it
// exists, otherwise an entry whose name differs only in case (the files may
// come from a system that ignores case), otherwise the exact name.
std::filesystem::path game_file_path(const std::filesystem::path& directory, std::string_view name);

// A game file read whole, found by game_file_path; e.g. a host's
// read_game_file(".", "HEAD_A.BIN", FileKind::image).
inline FileBytes read_game_file(const std::filesystem::path& directory, std::string_view name,
                                FileKind kind) {
  return read_whole_file(game_file_path(directory, name), kind);
}

}  // namespace botnim
