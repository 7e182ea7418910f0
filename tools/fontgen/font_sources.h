#pragma once
// The sources of the PC's 8x8 font table: PSF1 console fonts with a Unicode
// map, and a text file of glyphs drawn here for what those fonts lack.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace botnim::fontgen {

using Glyph = std::array<std::uint8_t, 8>;

struct PsfFont {
  std::vector<Glyph> glyphs;
  // Each code point to the glyph that names it first in its map entry; a
  // code point listed after another one is drawn as a look-alike of that
  // one (Uni2-VGA8 shows U+2550 with the glyph of U+2500), and is left out.
  std::map<std::uint32_t, std::size_t> glyph_of;
};

// Parses a PSF1 font of 8-row glyphs with a Unicode map; false with a
// message in *error when it is not one.
bool parse_psf1(const std::vector<std::uint8_t>& data, PsfFont* font, std::string* error);

struct DrawnGlyph {
  std::uint32_t code_point = 0;
  // Drawn in place of a console font's glyph that shows another character.
  bool mends_font = false;
  Glyph rows{};
};

// Parses the drawn glyphs' text: "glyph CODE U+XXXX" (with "mended" after
// it for one drawn in place of a font's wrong glyph) and eight rows of
// eight X or . each; # starts a comment line. False with the line's
// number in *error on anything else.
bool parse_drawn_glyphs(const std::string& text, std::map<int, DrawnGlyph>* glyphs,
                        std::string* error);

// A regular file's bytes, at most max_bytes; false with a message otherwise.
bool read_source_file(const std::string& path, std::size_t max_bytes,
                      std::vector<std::uint8_t>* bytes, std::string* error);

}  // namespace botnim::fontgen
