#pragma once
// The content of CONFIG.BOT: three little-endian signed 16-bit words.
#include <cstdint>

namespace botnim {

struct Settings {
  std::int16_t delay_count = 5000;
  std::int16_t palette = 2;
  std::int16_t speed_mark = 1;
};

}  // namespace botnim
