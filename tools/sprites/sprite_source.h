#pragma once
// The picture sources: plain text, one character per pixel.
//
//   # a comment
//   picture HEAD_A.BIN 24x18 blink=BLINK_A.BIN
//   ........................   <- exactly 18 rows of exactly 24 characters
//
// Pixel characters: '.' colour 0, '1' '2' '3' colours 1-3; 'o' and '-' are
// eye pixels (colour 3; in the eyes-shut picture 'o' becomes 0 and '-' the
// lid line in colour 1); ':' is the pixel of the picture named by behind=,
// so an arm can show the torso behind it without copying it by hand.
//
// Options after the box:
//   blink=NAME        also makes NAME, this picture with its eyes shut
//   behind=NAME@X,Y   ':' takes NAME's pixel at (X + column, Y + row)
//   shown-after=NAME  the picture is what the screen shows after NAME and
//                     then this file are put with xor; the file holds the
//                     difference, this picture xor NAME's picture
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace botnim::sprites {

// An error in a source, its message starting with "file:line: ".
class SourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct SourcePicture {
  std::string file;  // where it was written, for messages
  int line = 0;      // of its "picture" line
  std::string name;  // the image file it becomes
  int width = 0;
  int height = 0;
  std::string blink;
  std::string behind;
  int behind_x = 0;
  int behind_y = 0;
  std::string shown_after;
  std::vector<std::string> rows;  // `height` rows of `width` pixel characters

  std::string where(int row = -1) const;  // "file:line" of the header or of a row
};

// The pixel characters a source may use.
bool is_pixel_character(char c);

// Parses one source text; `file` names it in messages. Throws SourceError.
std::vector<SourcePicture> parse_sprite_source(std::string_view text, const std::string& file);

// Every *.txt file of `dir`, in name order, parsed. Throws SourceError.
std::vector<SourcePicture> read_sprite_sources(const std::filesystem::path& dir);

// A source text of one plain picture (colours 0-3 only), as `import` writes it.
std::string format_sprite_source(const std::string& name, int width, int height,
                                 const std::vector<std::string>& rows);

}  // namespace botnim::sprites
