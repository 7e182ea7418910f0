#include "machine/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>

#include "machine/text_format.h"

namespace botnim {

namespace {

// An image is at most a whole screen: a 4-byte header and 200 rows of 80
// bytes. The other limits leave room far beyond any real file of the kind.
constexpr std::size_t whole_screen_image = 4 + 80 * 200;
constexpr std::size_t kib = 1024;
constexpr std::size_t mib = 1024 * kib;

FileError read_error(const std::filesystem::path& path, int number) {
  return system_file_error("read", path.string(), number);
}

// A regular file open for reading, closed when it goes; `error` says why
// it is not open. What the path names is looked at and opened in one step,
// so that a device or a named pipe swapped in at the path is never opened
// at all: the path is opened with O_PATH (which opens nothing but the name),
// the inode looked at through that, and only a regular one reopened for
// reading through /proc/self/fd. Where there is no O_PATH or no /proc, the
// path is looked at, opened without blocking (a named pipe cannot stall it)
// and looked at again.
class RegularFile {
 public:
  explicit RegularFile(const std::filesystem::path& path) {
    struct stat info {};
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)  // the browser's file system opens no O_PATH
    const int name = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (name < 0) {
      error = read_error(path, errno);
      return;
    }
    if (::fstat(name, &info) != 0) {
      error = read_error(path, errno);
    } else if (!S_ISREG(info.st_mode)) {
      error = FileError{"read", path.string(), not_regular_file_reason(info.st_mode),
                        S_ISDIR(info.st_mode) ? EISDIR : 0};
    } else {
      const std::string by_number = "/proc/self/fd/" + std::to_string(name);
      fd_ = ::open(by_number.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
      if (fd_ < 0 && errno == ENOENT) fd_ = open_looked_at(path, info);  // no /proc
      if (fd_ < 0 && !error) error = read_error(path, errno);
      if (fd_ >= 0 && !error) size = static_cast<std::size_t>(info.st_size);
    }
    ::close(name);
#else
    if (::stat(path.c_str(), &info) != 0) {
      error = read_error(path, errno);
    } else if (!S_ISREG(info.st_mode)) {
      error = FileError{"read", path.string(), not_regular_file_reason(info.st_mode),
                        S_ISDIR(info.st_mode) ? EISDIR : 0};
    } else if (fd_ = open_looked_at(path, info); fd_ >= 0 && !error) {
      size = static_cast<std::size_t>(info.st_size);
    }
#endif
  }
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;
  ~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

  std::optional<FileError> error;
  std::size_t size = 0;

 private:
  // Opens the path, which was a regular file when looked at, and looks
  // again at what was opened: the file it was, or `error`.
  int open_looked_at(const std::filesystem::path& path, struct stat& info) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      error = read_error(path, errno);
    } else if (::fstat(fd, &info) != 0) {
      error = read_error(path, errno);
    } else if (!S_ISREG(info.st_mode)) {
      error = FileError{"read", path.string(), not_regular_file_reason(info.st_mode), 0};
    }
    return fd;
  }

  int fd_ = -1;
};

// Reads up to into.size() bytes; the count read, or -1 with errno set.
std::ptrdiff_t read_up_to(int fd, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    const ssize_t n = ::read(fd, into.data() + done, into.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<std::ptrdiff_t>(done);
}

}  // namespace

std::size_t largest_file_size(FileKind kind) {
  switch (kind) {
    case FileKind::window_state:
      return 4 * kib;
    case FileKind::image:
      return whole_screen_image;
    case FileKind::key_script:
      return 16 * mib;
    case FileKind::sprite_source:
      return 4 * mib;
    case FileKind::picture:
      return 16 * mib;
  }
  return 0;
}

FileBytes read_whole_file(const std::filesystem::path& path, std::size_t largest) {
  FileBytes result;
  const RegularFile file(path);
  if (file.error) {
    result.error = file.error;
    return result;
  }
  const auto too_large = [&] {
    return FileError{"read", path.string(),
                     "larger than the " + std::to_string(largest) + " bytes such a file can have",
                     EFBIG};
  };
  if (file.size > largest) {
    result.error = too_large();
    return result;
  }
  // Room for the size the file has now and one byte more, grown (up to one
  // byte past the limit) while the file keeps giving bytes: a file that grew
  // since it was looked at is still read whole or caught, and a small file
  // costs only its size.
  const std::size_t limit = largest == SIZE_MAX ? largest : largest + 1;
  std::size_t room = std::min(file.size, largest) + 1;
  std::size_t count = 0;
  for (;;) {
    result.bytes.resize(room);
    const std::ptrdiff_t got =
        read_up_to(file.fd(), std::span(result.bytes).subspan(count, room - count));
    if (got < 0) {
      result.error = read_error(path, errno);
      result.bytes.clear();
      return result;
    }
    count += static_cast<std::size_t>(got);
    if (count < room || room >= limit) break;  // the end of the file, or the limit passed
    room = std::min(limit, room * 2);
  }
  if (count > largest) {
    result.error = too_large();
    result.bytes.clear();
    return result;
  }
  result.bytes.resize(count);
  // Given back only when much was left over: shrinking copies the bytes,
  // which for a large file would hold them twice for a moment.
  if (result.bytes.capacity() - count > count / 8 + 4096) result.bytes.shrink_to_fit();
  return result;
}

FileStart read_file_start(const std::filesystem::path& path, std::span<std::uint8_t> into) {
  FileStart result;
  const RegularFile file(path);
  if (file.error) {
    result.error = file.error;
    return result;
  }
  const std::ptrdiff_t count = read_up_to(file.fd(), into);
  if (count < 0) {
    result.error = read_error(path, errno);
    return result;
  }
  result.count = static_cast<std::size_t>(count);
  return result;
}

std::filesystem::path game_file_path(const std::filesystem::path& directory,
                                     std::string_view name) {
  std::filesystem::path exact = directory / std::string(name);
  std::error_code error;
  if (std::filesystem::exists(exact, error)) return exact;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (same_ignoring_case(it->path().filename().string(), name)) return it->path();
  }
  return exact;
}

}  // namespace botnim
