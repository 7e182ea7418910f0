/*
 * Draws four scenes one after another on a single headless machine and sets them out two by two in
 * one PNG. The scenes share that machine's screen, so each starts by laying the background over
 * what the last one left and ends by returning a copy of the screen. The drawing calls name no
 * machine; a PreviewMachine has to be alive around them. Its constructor loads the pictures first,
 * so a missing or misshapen file stops the work before anything is drawn.
 */
#include "tools/sprites/board_preview.h"

#include "figures/figures.h"
#include "figures/image_catalogue.h"
#include "figures/slot_template.h"
#include "hosts/headless/headless_backend.h"
#include "machine/machine.h"
#include "machine/services.h"
#include "tools/sprites/contact_sheet.h"
#include "tools/sprites/rgb_canvas.h"

namespace botnim::sprites {

namespace {

// The scenes are drawn the way the program draws: through the machine's
// services on a headless machine of their own, with the game's own figure
// drawing.
class PreviewMachine {
 public:
  explicit PreviewMachine(const std::filesystem::path& dir) {
    const auto pictures = load_game_pictures(dir);
    // at() finds every name, because load_game_pictures fills its map from this same catalogue or
    // throws.
    for (const ImageFile& file : image_catalogue())
      store_entry(sprites, file) = pictures.at(file.name);
    enter_graphics_mode();
  }
  const CgaScreen& screen() const { return machine_.screen(); }

  SpriteStore sprites;

 private:
  // The order of these three matters: members are built from top to bottom and destroyed in
  // reverse, machine_ takes backend_ and scope_ takes machine_.
  HeadlessBackend backend_;
  Machine machine_{backend_};
  MachineScope scope_{machine_};
};

// Copy, not exclusive-or, so that the pixels of the scene before are replaced and do not mix with
// the new ones.
void background(PreviewMachine& m) { put_image(0, 0, m.sprites.screen_image, ImageAction::copy); }

CgaScreen board_at_start(PreviewMachine& m) {
  background(m);
  SlotTable slots;
  set_up_board(slots, m.sprites);
  return m.screen();
}

CgaScreen menu_scene(PreviewMachine& m) {
  background(m);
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
  // The eleven lines fill rows 6 to 16, which leaves row 17 blank above the speed scale.
  int row = 6;
  for (const char* line : lines) print_at(row++, 8, line);
  print_at(18, 6, "<-> slower..........faster <+>");
  print_at(19, 6, " ____________________________ ");
  // Code 0x18 is the up arrow of code page 437. It must follow the underscores, which would
  // otherwise overwrite it; column 20 puts it under the fifth dot of the scale.
  print_at(19, 20, "\x18");
  print_at(22, 7, "A credit line of the menu");
  draw_figure({.x = 240, .y = 20, .head_frame = 2, .right_arm_frame = 1, .left_arm_frame = 8},
              m.sprites);
  return m.screen();
}

CgaScreen text_page_scene(PreviewMachine& m) {
  background(m);
  // Rows 3, 12 and 21 leave 3 when divided by 9 and become the headings.
  for (int row = 3; row <= 23; ++row)
    print_at(row, 2,
             row % 9 == 3 ? "A heading of the page:                "
                          : "Some lines of the page, 38 letters wide");
  return m.screen();
}

// Row 2's gunner in mid-shot at the first botling of its row, which has
// begun to blow up; the botling next to it already lies in pieces; others
// look around, raise arms and blink; row 3's gunner nods.
CgaScreen shot_scene(PreviewMachine& m) {
  // Called for what it draws on the machine; the copy it returns is dropped. Its slot table is
  // local, so the places below come from slot_template.
  board_at_start(m);
  const SlotTable& slots = slot_template;
  const SpriteStore& s = m.sprites;
  auto put = [](const ImageBuffer& image, int x, int y, ImageAction action = ImageAction::copy) {
    put_image(x, y, image, action);
  };
  const BotlingSlot gunner = slots[17];
  put(s.head_frames[6], gunner.x, gunner.y);
  put(s.fire_frames[5], gunner.x + 16, gunner.y + 18);
  const BotlingSlot target = slots[8];
  set_draw_colour(3);
  // A stroke starts every 8 pixels and runs from x + 3 back to x, which leaves gaps between the
  // strokes. The loop ends before the target's x + 11.
  for (int x = gunner.x + 38; x < target.x + 11; x += 8) {
    move_to(x + 3, gunner.y + 19);
    line_to(x, target.y + 19);
  }
  // Exclusive-or frames build on the pixels already there, so a later stage needs the earlier
  // frames first: 1 and 2 here, 1 to 4 on slot 10. Frame 5 on slot 9 is copied and needs nothing
  // beneath it.
  put(s.blow_frames[1], target.x, target.y, ImageAction::exclusive_or);
  put(s.blow_frames[2], target.x, target.y, ImageAction::exclusive_or);
  put(s.blow_frames[5], slots[9].x, slots[9].y);
  for (std::size_t frame = 1; frame <= 4; ++frame)
    put(s.blow_frames[frame], slots[10].x, slots[10].y, ImageAction::exclusive_or);
  // Gives the seven figures different poses while keeping right arms in frames 0 to 3 and left
  // arms in 5 to 8. Slot 3, for example, gets head 2, right arm 3 and left arm 6, and as a
  // multiple of 3 it also gets blink frame 2, put on after the figure so that it covers the open
  // eyes.
  for (int slot = 1; slot <= 7; ++slot) {
    BotlingSlot figure = slots[static_cast<std::size_t>(slot)];
    figure.head_frame = static_cast<std::int16_t>(slot - 1);
    figure.right_arm_frame = static_cast<std::int16_t>(slot % 4);
    figure.left_arm_frame = static_cast<std::int16_t>(5 + (slot + 2) % 4);
    draw_figure(figure, s);
    if (slot % 3 == 0)
      put(s.blink_frames[static_cast<std::size_t>(figure.head_frame)], figure.x, figure.y);
  }
  put(s.head_frames[7], slots[18].x, slots[18].y);
  put(s.head_frames[8], slots[15].x, slots[15].y);
  print_at(2, 6, "Row 2");
  print_at(2, 30, "Take 3");
  print_at(22, 7, "   Player 1              ");
  print_at(23, 7, "   Which Row:  1, 2, or 3?");
  return m.screen();
}

}  // namespace

void write_board_preview(const std::filesystem::path& dir, const std::filesystem::path& out,
                         int palette, int scale) {
  PreviewMachine machine(dir);
  // A braced list is evaluated from left to right, so the scenes are drawn in this order on the
  // shared screen.
  const CgaScreen scenes[] = {menu_scene(machine), text_page_scene(machine),
                              board_at_start(machine), shot_scene(machine)};
  const int gap = 4;
  const int w = screen_width * scale;
  const int h = screen_height * scale;
  RgbCanvas canvas(2 * w + gap, 2 * h + gap, Rgb{0x40, 0x40, 0x48});
  // The scenes go left to right, then down: scene 1 is at the top right, scene 2 at the bottom
  // left.
  for (int i = 0; i < 4; ++i)
    canvas.draw_screen(i % 2 * (w + gap), i / 2 * (h + gap), scenes[i], palette, scale);
  canvas.write_png(out);
}

}  // namespace botnim::sprites
