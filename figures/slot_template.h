#pragma once
// The values every slot takes at the start of a game: botlings of rows 1-3
// 32 pixels apart at y 20, 70, 120, head at pose 2, right arm 1, left arm 8;
// gunners at (24, 20), (32, 70), (40, 120), head 4, right arm 3, left arm 6.
#include "figures/botling_slot.h"

namespace botnim {

extern const SlotTable slot_template;

}  // namespace botnim
