#pragma once
// When the program could not load its image files it says only "Cannot Load
// Necessary Files."; the window adds a line on stderr naming the directory
// it looked in and the first file that failed, as the program reported it.
#include <filesystem>
#include <string>

namespace botnim::sdl {

// The note, e.g. "botnim: cannot open HEAD_A.BIN in /home/p/games (the game
// directory); start botnim where the game files are, ...". Started by the
// installed launcher (BOTNIM_INSTALLED_FILES set), it names where the game
// files are installed instead.
std::string missing_file_note(const std::filesystem::path& directory, const std::string& file);

}  // namespace botnim::sdl
