#pragma once
// Where --record writes: the recording and, beside it, the end screen. Both
// are settled before the game starts, so that a path that cannot be used
// fails at once, and neither may be one of the game's own files.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace botnim::sdl {

struct RecordTarget {
  std::filesystem::path keys;        // the recording itself
  std::filesystem::path end_screen;  // the screen the run ended on, as PNG
};

// The end screen's name: the recording's with ".png" for its extension, or
// with ".end.png" when the recording's own name already ends in ".png".
std::filesystem::path end_screen_path(const std::filesystem::path& keys);

// `given` taken relative to `start_directory` (where botnim was started).
// Refused, with the reason in *error: a recording or an end screen that
// names one of `game_files` in `game_directory` (by name, regardless of
// case, or as the same file under another name), or one of `own_files`
// elsewhere (the window-state file: by path, or as the same file).
std::optional<RecordTarget> record_target(const std::filesystem::path& given,
                                          const std::filesystem::path& start_directory,
                                          const std::filesystem::path& game_directory,
                                          std::span<const std::string> game_files,
                                          std::span<const std::filesystem::path> own_files,
                                          std::string* error);

}  // namespace botnim::sdl
