// Turns two PSF1 console fonts into the C++ table of the PC's 8x8 code page
// 437 glyphs. The first font is indexed by code (code page 865, which differs
// from 437 only at 155, 157 and 175); the second carries a Unicode map, from
// which those three glyphs are taken.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

struct PsfFont {
  std::vector<std::array<std::uint8_t, 8>> glyphs;
  std::map<std::uint16_t, std::size_t> unicode_to_glyph;
};

bool load_psf1(const char* path, PsfFont& font, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) {
    error = std::string(path) + ": not a PSF1 font";
    return false;
  }
  const std::size_t glyph_count = (data[2] & 1) ? 512 : 256;
  const bool has_map = (data[2] & 2) != 0;
  if (data[3] != 8) {
    error = std::string(path) + ": glyphs are not 8 rows tall";
    return false;
  }
  if (data.size() < 4 + glyph_count * 8) {
    error = std::string(path) + ": truncated";
    return false;
  }
  font.glyphs.resize(glyph_count);
  for (std::size_t g = 0; g < glyph_count; ++g)
    for (std::size_t r = 0; r < 8; ++r) font.glyphs[g][r] = data[4 + g * 8 + r];
  if (has_map) {
    std::size_t pos = 4 + glyph_count * 8;
    std::size_t glyph = 0;
    bool in_sequence = false;
    while (glyph < glyph_count && pos + 1 < data.size()) {
      const auto value = static_cast<std::uint16_t>(data[pos] | (data[pos + 1] << 8));
      pos += 2;
      if (value == 0xFFFF) {
        ++glyph;
        in_sequence = false;
      } else if (value == 0xFFFE) {
        in_sequence = true;  // combining sequences are of no use here
      } else if (!in_sequence) {
        font.unicode_to_glyph.emplace(value, glyph);
      }
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: botnim-fontgen BASE.psf EXTRA.psf OUT.cpp\n");
    return 2;
  }
  PsfFont base;
  PsfFont extra;
  std::string error;
  if (!load_psf1(argv[1], base, error) || !load_psf1(argv[2], extra, error)) {
    std::fprintf(stderr, "botnim-fontgen: %s\n", error.c_str());
    return 1;
  }
  std::array<std::array<std::uint8_t, 8>, 256> table{};
  for (std::size_t code = 0; code < 256; ++code) table[code] = base.glyphs[code];
  // Code page 437 at the three places where code page 865 differs.
  const std::pair<std::size_t, std::uint16_t> cp437_only[] = {
      {155, 0x00A2}, {157, 0x00A5}, {175, 0x00BB}};
  for (const auto& [code, unicode] : cp437_only) {
    auto found = extra.unicode_to_glyph.find(unicode);
    if (found == extra.unicode_to_glyph.end()) {
      std::fprintf(stderr, "botnim-fontgen: %s has no glyph for U+%04X\n", argv[2], unicode);
      return 1;
    }
    table[code] = extra.glyphs[found->second];
  }
  std::FILE* out = std::fopen(argv[3], "w");
  if (!out) {
    std::fprintf(stderr, "botnim-fontgen: cannot write %s\n", argv[3]);
    return 1;
  }
  std::fprintf(out,
               "// Generated at build time from Debian's console fonts; do not edit.\n"
               "#include \"machine/cp437_font.h\"\n\n"
               "namespace botnim {\n\n"
               "const std::array<std::array<std::uint8_t, 8>, 256> cp437_font = {{\n");
  for (std::size_t code = 0; code < 256; ++code) {
    std::fprintf(out, "    {{");
    for (std::size_t r = 0; r < 8; ++r)
      std::fprintf(out, "0x%02X%s", table[code][r], r < 7 ? ", " : "");
    std::fprintf(out, "}},  // %zu\n", code);
  }
  std::fprintf(out, "}};\n\n}  // namespace botnim\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
