#include "hosts/common/game_file_target.h"

#include <sys/stat.h>

#include <vector>

#include "machine/file_writer.h"
#include "machine/text_format.h"

namespace botnim::host {

namespace {

struct FileIdentity {
  dev_t device;
  ino_t inode;
};

std::optional<FileIdentity> identity_of(const std::filesystem::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

}  // namespace

bool same_existing_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  const auto first = identity_of(a);
  const auto second = identity_of(b);
  return first && second && first->device == second->device && first->inode == second->inode;
}

std::optional<std::string> game_file_named_by(const std::filesystem::path& path,
                                              const std::filesystem::path& game_directory,
                                              std::span<const std::string> game_files) {
  std::error_code ignored;
  const std::filesystem::path game = std::filesystem::weakly_canonical(game_directory, ignored);
  // The directory the path is in, as the file system has it (symlinks and
  // "..", resolved).
  const std::filesystem::path parent = std::filesystem::weakly_canonical(
      path.has_parent_path() ? path.parent_path() : std::filesystem::path("."), ignored);
  if (parent == game) {
    for (const std::string& name : game_files)
      if (same_ignoring_case(path.filename().string(), name)) return "the game's " + name;
  }
  const auto id = identity_of(path);
  if (!id) return std::nullopt;
  // The game's files as they stand in the game directory, by what they are.
  for (std::filesystem::directory_iterator it(game, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    for (const std::string& name : game_files) {
      if (!same_ignoring_case(it->path().filename().string(), name)) continue;
      if (same_existing_file(it->path(), path))
        return std::string("one of the game's files under another name");
    }
  }
  return std::nullopt;
}

GameFilesGuard::GameFilesGuard(std::filesystem::path game_directory,
                               std::vector<std::string> game_files) {
  set_write_guard([directory = std::move(game_directory),
                   names = std::move(game_files)](const std::filesystem::path& target) {
    return game_file_named_by(target, directory, names);
  });
}

GameFilesGuard::~GameFilesGuard() { set_write_guard({}); }

}  // namespace botnim::host
