#pragma once
// The file a recording streams into. It is opened when the run starts, so
// that a path that cannot be written is known before the game; each piece
// is then written straight to it and synced to the disk, so that a run that
// is killed leaves every key it had read. The first failed write is kept as
// a message; later pieces are not tried, and the game goes on.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace botnim::host {

class RecordingFile {
 public:
  // Opens `path` for a new recording: a new file, or an existing regular
  // file (emptied), never through a symlink, never a device or a pipe. On
  // failure returns null with the reason in *error.
  static std::unique_ptr<RecordingFile> open(const std::filesystem::path& path, std::string* error);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Writes and syncs `text`. Returns false when this write failed (the
  // first failure); false too, untried, after an earlier one.
  bool append(std::string_view text);
  // The first write that failed, with its reason.
  const std::optional<std::string>& failure() const { return failure_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  RecordingFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::filesystem::path path_;
  std::optional<std::string> failure_;
};

}  // namespace botnim::host
