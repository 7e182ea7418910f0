#pragma once
// The file a recording streams into, through the file writer (so it refuses
// what every output refuses: a directory, a link, a device or a pipe, a file
// with no write bit or with more than one name). Nothing is opened before
// the game is sure to run (start()): a run that never starts leaves the path
// as it was. A new file is then made at once; an existing one stays as it
// was until the first key is written (its lines meanwhile go to a temporary
// file beside it), so that a run with no key never empties an old
// recording. Each piece is written with one write, whole or not at all, and
// synced to the disk, so a run that is killed leaves every key it had read.
// The first failed write is kept as a message; later pieces are not tried,
// and the game goes on.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "machine/file_writer.h"

namespace botnim::host {

class RecordingFile {
 public:
  // Why `path` cannot take a recording (or an end screen), asked of the
  // writer without changing anything at the path; nullopt when it can.
  static std::optional<std::string> refusal(const std::filesystem::path& path);

  explicit RecordingFile(std::filesystem::path path) : path_(std::move(path)) {}
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Opens the file, once the game is sure to run, and writes what was
  // appended before. False (with failure() set) when it cannot be opened.
  bool start();
  bool started() const { return started_; }
  // Writes and syncs `text` (held until start()). `key` tells a piece that
  // holds a key: the first one puts the recording in place of an old file.
  // Returns false when this write failed (the first failure); false too,
  // untried, after an earlier one.
  bool append(std::string_view text, bool key = false);
  // Whether the recording is at its path: a new file from the start, an
  // old one replaced from the first key on.
  bool in_place() const { return placed_; }
  // The bytes written so far, and going back to an earlier size (a piece
  // written that the recording must not hold after all).
  std::uint64_t size() const { return writer_ ? writer_->written() : held_.size(); }
  bool cut_back_to(std::uint64_t size);
  // Ends the recording: one that never replaced an old file gives up and
  // leaves it as it was.
  void finish();

  // The first write that failed, with its reason.
  const std::optional<std::string>& failure() const { return failure_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  bool write_now(std::string_view text);

  std::filesystem::path path_;
  std::optional<FileWriter> writer_;
  bool started_ = false;
  bool placed_ = false;
  std::string held_;
  std::optional<std::string> failure_;
};

}  // namespace botnim::host
