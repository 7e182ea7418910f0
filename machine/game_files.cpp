#include "machine/game_files.h"

#include <string>

#include "machine/file_overlay.h"
#include "machine/file_reader.h"
#include "machine/file_writer.h"
#include "machine/machine.h"

namespace botnim {

namespace {

// Only a regular file counts as opened, as on DOS, where a name is a file
// or nothing.
void trace_open(std::string_view name, const char* mode, bool ok) {
  machine().trace("open " + std::string(name) + " " + mode + (ok ? " ok" : " fail"));
}

}  // namespace

bool read_file_block(std::string_view name, std::span<std::uint8_t> into, std::size_t* bytes_read) {
  if (bytes_read) *bytes_read = 0;
  FileOverlay* overlay = machine().file_overlay();
  if (const auto held = overlay ? overlay->read(name, into) : std::nullopt) {
    trace_open(name, "rb", held->opened);
    if (bytes_read) *bytes_read = held->bytes_read;
    return held->opened;
  }
  const FileStart read = read_file_start(game_file_path(machine().game_directory(), name), into);
  trace_open(name, "rb", read.ok());
  if (overlay) overlay->was_read(name, read.ok(), into.first(read.ok() ? read.count : 0));
  if (!read.ok()) return false;
  if (bytes_read) *bytes_read = read.count;
  return true;
}

std::optional<FileError> write_file_block(std::string_view name,
                                          std::span<const std::uint8_t> bytes) {
  if (FileOverlay* overlay = machine().file_overlay()) {
    if (const auto held = overlay->write(name, bytes)) {
      trace_open(name, "wb", !held->has_value());
      return *held;
    }
  }
  FileWriter writer(game_file_path(machine().game_directory(), name), WriteTarget::game_file);
  trace_open(name, "wb", writer.is_open());
  writer.write(bytes);
  return writer.finish();
}

}  // namespace botnim
