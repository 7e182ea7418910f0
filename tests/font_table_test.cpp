// The font table generator: which source each glyph comes from, the drawn
// glyphs' text, and the table the build made from Debian's console fonts.
#include "tools/fontgen/font_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "machine/cp437_font.h"

namespace botnim::fontgen {
namespace {

Glyph filled(std::uint8_t row) { return Glyph{row, row, row, row, row, row, row, row}; }

// A font whose glyph g is filled(g + 1) and names the code points given.
PsfFont font_with(std::initializer_list<std::pair<std::uint32_t, std::size_t>> names,
                  std::size_t glyph_count = 4) {
  PsfFont font;
  for (std::size_t g = 0; g < glyph_count; ++g)
    font.glyphs.push_back(filled(static_cast<std::uint8_t>(g + 1)));
  for (const auto& [code_point, glyph] : names) font.glyph_of[code_point] = glyph;
  return font;
}

// Every code point of code page 437 in the main font as glyph 0, but for
// the ones named in `except`.
PsfFont main_font_without(std::set<std::uint32_t> except) {
  PsfFont font = font_with({});
  for (std::uint32_t cp : cp437_code_points)
    if (except.count(cp) == 0) font.glyph_of[cp] = 0;
  return font;
}

DrawnGlyph drawn(std::uint32_t code_point, bool mends, std::uint8_t row) {
  DrawnGlyph glyph;
  glyph.code_point = code_point;
  glyph.mends_font = mends;
  glyph.rows = filled(row);
  return glyph;
}

TEST(FontTable, EachGlyphFromTheFirstSourceThatHasItAsItself) {
  // 205 is U+2550 (double horizontal), 16 U+25BA, 224 U+03B1.
  const PsfFont main_font = main_font_without({0x2550, 0x25BA});
  const PsfFont second = font_with({{0x2550, 2}, {0x03B1, 3}});
  const std::map<int, DrawnGlyph> glyphs = {{16, drawn(0x25BA, false, 0x11)},
                                            {224, drawn(0x03B1, true, 0x22)}};
  FontTable table;
  std::string error;
  ASSERT_TRUE(build_font_table(main_font, second, glyphs, &table, &error)) << error;
  EXPECT_EQ(table.glyphs['A'], filled(1));
  EXPECT_EQ(table.origin['A'], GlyphOrigin::main_font);
  EXPECT_EQ(table.glyphs[205], filled(3));
  EXPECT_EQ(table.origin[205], GlyphOrigin::second_font);
  EXPECT_EQ(table.glyphs[16], filled(0x11));
  EXPECT_EQ(table.origin[16], GlyphOrigin::drawn);
  // Mended: drawn wins over both fonts.
  EXPECT_EQ(table.glyphs[224], filled(0x22));
  EXPECT_EQ(table.origin[224], GlyphOrigin::drawn);
}

TEST(FontTable, RefusesGapsAndDrawnGlyphsThatHideAFontsOwn) {
  struct Case {
    const char* what;
    std::set<std::uint32_t> main_lacks;
    std::map<int, DrawnGlyph> glyphs;
    const char* error_part;
  } cases[] = {
      {"a code nobody has", {0x25BA}, {}, "code 16 (U+25BA) is in neither"},
      {"drawn over the main font's", {}, {{65, drawn(0x41, false, 1)}}, "a console font has it"},
      {"mended where no font has it", {0x25BA}, {{16, drawn(0x25BA, true, 1)}}, "marked mended"},
      {"drawn as another character", {0x25BA}, {{16, drawn(0x25C4, false, 1)}}, "drawn as U+25C4"},
  };
  for (const auto& c : cases) {
    FontTable table;
    std::string error;
    EXPECT_FALSE(
        build_font_table(main_font_without(c.main_lacks), font_with({}), c.glyphs, &table, &error))
        << c.what;
    EXPECT_NE(error.find(c.error_part), std::string::npos) << c.what << ": " << error;
  }
}

TEST(DrawnGlyphs, ParsesGlyphsAndSaysWhichLineIsWrong) {
  std::map<int, DrawnGlyph> glyphs;
  std::string error;
  const std::string eight_rows =
      "XXXXXXXX\n........\nX......X\n........\n"
      "........\n........\n........\n.......X\n";
  ASSERT_TRUE(parse_drawn_glyphs(
      "# drawn here\n\nglyph 16 U+25BA\n" + eight_rows + "\nglyph 224 U+03B1 mended\n" + eight_rows,
      &glyphs, &error))
      << error;
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_EQ(glyphs.at(16).code_point, 0x25BAu);
  EXPECT_FALSE(glyphs.at(16).mends_font);
  EXPECT_TRUE(glyphs.at(224).mends_font);
  EXPECT_EQ(glyphs.at(16).rows, (Glyph{0xFF, 0, 0x81, 0, 0, 0, 0, 0x01}));

  struct Case {
    std::string text;
    const char* error_start;
  } cases[] = {
      {"glyph 16 U+25BA\nXXXXXXX\n", "line 2:"},                    // a short row
      {"glyph 16 U+25BA\nXXXXXXXo\n", "line 2:"},                   // not X or .
      {"glyph 16 U+25BA\n" + eight_rows.substr(0, 27), "line 4:"},  // three rows, then the end
      {"glyph 256 U+25BA\n" + eight_rows, "line 1:"},               // no such code
      {"glyph 16 25BA\n" + eight_rows, "line 1:"},                  // no U+
      {"glyph 16 U+25BA mended twice\n" + eight_rows, "line 1:"},   // words after the mark
      {"glyph 16 U+25BA fixed\n" + eight_rows, "line 1:"},          // another mark
      {"picture 16 U+25BA\n" + eight_rows, "line 1:"},              // not a glyph
      {"glyph 16 U+25BA\n" + eight_rows + "glyph 16 U+25BA\n" + eight_rows, "line 10:"},
  };
  for (const auto& c : cases) {
    glyphs.clear();
    error.clear();
    EXPECT_FALSE(parse_drawn_glyphs(c.text, &glyphs, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error_start, 0), 0u) << c.text << " gave: " << error;
  }
}

// A PSF1 font of 256 glyphs with a Unicode map: glyph 1 names U+2500 and,
// as a look-alike, U+2550.
std::vector<std::uint8_t> psf_bytes(bool cut_map) {
  std::vector<std::uint8_t> bytes = {0x36, 0x04, 0x02, 0x08};
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < 8; ++r) bytes.push_back(static_cast<std::uint8_t>(g));
  const auto put = [&](std::uint16_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  for (int g = 0; g < 256; ++g) {
    if (g == 1) {
      put(0x2500);
      put(0x2550);
    } else if (g == 2) {
      put(0x0041);
      put(0xFFFE);  // a combining sequence: no single code point
      put(0x0042);
      put(0x0301);
    }
    put(0xFFFF);
  }
  if (cut_map) bytes.resize(bytes.size() - 4);
  return bytes;
}

TEST(PsfFont, KeepsEachCodePointItsOwnGlyphAndLeavesLookAlikesOut) {
  PsfFont font;
  std::string error;
  ASSERT_TRUE(parse_psf1(psf_bytes(false), &font, &error)) << error;
  ASSERT_EQ(font.glyphs.size(), 256u);
  EXPECT_EQ(font.glyphs[1], filled(1));
  EXPECT_EQ(font.glyph_of.at(0x2500), 1u);
  EXPECT_EQ(font.glyph_of.count(0x2550), 0u) << "a look-alike is no glyph of its own";
  EXPECT_EQ(font.glyph_of.at(0x0041), 2u);
  EXPECT_EQ(font.glyph_of.count(0x0042), 0u) << "a sequence names no single code point";

  const std::vector<std::uint8_t> whole = psf_bytes(false);
  const struct {
    std::vector<std::uint8_t> bytes;
    const char* error;
  } bad[] = {
      {psf_bytes(true), "the Unicode map is cut short"},
      {std::vector<std::uint8_t>(whole.begin(), whole.begin() + 1000), "the font is cut short"},
      {{0x36, 0x04, 0x00, 0x08}, "the font has no Unicode map"},
      {{0x36, 0x04, 0x02, 0x10}, "the glyphs are not 8 rows tall"},
      {{0x72, 0xB5, 0x4A, 0x86}, "not a PSF1 font"},  // PSF2's magic
  };
  for (const auto& c : bad) {
    EXPECT_FALSE(parse_psf1(c.bytes, &font, &error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(FontSourceFile, ReadsRegularFilesOnlyAndBounded) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("botnim-fontgen-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "glyphs.txt";
  std::ofstream(file) << "0123456789";
  const auto fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::vector<std::uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(read_source_file(file, 10, &bytes, &error)) << error;
  EXPECT_EQ(bytes.size(), 10u);
  EXPECT_FALSE(read_source_file(file, 9, &bytes, &error));
  EXPECT_EQ(error, "larger than 9 bytes");
  // A FIFO with no writer would block a plain open for ever.
  EXPECT_FALSE(read_source_file(fifo, 1 << 20, &bytes, &error));
  EXPECT_EQ(error, "not a regular file");
  EXPECT_FALSE(read_source_file(dir, 1 << 20, &bytes, &error));
  EXPECT_FALSE(read_source_file(dir / "missing", 1 << 20, &bytes, &error));
  EXPECT_EQ(error.rfind("cannot open: ", 0), 0u) << error;
  std::filesystem::remove_all(dir);
}

// The table the build made: a wrong glyph taken from a font shows as the
// picture of another code (Uni2-VGA8's 8x8 alpha is its sharp s, its
// double box pieces the single ones), so every code but the blanks has a
// glyph of its own.
TEST(BuiltFont, EveryCodeButTheBlanksHasAGlyphOfItsOwn) {
  std::map<std::array<std::uint8_t, 8>, int> first_code;
  for (int code = 0; code < 256; ++code) {
    const auto& glyph = cp437_font[static_cast<std::size_t>(code)];
    const bool blank = glyph == std::array<std::uint8_t, 8>{};
    if (code == 0 || code == 32 || code == 255) {
      EXPECT_TRUE(blank) << code;
      continue;
    }
    EXPECT_FALSE(blank) << code;
    const auto [where, added] = first_code.emplace(glyph, code);
    EXPECT_TRUE(added) << "code " << code << " shows the glyph of code " << where->second;
  }
}

}  // namespace
}  // namespace botnim::fontgen
