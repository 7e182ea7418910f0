#pragma once
// All of the program's state: plain records and flags that live for the whole
// run, as one value so that a test (or a new run in the same process) starts
// from the state of a freshly loaded program by assigning ProgramState{}.
#include <cstdint>

#include "figures/botling_slot.h"
#include "figures/sprite_store.h"
#include "game/game_records.h"
#include "shell/settings_record.h"

namespace botnim {

struct ProgramState {
  GameOptions options;
  std::int16_t delay_count = 32000;  // inner count of busy_delay; 1 fastest
  std::int16_t speed_mark = 1;       // marker under the menu's speed ruler
  std::int16_t files_ok = 0;
  Settings settings;  // holds 5000, 2, 1 from load until the file is read
  RowTally rows;
  ColumnSums column_sums;
  TurnState turn;
  SlotTable slots;
  SpriteStore sprites;
};

extern ProgramState program;

inline void reset_program_state() { program = ProgramState{}; }

}  // namespace botnim
