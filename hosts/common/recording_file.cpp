#include "hosts/common/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace botnim::host {

std::unique_ptr<RecordingFile> RecordingFile::open(const std::filesystem::path& path,
                                                   std::string* error) {
  auto fail = [&](const std::string& reason) -> std::unique_ptr<RecordingFile> {
    if (error) *error = "cannot record to " + path.string() + ": " + reason;
    return nullptr;
  };
  // Without blocking: a named pipe with no reader would otherwise hold the
  // start for ever. It is refused below like any other non-regular file.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int code = errno;
    // A named pipe without a reader fails with ENXIO, which says nothing
    // to a player; a symlink gives ELOOP ("Too many levels of symbolic
    // links"), which does.
    struct stat seen {};
    if (code == ENXIO && ::lstat(path.c_str(), &seen) == 0 && S_ISFIFO(seen.st_mode))
      return fail("not a regular file (a named pipe)");
    return fail(std::strerror(code));
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    const int code = errno;
    ::close(fd);
    return fail(std::strerror(code));
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return fail(S_ISFIFO(info.st_mode) ? "not a regular file (a named pipe)"
                                       : "not a regular file");
  }
  if (::ftruncate(fd, 0) != 0) {
    const int code = errno;
    ::close(fd);
    return fail(std::strerror(code));
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return std::unique_ptr<RecordingFile>(new RecordingFile(fd, path));
}

RecordingFile::~RecordingFile() { ::close(fd_); }

bool RecordingFile::append(std::string_view text) {
  if (failure_) return false;
  while (!text.empty()) {
    const ssize_t written = ::write(fd_, text.data(), text.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      failure_ = "cannot write the recording " + path_.string() + ": " +
                 std::strerror(written < 0 ? errno : ENOSPC);
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fdatasync(fd_) != 0 && errno != EINVAL) {
    failure_ = "cannot write the recording " + path_.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace botnim::host
