#include "tools/sprites/board_preview.h"

#include <map>
#include <string>

#include "figures/slot_template.h"
#include "machine/cp437_font.h"
#include "tools/sprites/contact_sheet.h"
#include "tools/sprites/rgb_canvas.h"

namespace botnim::sprites {

namespace {

using Pictures = std::map<std::string, ImageBuffer>;

std::string lettered(const char* prefix, int index) {
  return std::string(prefix) + static_cast<char>('A' + index) + ".BIN";
}

// Text as the game prints it: colour 3 on colour-0 cells, row and column
// counted from 1.
void print_at(CgaScreen& screen, int row, int column, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto& glyph = cp437_font[static_cast<unsigned char>(text[i])];
    const int left = (column - 1 + static_cast<int>(i)) * 8;
    const int top = (row - 1) * 8;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        if (CgaScreen::on_screen(left + x, top + y))
          screen.set_pixel(left + x, top + y,
                           (glyph[static_cast<std::size_t>(y)] & (0x80 >> x)) ? 3 : 0);
  }
}

void put(CgaScreen& screen, const Pictures& pictures, const std::string& name, int x, int y,
         ImageAction action = ImageAction::copy) {
  apply_image(screen, x, y, pictures.at(name), action);
}

void draw_figure(CgaScreen& screen, const Pictures& pictures, const BotlingSlot& slot) {
  put(screen, pictures, lettered("HEAD_", slot.head_frame), slot.x, slot.y);
  put(screen, pictures, "BODY.BIN", slot.x, slot.y + 18);
  put(screen, pictures, lettered("ARMS_", slot.right_arm_frame), slot.x + 16, slot.y + 18);
  put(screen, pictures, lettered("ARMS_", slot.left_arm_frame), slot.x, slot.y + 18);
}

CgaScreen board_at_start(const Pictures& pictures) {
  CgaScreen screen;
  put(screen, pictures, "SCREEN.BIN", 0, 0);
  for (int slot = 1; slot <= slot_count; ++slot)
    draw_figure(screen, pictures, slot_template[static_cast<std::size_t>(slot)]);
  return screen;
}

CgaScreen menu_scene(const Pictures& pictures) {
  CgaScreen screen;
  put(screen, pictures, "SCREEN.BIN", 0, 0);
  const char* lines[] = {"<1> Menu line one",
                         "<2> Menu line two",
                         "",
                         "<F1> Menu line",
                         "",
                         "<3> Option:       Value",
                         "<4> Option:       Value",
                         "<5> Option:       Value",
                         "",
                         "<6> Option:  Number 2",
                         "<7> Option:       Value"};
  int row = 6;
  for (const char* line : lines) print_at(screen, row++, 8, line);
  print_at(screen, 18, 6, "<-> slower..........faster <+>");
  print_at(screen, 19, 6, " ____________________________ ");
  print_at(screen, 19, 20, "\x18");
  print_at(screen, 22, 7, "A credit line of the menu");
  draw_figure(screen, pictures, BotlingSlot{240, 20, 1, 0, 2, 1, 1, 1, 8, 1, 0});
  return screen;
}

CgaScreen text_page_scene(const Pictures& pictures) {
  CgaScreen screen;
  put(screen, pictures, "SCREEN.BIN", 0, 0);
  for (int row = 3; row <= 23; ++row)
    print_at(screen, row, 2,
             row % 9 == 3 ? "A heading of the page:                "
                          : "Some lines of the page, 38 letters wide");
  return screen;
}

// Row 2's gunner in mid-shot at the first botling of its row, which has
// begun to blow up; the botling next to it already lies in pieces; others
// look around, raise arms and blink; row 3's gunner nods.
CgaScreen shot_scene(const Pictures& pictures) {
  CgaScreen screen = board_at_start(pictures);
  SlotTable slots = slot_template;
  const BotlingSlot gunner = slots[17];
  put(screen, pictures, "HEAD_G.BIN", gunner.x, gunner.y);
  put(screen, pictures, "FIRE_F.BIN", gunner.x + 16, gunner.y + 18);
  const BotlingSlot target = slots[8];
  for (int x = gunner.x + 38; x < target.x + 11; x += 8)
    for (int dx = 0; dx < 4; ++dx) screen.set_pixel(x + dx, gunner.y + 19, 3);
  put(screen, pictures, "BLOW_B.BIN", target.x, target.y, ImageAction::exclusive_or);
  put(screen, pictures, "BLOW_C.BIN", target.x, target.y, ImageAction::exclusive_or);
  put(screen, pictures, "BLOW_F.BIN", slots[9].x, slots[9].y);
  put(screen, pictures, "BLOW_B.BIN", slots[10].x, slots[10].y, ImageAction::exclusive_or);
  put(screen, pictures, "BLOW_C.BIN", slots[10].x, slots[10].y, ImageAction::exclusive_or);
  put(screen, pictures, "BLOW_D.BIN", slots[10].x, slots[10].y, ImageAction::exclusive_or);
  put(screen, pictures, "BLOW_E.BIN", slots[10].x, slots[10].y, ImageAction::exclusive_or);
  for (int slot = 1; slot <= 7; ++slot) {
    BotlingSlot figure = slots[static_cast<std::size_t>(slot)];
    figure.head_frame = static_cast<std::int16_t>(slot - 1);
    figure.right_arm_frame = static_cast<std::int16_t>(slot % 4);
    figure.left_arm_frame = static_cast<std::int16_t>(5 + (slot + 2) % 4);
    draw_figure(screen, pictures, figure);
    if (slot % 3 == 0)
      put(screen, pictures, lettered("BLINK_", figure.head_frame), figure.x, figure.y);
  }
  put(screen, pictures, "HEAD_H.BIN", slots[18].x, slots[18].y);
  put(screen, pictures, "HEAD_I.BIN", slots[15].x, slots[15].y);
  print_at(screen, 2, 6, "Row 2");
  print_at(screen, 2, 30, "Take 3");
  print_at(screen, 22, 7, "   Player 1              ");
  print_at(screen, 23, 7, "   Which Row:  1, 2, or 3?");
  return screen;
}

}  // namespace

void write_board_preview(const std::filesystem::path& dir, const std::filesystem::path& out,
                         int palette, int scale) {
  const Pictures pictures = load_game_pictures(dir);
  const CgaScreen scenes[] = {menu_scene(pictures), text_page_scene(pictures),
                              board_at_start(pictures), shot_scene(pictures)};
  const int gap = 4;
  const int w = screen_width * scale;
  const int h = screen_height * scale;
  RgbCanvas canvas(2 * w + gap, 2 * h + gap, Rgb{0x40, 0x40, 0x48});
  for (int i = 0; i < 4; ++i)
    canvas.draw_screen(i % 2 * (w + gap), i / 2 * (h + gap), scenes[i], palette, scale);
  canvas.write_png(out);
}

}  // namespace botnim::sprites
