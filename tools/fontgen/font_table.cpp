#include "tools/fontgen/font_table.h"

#include <cstdio>

namespace botnim::fontgen {

namespace {

std::string hex_code_point(std::uint32_t code_point) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code_point));
  return text;
}

}  // namespace

bool build_font_table(const PsfFont& main_font, const PsfFont& second_font,
                      const std::map<int, DrawnGlyph>& drawn, FontTable* table,
                      std::string* error) {
  for (std::size_t code = 0; code < 256; ++code) {
    const std::uint32_t code_point = cp437_code_points[code];
    const auto drawn_glyph = drawn.find(static_cast<int>(code));
    const auto in_main = main_font.glyph_of.find(code_point);
    const auto in_second = second_font.glyph_of.find(code_point);
    const std::string name =
        "code " + std::to_string(code) + " (" + hex_code_point(code_point) + ")";
    if (drawn_glyph != drawn.end()) {
      // A drawn glyph only fills a gap, so that the fonts' own stay in use.
      if (drawn_glyph->second.code_point != code_point) {
        *error = name + " is drawn as " + hex_code_point(drawn_glyph->second.code_point);
        return false;
      }
      const bool in_a_font =
          in_main != main_font.glyph_of.end() || in_second != second_font.glyph_of.end();
      if (in_a_font && !drawn_glyph->second.mends_font) {
        *error = name + " is drawn, but a console font has it (\"mended\" if it is wrong there)";
        return false;
      }
      if (!in_a_font && drawn_glyph->second.mends_font) {
        *error = name + " is marked mended, but no console font has it";
        return false;
      }
      table->glyphs[code] = drawn_glyph->second.rows;
      table->origin[code] = GlyphOrigin::drawn;
    } else if (in_main != main_font.glyph_of.end()) {
      table->glyphs[code] = main_font.glyphs[in_main->second];
      table->origin[code] = GlyphOrigin::main_font;
    } else if (in_second != second_font.glyph_of.end()) {
      table->glyphs[code] = second_font.glyphs[in_second->second];
      table->origin[code] = GlyphOrigin::second_font;
    } else {
      *error = name + " is in neither console font and not drawn";
      return false;
    }
  }
  return true;
}

std::string font_table_source(const FontTable& table) {
  static const char* const origin_names[] = {"Uni2-VGA8", "FullGreek-VGA8",
                                             "assets/font/glyphs.txt"};
  std::string out =
      "// Generated at build time by botnim-fontgen from the console fonts\n"
      "// Uni2-VGA8 and FullGreek-VGA8 and the glyphs of assets/font/glyphs.txt.\n"
      "#include \"machine/cp437_font.h\"\n\n"
      "namespace botnim {\n\n"
      "const std::array<std::array<std::uint8_t, 8>, 256> cp437_font = {{\n";
  for (std::size_t code = 0; code < 256; ++code) {
    char line[96];
    const Glyph& g = table.glyphs[code];
    std::snprintf(
        line, sizeof line,
        "    {{0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}},  // %zu ", g[0],
        g[1], g[2], g[3], g[4], g[5], g[6], g[7], code);
    out += line;
    out += origin_names[static_cast<int>(table.origin[code])];
    out += '\n';
  }
  out += "}};\n\n}  // namespace botnim\n";
  return out;
}

}  // namespace botnim::fontgen
