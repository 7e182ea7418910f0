#include "tools/sprites/contact_sheet.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "figures/image_catalogue.h"
#include "machine/text_format.h"
#include "tools/sprites/picture_files.h"
#include "tools/sprites/rgb_canvas.h"
#include "tools/sprites/sprite_png.h"

namespace botnim::sprites {

namespace {

constexpr Rgb sheet_background{0x40, 0x40, 0x48};
constexpr Rgb frame_colour{0x80, 0x80, 0x88};
constexpr Rgb label_colour{0xE0, 0xE0, 0xE0};
constexpr int picture_scale = 2;
constexpr int cell_width = 64;  // a seven-letter label (BLINK_A) and a gap
constexpr int margin = 8;
constexpr int panel_width = 2 * margin + 10 * cell_width;

std::filesystem::path find_in(const std::filesystem::path& dir, const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    if (same_ignoring_case(entry.path().filename().string(), name)) return entry.path();
  }
  if (error) throw ToolError(dir.string() + ": cannot read the directory");
  return dir / name;  // reading it reports the missing file
}

std::string label_of(const std::string& name) { return name.substr(0, name.find('.')); }

// The groups of the sheet, a line each: heads, blinks, arms, fire frames and
// the body, blow-ups, and the screen.
std::vector<std::vector<std::string>> sheet_lines() {
  std::vector<std::vector<std::string>> lines(6);
  for (const ImageFile& file : image_catalogue()) {
    std::size_t line = 5;
    switch (file.kind) {
      case ImageKind::head:
        line = 0;
        break;
      case ImageKind::blink:
        line = 1;
        break;
      case ImageKind::arm:
        line = 2;
        break;
      case ImageKind::fire:
      case ImageKind::body:
        line = 3;
        break;
      case ImageKind::blow:
        line = 4;
        break;
      case ImageKind::screen:
        break;
    }
    lines[line].push_back(file.name);
  }
  return lines;
}

int line_height(const std::vector<std::string>& line) {
  int tallest = 0;
  for (const std::string& name : line) tallest = std::max(tallest, find_picture_file(name)->height);
  const int scale = line.front() == "SCREEN.BIN" ? 1 : picture_scale;
  return 8 + 3 + tallest * scale + 1 + margin;
}

int panel_height() {
  int height = 2 * margin + 16;
  for (const auto& line : sheet_lines()) height += line_height(line);
  return height;
}

void draw_panel(RgbCanvas& canvas, int left, int top, int palette,
                const std::map<std::string, ImageBuffer>& pictures) {
  canvas.draw_text(left + margin, top + margin, "Palette " + std::to_string(palette), label_colour,
                   2);
  int y = top + margin + 16 + margin;
  for (const auto& line : sheet_lines()) {
    int x = left + margin;
    for (const std::string& name : line) {
      const ImageBuffer& image = pictures.at(name);
      const int scale = name == "SCREEN.BIN" ? 1 : picture_scale;
      const int w = image.width_bits() / 2 * scale;
      const int h = image.height() * scale;
      canvas.draw_text(x, y, label_of(name), label_colour);
      canvas.frame_rect(x, y + 10, w + 2, h + 2, frame_colour);
      canvas.draw_image(x + 1, y + 11, image, palette, scale);
      x += std::max(cell_width, w + margin);
    }
    y += line_height(line);
  }
}

}  // namespace

std::map<std::string, ImageBuffer> load_game_pictures(const std::filesystem::path& dir) {
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error))
    throw ToolError(dir.string() + ": no such directory");
  std::map<std::string, ImageBuffer> pictures;
  for (const PictureFile& file : picture_files()) {
    const std::filesystem::path path = find_in(dir, file.name);
    ImageBuffer image = read_image_file(path);
    if (image.width_bits() != 2 * file.width || image.height() != file.height)
      throw ToolError(path.string() + ": " + std::to_string(image.width_bits() / 2) + "x" +
                      std::to_string(image.height()) + ", but " + file.name + " is " +
                      std::to_string(file.width) + "x" + std::to_string(file.height));
    image.name = file.name;
    pictures.emplace(file.name, std::move(image));
  }
  return pictures;
}

void write_contact_sheet(const std::filesystem::path& dir, const std::filesystem::path& out) {
  const auto pictures = load_game_pictures(dir);
  const int height = panel_height();
  RgbCanvas canvas(2 * panel_width, 2 * height, sheet_background);
  for (int palette = 0; palette < 4; ++palette)
    draw_panel(canvas, palette % 2 * panel_width, palette / 2 * height, palette, pictures);
  canvas.write_png(out);
}

}  // namespace botnim::sprites
