// The whole program on arbitrary keys and an arbitrary CONFIG.BOT: the input
// is the settings file (present or not, any six bytes) and then key codes,
// each byte a key (0 and 0xE0 take the next byte as their scan code). Every
// run must end by the program's own exit with status 0, or by the keys
// running out, never by a fault; an exit must leave CONFIG.BOT of six bytes.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "machine/image_buffer.h"
#include "tools/replay/replay.h"

namespace {

using namespace botnim;
namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A game directory with the 42 pictures, made once per process.
const fs::path& directory() {
  static const fs::path path = [] {
    fs::path p = fs::temp_directory_path() / ("botnim_fuzz_run_" + std::to_string(::getpid()));
    fs::create_directories(p);
    struct Kind {
      const char* stem;
      int count, width, height;
    };
    const Kind kinds[] = {{"HEAD", 9, 24, 18},    {"BLINK", 9, 24, 18}, {"BODY", 0, 24, 27},
                          {"BLOW", 6, 24, 42},    {"ARMS", 10, 10, 18}, {"FIRE", 6, 24, 18},
                          {"SCREEN", 0, 320, 200}};
    std::uint8_t fill = 0x1B;
    for (const Kind& kind : kinds) {
      ImageBuffer image = make_image(kind.width, kind.height);
      for (std::size_t i = 4; i < image.bytes.size(); ++i) image.bytes[i] = fill;
      fill = static_cast<std::uint8_t>(fill * 5 + 3);
      if (kind.count == 0) {
        write_file(p / (std::string(kind.stem) + ".BIN"), image.bytes);
        continue;
      }
      for (int i = 0; i < kind.count; ++i)
        write_file(p / (std::string(kind.stem) + "_" + static_cast<char>('A' + i) + ".BIN"),
                   image.bytes);
    }
    return p;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput in(data, size);
  const fs::path config = directory() / "CONFIG.BOT";
  fs::remove(config);
  const std::uint8_t how = in.byte();
  std::vector<std::uint8_t> settings;
  for (int i = 0; i < 6; ++i) settings.push_back(in.byte());
  if (how & 1) write_file(config, settings);

  ReplayOptions options;
  options.directory = directory();
  options.clock_seconds = 0;
  options.max_ms = 24LL * 3'600'000;  // a day of virtual time at most
  while (!in.empty() && options.keys.keys.size() < 200) {
    ScriptedKey key;
    const std::uint8_t code = in.byte();
    key.codes = {code};
    if (code == 0 || code == 0xE0) key.codes.push_back(in.byte());
    options.keys.keys.push_back(key);
  }

  const ReplayResult result = run_replay(options);
  fuzz::check(result.ending == ReplayResult::Ending::program_ended ||
                  result.ending == ReplayResult::Ending::script_ended,
              "the run ended neither by itself nor by running out of keys");
  if (result.ending == ReplayResult::Ending::program_ended) {
    fuzz::check(result.exit_status == 0, "the program ended with a status other than 0");
    fuzz::check(fs::file_size(config) == 6, "the program ended without six bytes of settings");
  }
  return 0;
}
