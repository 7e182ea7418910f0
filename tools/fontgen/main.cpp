// botnim-fontgen MAIN.psf SECOND.psf DRAWN.txt OUT.cpp: writes the C++ table
// of the PC's 8x8 code page 437 glyphs (see font_table.h for which source
// each glyph comes from). OUT.cpp is written beside itself and renamed into
// place, so a failed run leaves the last good table.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/fontgen/font_table.h"

namespace {

using namespace botnim::fontgen;

// A console font is a few KiB; the glyph text a few hundred lines.
constexpr std::size_t max_source_bytes = 1 << 20;

bool load_font(const char* path, PsfFont* font) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!read_source_file(path, max_source_bytes, &bytes, &error) ||
      !parse_psf1(bytes, font, &error)) {
    std::fprintf(stderr, "botnim-fontgen: %s: %s\n", path, error.c_str());
    return false;
  }
  return true;
}

// Written to a new file of our own beside the target, then renamed over it.
bool write_replacing(const std::string& path, const std::string& text) {
  std::string temporary = path + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    ok = wrote > 0;
    if (ok) done += static_cast<std::size_t>(wrote);
  }
  // mkstemp makes the file 0600; the table is an ordinary build product.
  ok = ::fchmod(fd, 0644) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  std::remove(temporary.c_str());  // ours: made by mkstemp above
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: botnim-fontgen MAIN.psf SECOND.psf DRAWN.txt OUT.cpp\n");
    return 2;
  }
  PsfFont main_font;
  PsfFont second_font;
  if (!load_font(argv[1], &main_font) || !load_font(argv[2], &second_font)) return 1;
  std::vector<std::uint8_t> drawn_bytes;
  std::map<int, DrawnGlyph> drawn;
  std::string error;
  if (!read_source_file(argv[3], max_source_bytes, &drawn_bytes, &error) ||
      !parse_drawn_glyphs(std::string(drawn_bytes.begin(), drawn_bytes.end()), &drawn, &error)) {
    std::fprintf(stderr, "botnim-fontgen: %s: %s\n", argv[3], error.c_str());
    return 1;
  }
  FontTable table;
  if (!build_font_table(main_font, second_font, drawn, &table, &error)) {
    std::fprintf(stderr, "botnim-fontgen: %s\n", error.c_str());
    return 1;
  }
  if (!write_replacing(argv[4], font_table_source(table))) {
    std::fprintf(stderr, "botnim-fontgen: cannot write %s\n", argv[4]);
    return 1;
  }
  return 0;
}
