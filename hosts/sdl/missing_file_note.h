#pragma once
// When the program could not load its image files it says only "Cannot Load
// Necessary Files."; the window adds a line on stderr naming the directory
// it looked in and the first file it could not open.
#include <filesystem>
#include <optional>
#include <string>

namespace botnim::sdl {

// The first of the game's image files, in load order, that cannot be opened
// for reading in `directory`.
std::optional<std::string> first_unreadable_image(const std::filesystem::path& directory);

// The note, e.g. "botnim: cannot open HEAD_A.BIN in /home/p/games (the game
// directory); start botnim where the game files are, ...". Started by the
// installed launcher (BOTNIM_INSTALLED_FILES set), it names where the game
// files are installed instead.
std::string missing_file_note(const std::filesystem::path& directory, const std::string& file);

}  // namespace botnim::sdl
