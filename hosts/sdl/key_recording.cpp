#include "hosts/sdl/key_recording.h"

#include <cstdio>
#include <fstream>

namespace botnim::sdl {

std::string key_token(const host::KeyCodes& codes) {
  const int first = codes.codes[0];
  if (codes.length == 2) {
    const std::string number = std::to_string(codes.codes[1]);
    return first == 0xE0 ? "exte0:" + number : "ext:" + number;
  }
  switch (first) {
    case 8:
      return "BACKSPACE";
    case 9:
      return "TAB";
    case 13:
      return "ENTER";
    case 27:
      return "ESC";
    case 32:
      return "SPACE";
    default:
      break;
  }
  // '#' would start a comment at the start of a line.
  if (first >= 33 && first <= 126 && first != '#') return std::string(1, static_cast<char>(first));
  return "code:" + std::to_string(first);
}

std::string key_recording_text(const KeyRecording& recording) {
  std::string text = "# Botling Nim, played in the window: botnim-replay --keys-file FILE\n";
  text += "# seed " + std::to_string(recording.seed) + "\n";
  if (recording.settings) {
    text += "# the game directory's CONFIG.BOT at start:";
    char byte[4];
    for (const std::uint8_t b : *recording.settings) {
      std::snprintf(byte, sizeof byte, " %02x", b);
      text += byte;
    }
    text += "\n";
  } else {
    text += "# the game directory had no CONFIG.BOT at start\n";
  }
  text += "# each key: the virtual time it arrived at, then its wait after the\n";
  text += "# previous key was read, and the key\n";
  char at[48];
  for (const DeliveredKey& key : recording.keys) {
    std::snprintf(at, sizeof at, "# at %.3f ms\n", static_cast<double>(key.at) / 1e6);
    text += at;
    text += "wait:" + std::to_string(key.wait_ms) + " " + key_token(key.codes) + "\n";
  }
  if (recording.trailing_wait_ms > 0)
    text += "wait:" + std::to_string(recording.trailing_wait_ms) + "\n";
  return text;
}

bool write_key_recording(const std::filesystem::path& file, const KeyRecording& recording,
                         std::string* error) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) out << key_recording_text(recording);
  if (out) out.close();
  if (!out) {
    if (error) *error = "cannot write the recording " + file.string();
    return false;
  }
  return true;
}

}  // namespace botnim::sdl
