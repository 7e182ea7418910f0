#pragma once
// The one way files are written. Nothing the program did not create is ever
// removed, and a file is never left half written or empty:
//
// - a new file, or an existing regular file, is written to a temporary file
//   made beside it (mkstemp), synced, and renamed into place once complete;
//   an existing file keeps its mode. An existing file is replaced only when
//   it could be written where it is: a read-only or immutable file, or one
//   of another user's that this user may not write, stays as it is;
// - a target that is not a regular file (a device such as /dev/null, a named
//   pipe) is written directly, opened without blocking: a pipe with no
//   reader fails at once;
// - a symbolic link is followed only to a device or a named pipe (so
//   /dev/stdout works); a link to a regular file, to a directory or to
//   nothing is refused and left alone, so no other file is ever replaced or
//   created through a link;
// - a directory is refused;
// - a file that may be written in a directory that may not (no temporary
//   file can be made beside it) is written where it is and cut to length.
//
// On any failure the target is as it was, and the temporary file, the one
// path the writer made, is removed.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

#include "machine/file_error.h"

namespace botnim {

// What a target may be: anything above, or (for the program's own files,
// such as CONFIG.BOT) only a regular file or a new one.
enum class WriteTarget { any, regular_file };

class FileWriter {
 public:
  // Opens the target for writing; error() says why when it cannot be.
  explicit FileWriter(std::filesystem::path target, WriteTarget allowed = WriteTarget::any);
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  // A writer not finished gives up: the target stays as it was.
  ~FileWriter();

  bool is_open() const { return fd_ >= 0; }
  // Whether the bytes go to a temporary regular file, where write_at can go
  // back over what was written (not so for a device or a pipe).
  bool can_rewrite() const { return !temporary_.empty(); }

  // Appends the bytes. After the first failure every call fails and finish()
  // reports it.
  bool write(std::span<const std::uint8_t> bytes);
  bool write(std::string_view text);
  // Overwrites bytes already written, at `offset` from the start; only when
  // can_rewrite().
  bool write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  // Syncs and puts the file in place (or, for a device, closes it). The
  // first error of the whole write, if any.
  std::optional<FileError> finish();

  const std::optional<FileError>& error() const { return error_; }
  const std::filesystem::path& target() const { return target_; }

 private:
  void open_directly();
  void fail(std::string action, int number);
  void abandon();

  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty when writing the target directly
  int fd_ = -1;
  bool in_place_ = false;  // an existing file written where it is
  std::uint64_t written_ = 0;
  std::optional<FileError> error_;
};

// Writes the bytes as the whole file, as FileWriter does.
std::optional<FileError> write_whole_file(const std::filesystem::path& target,
                                          std::span<const std::uint8_t> bytes,
                                          WriteTarget allowed = WriteTarget::any);
std::optional<FileError> write_whole_file(const std::filesystem::path& target,
                                          std::string_view text,
                                          WriteTarget allowed = WriteTarget::any);

}  // namespace botnim
