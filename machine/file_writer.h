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
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/file_error.h"

namespace botnim {

// What a target may be: anything above, or (for the program's own files,
// such as CONFIG.BOT) only a regular file or a new one; `game_file` is the
// game's own save of one of its files, the one write a guard lets through.
enum class WriteTarget { any, regular_file, game_file };

// A program that runs the game guards the game's files (its pictures and
// CONFIG.BOT) against its outputs: while a guard is set, every writer but
// the game's own save asks it first, and a target it gives a reason for
// ("the game's HEAD_A.BIN") is refused and left alone. One guard at a time;
// it returns nullopt for a target it has nothing against.
using WriteGuard = std::function<std::optional<std::string>(const std::filesystem::path&)>;
void set_write_guard(WriteGuard guard);  // an empty one removes it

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
  bool can_rewrite() const { return !temporary_.empty() || placed_; }

  // Appends the bytes. After the first failure every call fails and finish()
  // reports it. To a regular file each call is whole or not at all: bytes
  // of a call that fails half way (a full disk, the file size limit) are
  // cut off again, so the file ends where the last whole call ended.
  bool write(std::span<const std::uint8_t> bytes);
  bool write(std::string_view text);
  // Overwrites bytes already written, at `offset` from the start; only when
  // can_rewrite().
  bool write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);

  // For a file written to a temporary file: syncs what was written so far
  // and puts it in place of the target now, rather than at finish(); later
  // writes go straight to the target, which from now on is the writer's own
  // and stays when the writer gives up. False, with error() set, when it
  // could not be put in place.
  bool put_in_place();
  bool is_in_place() const { return placed_; }
  // The bytes written so far, and cutting them back to `size` (a regular
  // file only): later writes go on from there.
  std::uint64_t written() const { return written_; }
  bool truncate(std::uint64_t size);
  // Syncs the data written so far to the disk (a regular file only).
  bool sync();

  // Syncs and puts the file in place (or, for a device, closes it). The
  // first error of the whole write, if any.
  std::optional<FileError> finish();

  const std::optional<FileError>& error() const { return error_; }
  const std::filesystem::path& target() const { return target_; }

 private:
  void open_directly();
  void fail(std::string action, int number);
  void abandon();
  bool rename_into_place();

  std::filesystem::path target_;
  std::filesystem::path temporary_;  // empty when writing the target directly
  int temporary_slot_ = -1;          // where a signal handler finds it
  int fd_ = -1;
  bool in_place_ = false;  // an existing file written where it is
  bool placed_ = false;    // the temporary file already put in place
  std::uint64_t written_ = 0;
  std::optional<FileError> error_;
};

// A program that may be stopped by SIGTERM, SIGINT or SIGHUP at any moment
// (and has no handler of its own that ends it in order) calls this once: a
// temporary file being written is then removed before the signal ends the
// program as it would have.
void remove_temporary_files_on_stop_signals();

// Writes the bytes as the whole file, as FileWriter does.
std::optional<FileError> write_whole_file(const std::filesystem::path& target,
                                          std::span<const std::uint8_t> bytes,
                                          WriteTarget allowed = WriteTarget::any);
std::optional<FileError> write_whole_file(const std::filesystem::path& target,
                                          std::string_view text,
                                          WriteTarget allowed = WriteTarget::any);

}  // namespace botnim
