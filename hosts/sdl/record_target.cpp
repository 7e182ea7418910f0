#include "hosts/sdl/record_target.h"

#include "hosts/common/game_file_target.h"

namespace botnim::sdl {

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
      if (std::filesystem::weakly_canonical(own, ignored) ==
              std::filesystem::weakly_canonical(*path, ignored) ||
          host::same_existing_file(own, *path))
        return refuse("the program's own " + own.string());
    }
  }
  return target;
}

}  // namespace botnim::sdl
