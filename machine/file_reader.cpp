#include "machine/file_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <string>
#include <system_error>

namespace botnim {

namespace {

// An image is at most a whole screen: a 4-byte header and 200 rows of 80
// bytes. The other limits leave room far beyond any real file of the kind.
constexpr std::size_t whole_screen_image = 4 + 80 * 200;
constexpr std::size_t kib = 1024;
constexpr std::size_t mib = 1024 * kib;

// Why a path that is not a regular file is not read.
std::string not_regular_reason(mode_t mode) {
  if (S_ISDIR(mode)) return std::generic_category().message(EISDIR);
  if (S_ISFIFO(mode)) return "is a named pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  return "not a regular file";
}

FileError read_error(const std::filesystem::path& path, int number) {
  return system_file_error("read", path.string(), number);
}

class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Opens a regular file for reading. The path is looked at before it is
// opened, so that a device is never opened at all, and the open file is
// looked at again, in case the path changed in between. Opening without
// blocking is what keeps a named pipe from stalling the open.
std::optional<FileError> open_regular(const std::filesystem::path& path, int& fd,
                                      std::size_t& size) {
  fd = -1;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return read_error(path, errno);
  if (!S_ISREG(info.st_mode))
    return FileError{"read", path.string(), not_regular_reason(info.st_mode),
                     S_ISDIR(info.st_mode) ? EISDIR : 0};
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return read_error(path, errno);
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int number = errno;
    ::close(fd);
    fd = -1;
    if (!S_ISREG(info.st_mode))
      return FileError{"read", path.string(), not_regular_reason(info.st_mode), 0};
    return read_error(path, number);
  }
  size = static_cast<std::size_t>(info.st_size);
  return std::nullopt;
}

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

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

std::size_t largest_file_size(FileKind kind) {
  switch (kind) {
    case FileKind::settings:
    case FileKind::window_state:
      return 4 * kib;
    case FileKind::image:
      return whole_screen_image;
    case FileKind::key_script:
      return 16 * mib;
    case FileKind::sprite_source:
      return 4 * mib;
    case FileKind::picture:
      return 64 * mib;
  }
  return 0;
}

FileBytes read_whole_file(const std::filesystem::path& path, std::size_t largest) {
  FileBytes result;
  int fd = -1;
  std::size_t size = 0;
  if (auto error = open_regular(path, fd, size)) {
    result.error = std::move(error);
    return result;
  }
  const OpenFile file(fd);
  const auto too_large = [&] {
    return FileError{"read", path.string(),
                     "larger than the " + std::to_string(largest) + " bytes such a file can have",
                     EFBIG};
  };
  if (size > largest) {
    result.error = too_large();
    return result;
  }
  // One byte more than allowed is asked for, so that a file that grew
  // since it was looked at is still caught.
  result.bytes.resize(largest == SIZE_MAX ? largest : largest + 1);
  const std::ptrdiff_t count = read_up_to(fd, result.bytes);
  if (count < 0) {
    result.error = read_error(path, errno);
    result.bytes.clear();
    return result;
  }
  if (static_cast<std::size_t>(count) > largest) {
    result.error = too_large();
    result.bytes.clear();
    return result;
  }
  result.bytes.resize(static_cast<std::size_t>(count));
  result.bytes.shrink_to_fit();
  return result;
}

FileStart read_file_start(const std::filesystem::path& path, std::span<std::uint8_t> into) {
  FileStart result;
  int fd = -1;
  std::size_t size = 0;
  if (auto error = open_regular(path, fd, size)) {
    result.error = std::move(error);
    return result;
  }
  const OpenFile file(fd);
  const std::ptrdiff_t count = read_up_to(fd, into);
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
    if (same_name_ignoring_case(it->path().filename().string(), name)) return it->path();
  }
  return exact;
}

}  // namespace botnim
