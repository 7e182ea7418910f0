// format_text and print_text with arbitrary formats and arguments.
//
// Half of the inputs are a raw format and arguments: the output may hold only
// characters of the format, digits, signs, blanks and the codes of the given
// arguments (or 0, which a directive without an argument takes); print_text then places at most the
// columns left up to column 40, each cell showing its character's glyph, and changes no pixel
// elsewhere. The arguments live in a buffer of exactly their number, so a read past them is caught
// by AddressSanitizer.
//
// The other half build a format from the directives the program uses ("%d",
// "%Nd", "%c", "%%") and plain characters, and compare the output with the C
// library's printf of the same pieces.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "machine/cp437_font.h"
#include "machine/text_format.h"

namespace {

using namespace botnim;

void check_characters(const std::string& format, const std::vector<int>& args,
                      const std::string& out) {
  for (const char c : out) {
    // A directive without an argument takes 0, so code 0 may appear too.
    bool allowed = format.find(c) != std::string::npos || (c >= '0' && c <= '9') || c == '-' ||
                   c == ' ' || c == '\0';
    for (const int arg : args)
      allowed = allowed || static_cast<unsigned char>(c) == static_cast<unsigned char>(arg & 0xFF);
    fuzz::check(allowed, "the output holds a character from neither format nor arguments");
  }
}

void check_printed(const std::string& format, const std::vector<int>& args, int row, int column,
                   const std::string& out) {
  Machine& m = fuzz::fuzz_machine();
  if (m.mode() != Machine::Mode::cga) enter_graphics_mode();
  auto& pixels = m.screen().pixels_unmarked();
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<std::uint8_t>((i / 3 + i / screen_width) & 3);
  const CgaScreen::Pixels before = pixels;

  set_text_position(row, column);
  print_text_args(format, std::span<const int>(args.data(), args.size()));

  const int placed =
      static_cast<int>(std::min<std::size_t>(out.size(), static_cast<std::size_t>(41 - column)));
  fuzz::check(m.text_row == row, "printing moved the text row");
  fuzz::check(m.text_column == column + placed, "the text column did not follow the output");
  fuzz::check(m.text_column <= 41, "text went past column 40");
  const auto& after = m.screen().pixels();
  for (int y = 0; y < screen_height; ++y) {
    for (int x = 0; x < screen_width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * screen_width + x);
      const int cell_row = y / 8 + 1;
      const int cell_column = x / 8 + 1;
      if (cell_row != row || cell_column < column || cell_column >= column + placed) {
        fuzz::check(after[i] == before[i], "a pixel outside the printed cells changed");
        continue;
      }
      const auto code =
          static_cast<unsigned char>(out[static_cast<std::size_t>(cell_column - column)]);
      const bool ink = (cp437_font[code][static_cast<std::size_t>(y % 8)] >> (7 - x % 8)) & 1;
      fuzz::check((after[i] != 0) == ink, "a printed cell does not show its character's glyph");
    }
  }
}

void fuzz_raw(fuzz::FuzzInput& in) {
  const int row = in.byte() % 27 - 1;  // also off the grid, to test the clamping
  const int column = in.byte() % 42 - 1;
  std::vector<int> args(in.byte() % 5);
  for (int& arg : args) arg = static_cast<int>(in.word() | (in.word() << 16));
  const auto rest = in.rest();
  const std::string format(rest.begin(), rest.end());

  const std::string out = format_text(format, std::span<const int>(args.data(), args.size()));
  check_characters(format, args, out);
  if (format.find('%') == std::string::npos)
    fuzz::check(out == format, "a format without directives did not print as it stands");
  check_printed(format, args, row < 1 ? 1 : (row > 25 ? 25 : row),
                column < 1 ? 1 : (column > 40 ? 40 : column), out);
}

void fuzz_directives(fuzz::FuzzInput& in) {
  std::string format;
  std::string expected;
  std::vector<int> args;
  while (!in.empty() && format.size() < 200) {
    const std::uint8_t piece = in.byte();
    char buffer[64];
    switch (piece % 5) {
      case 0: {
        const char c = static_cast<char>(in.byte());
        if (c == '%') break;
        format += c;
        expected += c;
        break;
      }
      case 1: {
        const int value = static_cast<std::int16_t>(in.word());
        args.push_back(value);
        format += "%d";
        std::snprintf(buffer, sizeof buffer, "%d", value);
        expected += buffer;
        break;
      }
      case 2: {
        const int width = piece / 5 % 39 + 1;
        const int value = static_cast<int>(in.word() | (in.word() << 16));
        args.push_back(value);
        format += "%" + std::to_string(width) + "d";
        std::snprintf(buffer, sizeof buffer, "%*d", width, value);
        expected += buffer;
        break;
      }
      case 3: {
        const int value = in.word();
        args.push_back(value);
        format += "%c";
        expected += static_cast<char>(static_cast<unsigned char>(value & 0xFF));
        break;
      }
      default:
        format += "%%";
        expected += '%';
        break;
    }
  }
  const std::string out = format_text(format, std::span<const int>(args.data(), args.size()));
  fuzz::check(out == expected, "the output differs from printf's for the same directives");
  check_printed(format, args, 1 + static_cast<int>(args.size() % 25),
                1 + static_cast<int>(format.size() % 40), out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  if (in.byte() & 1)
    fuzz_directives(in);
  else
    fuzz_raw(in);
  return 0;
}
