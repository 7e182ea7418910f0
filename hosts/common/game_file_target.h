#pragma once
// Outputs must never land on the game's own files (its pictures and
// CONFIG.BOT): the window's recording and the replay tool's trace, pictures
// and sound are each checked against them before anything is written.
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace botnim::host {

// What `path` would replace of the game's files in `game_directory`: "the
// game's NAME" when it names one of `game_files` there (as the game finds
// them, regardless of case, whichever way the directory is named), "one of
// the game's files under another name" when it is one of them by a link;
// nullopt when it is none of them.
std::optional<std::string> game_file_named_by(const std::filesystem::path& path,
                                              const std::filesystem::path& game_directory,
                                              std::span<const std::string> game_files);

// Whether both paths name one file that exists (the same device and inode:
// a hard link or a symbolic link to it counts).
bool same_existing_file(const std::filesystem::path& a, const std::filesystem::path& b);

// Guards the game's files in `game_directory` against every writer of the
// process (set_write_guard) while it lives.
class GameFilesGuard {
 public:
  GameFilesGuard(std::filesystem::path game_directory, std::vector<std::string> game_files);
  ~GameFilesGuard();
  GameFilesGuard(const GameFilesGuard&) = delete;
  GameFilesGuard& operator=(const GameFilesGuard&) = delete;
};

}  // namespace botnim::host
