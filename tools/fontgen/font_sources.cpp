#include "tools/fontgen/font_sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace botnim::fontgen {

bool parse_psf1(const std::vector<std::uint8_t>& data, PsfFont* font, std::string* error) {
  if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) {
    *error = "not a PSF1 font";
    return false;
  }
  const std::size_t glyph_count = (data[2] & 1) ? 512 : 256;
  if ((data[2] & 2) == 0) {
    *error = "the font has no Unicode map";
    return false;
  }
  if (data[3] != 8) {
    *error = "the glyphs are not 8 rows tall";
    return false;
  }
  if (data.size() < 4 + glyph_count * 8) {
    *error = "the font is cut short";
    return false;
  }
  font->glyphs.assign(glyph_count, Glyph{});
  font->glyph_of.clear();
  for (std::size_t g = 0; g < glyph_count; ++g)
    for (std::size_t r = 0; r < 8; ++r) font->glyphs[g][r] = data[4 + g * 8 + r];
  // The map: for each glyph its code points, 16-bit each, ending in 0xFFFF;
  // 0xFFFE starts combining sequences, of no use to a table of single codes.
  std::size_t pos = 4 + glyph_count * 8;
  std::size_t glyph = 0;
  bool first = true;
  bool in_sequence = false;
  while (glyph < glyph_count && pos + 1 < data.size()) {
    const auto value = static_cast<std::uint32_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    if (value == 0xFFFF) {
      ++glyph;
      first = true;
      in_sequence = false;
    } else if (value == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      if (first) font->glyph_of.emplace(value, glyph);
      first = false;
    }
  }
  if (glyph < glyph_count) {
    *error = "the Unicode map is cut short";
    return false;
  }
  return true;
}

namespace {

bool parse_code_point(const std::string& word, std::uint32_t* code_point) {
  if (word.size() < 6 || word.size() > 8 || word.compare(0, 2, "U+") != 0) return false;
  std::uint32_t value = 0;
  for (std::size_t i = 2; i < word.size(); ++i) {
    const char c = word[i];
    const int digit = (c >= '0' && c <= '9') ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (digit < 0) return false;
    value = value * 16 + static_cast<std::uint32_t>(digit);
  }
  *code_point = value;
  return true;
}

}  // namespace

bool parse_drawn_glyphs(const std::string& text, std::map<int, DrawnGlyph>* glyphs,
                        std::string* error) {
  std::istringstream in(text);
  std::string line;
  int line_number = 0;
  int code = -1;
  int rows_read = 8;
  DrawnGlyph glyph;
  const auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(line_number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++line_number;
    if (rows_read < 8) {
      if (line.size() != 8) return fail("a glyph row is 8 pixels, X or .");
      std::uint8_t row = 0;
      for (char c : line) {
        if (c != 'X' && c != '.') return fail("a glyph row is 8 pixels, X or .");
        row = static_cast<std::uint8_t>((row << 1) | (c == 'X' ? 1 : 0));
      }
      glyph.rows[static_cast<std::size_t>(rows_read++)] = row;
      if (rows_read == 8) glyphs->emplace(code, glyph);
      continue;
    }
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string keyword;
    std::string code_point;
    std::string mark;
    std::string rest;
    words >> keyword >> code >> code_point;
    const bool complete = static_cast<bool>(words);
    words >> mark >> rest;
    if (keyword != "glyph" || !complete || code < 0 || code > 255 ||
        !parse_code_point(code_point, &glyph.code_point) || !(mark.empty() || mark == "mended") ||
        !rest.empty())
      return fail("expected \"glyph CODE U+XXXX\" or \"glyph CODE U+XXXX mended\"");
    glyph.mends_font = mark == "mended";
    if (glyphs->count(code) != 0) return fail("code " + std::to_string(code) + " drawn twice");
    rows_read = 0;
  }
  if (rows_read < 8) return fail("the last glyph has fewer than 8 rows");
  return true;
}

bool read_source_file(const std::string& path, std::size_t max_bytes,
                      std::vector<std::uint8_t>* bytes, std::string* error) {
  // Non-blocking, so that a FIFO in the way is refused rather than waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("cannot open: ") + std::strerror(errno);
    return false;
  }
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!ok) *error = "not a regular file";
  if (ok && static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    *error = "larger than " + std::to_string(max_bytes) + " bytes";
    ok = false;
  }
  bytes->clear();
  while (ok) {
    std::uint8_t chunk[4096];
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      *error = std::string("cannot read: ") + std::strerror(errno);
      ok = false;
    } else if (got == 0) {
      break;
    } else if (bytes->size() + static_cast<std::size_t>(got) > max_bytes) {
      *error = "larger than " + std::to_string(max_bytes) + " bytes";
      ok = false;
    } else {
      bytes->insert(bytes->end(), chunk, chunk + got);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace botnim::fontgen
