#pragma once
// Files the program's reads and writes reach instead of, or besides, the
// game directory: a replay serves the settings a recording saw from memory
// and keeps what the program writes there; the window notes what its
// settings read returned. A name is matched regardless of case, as the
// game directory's files are.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/file_error.h"

namespace botnim {

class FileOverlay {
 public:
  virtual ~FileOverlay() = default;
  // A read of NAME into `into`: the outcome (opened, bytes read) when the
  // overlay answers it, nullopt to let the game directory's file be read.
  struct ReadOutcome {
    bool opened = false;
    std::size_t bytes_read = 0;
  };
  virtual std::optional<ReadOutcome> read(std::string_view name, std::span<std::uint8_t> into) = 0;
  // A write of NAME: when the overlay takes it, its outcome (an error, or
  // none); nullopt to let the game directory's file be written.
  using WriteOutcome = std::optional<FileError>;
  virtual std::optional<WriteOutcome> write(std::string_view name,
                                            std::span<const std::uint8_t> bytes) = 0;
  // After a read of the game directory's file: what it gave.
  virtual void was_read(std::string_view, bool /*opened*/, std::span<const std::uint8_t>) {}
};

// Files held in memory: each a name with its bytes, or with none for a file
// that is not there (reads fail, a write creates it).
class MemoryFiles : public FileOverlay {
 public:
  void hold(std::string_view name, std::optional<std::vector<std::uint8_t>> bytes);
  // The bytes held under NAME; nullopt when it is missing or not held.
  std::optional<std::vector<std::uint8_t>> bytes(std::string_view name) const;

  std::optional<ReadOutcome> read(std::string_view name, std::span<std::uint8_t> into) override;
  std::optional<WriteOutcome> write(std::string_view name,
                                    std::span<const std::uint8_t> bytes) override;

 private:
  // By name in upper case.
  std::map<std::string, std::optional<std::vector<std::uint8_t>>> files_;
};

}  // namespace botnim
