#pragma once
// The robot figures: loading the images, setting up the board, the animation
// tick that brings the figures to life, and the delay that paces everything.
#include <cstdint>
#include <string>

#include "figures/botling_slot.h"
#include "figures/sprite_store.h"

namespace botnim {

// The pause of every animation frame, in units of busy_delay.
constexpr std::int16_t tick_count = 7;

// What the animation works on: the figures on the board, their pictures and
// the speed setting that paces every frame.
struct FigureStage {
  SlotTable& slots;
  const SpriteStore& sprites;
  std::int16_t delay_count;
};

// Loads all 42 image files of the game directory into `store`, each buffer
// of exactly its kind's size. False when any entry failed, after trying
// every one; *first_failed, when given, then names the first that failed.
bool load_sprites(SpriteStore& store, std::string* first_failed = nullptr);

// A figure at its place: head, body, right arm and left arm, each copied.
void draw_figure(const BotlingSlot& slot, const SpriteStore& sprites);

// Every slot from the template, and all 18 figures drawn.
void set_up_board(SlotTable& slots, const SpriteStore& sprites);

// One animation frame of slots first..last; `excluded` (0 for none) starts no
// random movement. Ends with busy_delay(tick_count).
void animation_tick(FigureStage& stage, std::int16_t first, std::int16_t last,
                    std::int16_t excluded);

// Busy wait of n x delay_count empty steps (none when either is 0 or below).
void busy_delay(std::int16_t delay_count, std::int16_t n);

}  // namespace botnim
