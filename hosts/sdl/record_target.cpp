#include "hosts/sdl/record_target.h"

#include <sys/stat.h>

#include <vector>

#include "machine/text_format.h"

namespace botnim::sdl {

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

// The directory a path is in, as the file system has it (symlinks and
// "..", resolved), for comparing with the game directory.
std::filesystem::path directory_of(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::weakly_canonical(path.parent_path(), ignored);
}

}  // namespace

std::filesystem::path end_screen_path(const std::filesystem::path& keys) {
  std::filesystem::path end = keys;
  end.replace_extension(".png");
  if (end == keys) end.replace_extension(".end.png");
  return end;
}

std::optional<RecordTarget> record_target(const std::filesystem::path& given,
                                          const std::filesystem::path& start_directory,
                                          const std::filesystem::path& game_directory,
                                          std::span<const std::string> game_files,
                                          std::span<const std::filesystem::path> own_files,
                                          std::string* error) {
  const std::filesystem::path keys =
      (given.is_absolute() ? given : start_directory / given).lexically_normal();
  RecordTarget target{keys, end_screen_path(keys)};

  std::error_code ignored;
  const std::filesystem::path game = std::filesystem::weakly_canonical(game_directory, ignored);
  // The game's files as they stand in the game directory, found as the
  // program finds them (regardless of case), by what they are.
  std::vector<FileIdentity> present;
  for (std::filesystem::directory_iterator it(game, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    for (const std::string& name : game_files) {
      if (!same_ignoring_case(it->path().filename().string(), name)) continue;
      if (const auto id = identity_of(it->path())) present.push_back(*id);
    }
  }

  for (const auto* path : {&target.keys, &target.end_screen}) {
    const char* what = path == &target.keys ? "the recording" : "its end screen";
    auto refuse = [&](const std::string& reason) -> std::optional<RecordTarget> {
      if (error)
        *error = "--record: " + std::string(what) + " " + path->string() + " would be " + reason +
                 "; give a path outside the game's files";
      return std::nullopt;
    };
    if (directory_of(*path) == game) {
      for (const std::string& name : game_files)
        if (same_ignoring_case(path->filename().string(), name))
          return refuse("the game's " + name);
    }
    if (const auto id = identity_of(*path)) {
      for (const FileIdentity& file : present)
        if (file.device == id->device && file.inode == id->inode)
          return refuse("one of the game's files under another name");
    }
    for (const std::filesystem::path& own : own_files) {
      const auto own_id = identity_of(own);
      const auto id = identity_of(*path);
      if (std::filesystem::weakly_canonical(own, ignored) ==
              std::filesystem::weakly_canonical(*path, ignored) ||
          (own_id && id && own_id->device == id->device && own_id->inode == id->inode))
        return refuse("the program's own " + own.string());
    }
  }
  return target;
}

}  // namespace botnim::sdl
