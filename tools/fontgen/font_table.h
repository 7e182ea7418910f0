#pragma once
// The 256 glyphs of code page 437, each from the first source that has it
// as itself: the glyphs drawn for this program where they mend a font's,
// the main console font, the second one, then the drawn ones that fill gaps.
#include <array>
#include <map>
#include <string>

#include "machine/cp437_code_points.h"
#include "tools/fontgen/font_sources.h"

namespace botnim::fontgen {

enum class GlyphOrigin { main_font, second_font, drawn };

struct FontTable {
  std::array<Glyph, 256> glyphs{};
  std::array<GlyphOrigin, 256> origin{};
};

// False with a message when a code has no glyph in any source, when a
// drawn glyph stands for a code a font already has without being marked as
// mending it (or is marked so for one no font has), or names another code
// point than the code's.
bool build_font_table(const PsfFont& main_font, const PsfFont& second_font,
                      const std::map<int, DrawnGlyph>& drawn, FontTable* table, std::string* error);

// The table as the C++ source of botnim::cp437_font.
std::string font_table_source(const FontTable& table);

}  // namespace botnim::fontgen
