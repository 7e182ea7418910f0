#pragma once
// The state of one run of the program, composed of each room's records: the
// shell's options, speed setting and settings record, the game's records,
// and the figures' slot table and loaded pictures. A run starts from a fresh
// ProgramState{}; whoever runs the program owns it and hands it in.
#include <cstdint>
#include <optional>

#include "figures/botling_slot.h"
#include "figures/sprite_store.h"
#include "game/game_records.h"
#include "machine/file_error.h"
#include "shell/settings_record.h"
#include "shell/speed_setting.h"

namespace botnim {

struct ProgramState {
  GameOptions options;
  std::int16_t delay_count = slowest_delay_count;  // inner count of busy_delay
  std::int16_t speed_mark = first_speed_mark;      // marker under the menu's speed ruler
  Settings settings;            // holds 5000, 2, 1 from load until the file is read
  bool settings_read = false;   // the settings file was read (or found missing)
  bool settings_taken = false;  // ... and the live values come from it or its defaults
  GameRecords game;
  SlotTable slots;
  SpriteStore sprites;
  // Why CONFIG.BOT was not written at the end, when it was not.
  std::optional<FileError> settings_not_saved;
};

}  // namespace botnim
