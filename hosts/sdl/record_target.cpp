#include "hosts/sdl/record_target.h"

#include <sys/stat.h>

#include <vector>

#include "hosts/common/game_file_target.h"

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
  for (const auto* path : {&target.keys, &target.end_screen}) {
    const char* what = path == &target.keys ? "the recording" : "its end screen";
    auto refuse = [&](const std::string& reason) -> std::optional<RecordTarget> {
      if (error)
        *error = "--record: " + std::string(what) + " " + path->string() + " would be " + reason +
                 "; give a path outside the game's files";
      return std::nullopt;
    };
    if (const auto clash = host::game_file_named_by(*path, game_directory, game_files))
      return refuse(*clash);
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
