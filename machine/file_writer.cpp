#include "machine/file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace botnim {

namespace {

// The mode a new file gets from open(..., 0666): the process's umask
// applied. mkstemp makes its file 0600, so the mode is set afterwards. The
// owner keeps reading and writing it whatever the mask says (the browser
// build's file system reports a mask of 0777).
mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return (0666 & ~mask) | 0600;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

std::filesystem::path directory_of(const std::filesystem::path& target) {
  const std::filesystem::path parent = target.parent_path();
  return parent.empty() ? std::filesystem::path(".") : parent;
}

// Opens for writing the regular file that was at `target` when it was
// looked at (`seen`), and nothing else: the name is opened with O_PATH
// (which opens no file), checked to be that file, and only then reopened
// through /proc/self/fd, so that a device or a pipe renamed in meanwhile is
// never opened. -1 with errno set when it cannot be; ESTALE when the path
// now names another file.
int open_seen_regular_file(const std::filesystem::path& target, const struct stat& seen) {
#if defined(O_PATH) && !defined(__EMSCRIPTEN__)  // the browser's file system opens no O_PATH
  const int name = ::open(target.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (name < 0) return -1;
  struct stat now {};
  int fd = -1;
  if (::fstat(name, &now) != 0) {
    fd = -1;
  } else if (!S_ISREG(now.st_mode) || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino) {
    errno = ESTALE;
  } else {
    const std::string by_number = "/proc/self/fd/" + std::to_string(name);
    fd = ::open(by_number.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ENOENT)  // no /proc
      fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
  }
  const int number = errno;
  ::close(name);
  errno = number;
  return fd;
#else
  (void)seen;
  return ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
#endif
}

// The temporary files being written, for a signal handler to remove: fixed
// slots of plain characters, as nothing else may be touched in a handler.
constexpr int temporary_slots = 16;
char temporary_names[temporary_slots][PATH_MAX];
volatile std::sig_atomic_t temporary_used[temporary_slots];

int remember_temporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < temporary_slots; ++i) {
    if (temporary_used[i]) continue;
    std::memcpy(temporary_names[i], path.c_str(), path.size() + 1);
    temporary_used[i] = 1;
    return i;
  }
  return -1;
}

void forget_temporary(int slot) {
  if (slot >= 0) temporary_used[slot] = 0;
}

extern "C" void remove_temporaries_and_stop(int signal) {
  for (int i = 0; i < temporary_slots; ++i)
    if (temporary_used[i]) ::unlink(temporary_names[i]);
  std::signal(signal, SIG_DFL);
  ::raise(signal);
}

WriteGuard& write_guard() {
  static WriteGuard guard;
  return guard;
}

}  // namespace

void set_write_guard(WriteGuard guard) { write_guard() = std::move(guard); }

void remove_temporary_files_on_stop_signals() {
  struct sigaction action {};
  action.sa_handler = remove_temporaries_and_stop;
  sigemptyset(&action.sa_mask);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    sigaddset(&action.sa_mask, signal);
  }
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction before {};
    // A signal ignored by whoever started the program stays ignored.
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

FileWriter::FileWriter(std::filesystem::path target, WriteTarget allowed)
    : target_(std::move(target)) {
  if (allowed != WriteTarget::game_file && write_guard()) {
    if (const auto reason = write_guard()(target_)) {
      error_ = FileError{"write", target_.string(), "is " + *reason + ", not written", 0};
      return;
    }
  }
  if (allowed == WriteTarget::game_file) allowed = WriteTarget::regular_file;
  struct stat link_info {};
  if (::lstat(target_.c_str(), &link_info) != 0) {
    if (errno != ENOENT) {
      fail("write", errno);
      return;
    }
  } else if (S_ISLNK(link_info.st_mode)) {
    struct stat info {};
    const char* refusal = nullptr;
    if (::stat(target_.c_str(), &info) != 0)
      refusal = "is a symbolic link to nothing, not followed";
    else if (S_ISREG(info.st_mode))
      refusal = "is a symbolic link to a file, not written through";
    else if (S_ISDIR(info.st_mode))
      refusal = "is a symbolic link to a directory";
    if (!refusal && allowed == WriteTarget::regular_file)
      refusal = "is a symbolic link to a device or pipe, not a regular file";
    if (refusal) {
      error_ = FileError{"write", target_.string(), refusal, 0};
      return;
    }
    open_directly();
    return;
  } else if (S_ISDIR(link_info.st_mode)) {
    fail("write", EISDIR);
    return;
  } else if (!S_ISREG(link_info.st_mode)) {
    if (allowed == WriteTarget::regular_file) {
      error_ = FileError{"write", target_.string(), not_regular_file_reason(link_info.st_mode), 0};
      return;
    }
    open_directly();
    return;
  }
  const bool exists = S_ISREG(link_info.st_mode);

  if (exists) {
    // Only a file that could be written where it is gets replaced: opening
    // it for writing (without emptying it) asks the system about
    // permissions, immutability and read-only mounts at once. The write
    // bits are looked at too, since they do not bind root.
    const int probe = open_seen_regular_file(target_, link_info);
    if (probe < 0 && errno == ESTALE) {
      error_ = FileError{"write", target_.string(), "was replaced by another file meanwhile", 0};
      return;
    }
    if (probe < 0) {
      fail("write", errno);
      return;
    }
    ::close(probe);
    if ((link_info.st_mode & 0222) == 0) {
      fail("write", EACCES);
      return;
    }
  }

  if (exists && link_info.st_nlink > 1) {
    // Replaced, one name would keep the old bytes and this one get the
    // new; written in place, every name would change. Neither is surely
    // what was meant.
    error_ = FileError{
        "write", target_.string(),
        "has " + std::to_string(link_info.st_nlink) + " names (hard links), not replaced", 0};
    return;
  }

  // The temporary file is named after the target; a name or path at the
  // system's length limit leaves no room for that, and a short name in the
  // same directory is taken instead.
  std::vector<char> path_template;
  for (const std::string& name :
       {"." + target_.filename().string() + ".XXXXXX", std::string(".XXXXXX")}) {
    const std::string path = directory_of(target_) / name;
    path_template.assign(path.begin(), path.end());
    path_template.push_back('\0');
    fd_ = ::mkostemp(path_template.data(), O_CLOEXEC);
    if (fd_ >= 0 || errno != ENAMETOOLONG) break;
  }
  if (fd_ < 0) {
    const int number = errno;
    // A file that may be written in a directory that may not: written
    // where it is, as the program always did.
    if (exists && (number == EACCES || number == EPERM)) {
      fd_ = open_seen_regular_file(target_, link_info);
      if (fd_ >= 0) {
        const int flags = ::fcntl(fd_, F_GETFL);
        if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
        in_place_ = true;
        return;
      }
    }
    fail("write", number);
    return;
  }
  temporary_ = path_template.data();
  temporary_slot_ = remember_temporary(temporary_);
  if (exists) {
    // The replacement keeps the file's mode and, where allowed, its owner.
    ::fchmod(fd_, link_info.st_mode & 07777);
    if (link_info.st_uid != ::geteuid() || link_info.st_gid != ::getegid()) {
      [[maybe_unused]] const int ignored = ::fchown(fd_, link_info.st_uid, link_info.st_gid);
    }
  } else {
    ::fchmod(fd_, new_file_mode());
  }
}

FileWriter::~FileWriter() { abandon(); }

void FileWriter::open_directly() {
  // Without blocking, a named pipe with no reader fails at once instead of
  // waiting for one; once open, writes block as usual.
  fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) {
    fail("write", errno);
    return;
  }
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
}

void FileWriter::fail(std::string action, int number) {
  if (!error_) error_ = system_file_error(std::move(action), target_.string(), number);
}

void FileWriter::abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // The temporary file is this writer's own, the one path it may remove.
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  forget_temporary(temporary_slot_);
  temporary_slot_ = -1;
}

bool FileWriter::write(std::span<const std::uint8_t> bytes) {
  if (error_ || fd_ < 0) return false;
  if (!write_all(fd_, bytes.data(), bytes.size())) {
    const int number = errno;
    // Whatever part of this call got in is cut off again.
    if (can_rewrite() || in_place_) {
      [[maybe_unused]] const int ignored = ::ftruncate(fd_, static_cast<off_t>(written_));
    }
    fail("write", number);
    return false;
  }
  written_ += bytes.size();
  return true;
}

bool FileWriter::write(std::string_view text) {
  return write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

bool FileWriter::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
  if (error_ || fd_ < 0) return false;
  if (!can_rewrite()) {
    fail("write", ESPIPE);
    return false;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      fail("write", n == 0 ? EIO : errno);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<FileError> FileWriter::finish() {
  if (fd_ < 0) return error_;
  if (!error_ && in_place_ && ::ftruncate(fd_, static_cast<off_t>(written_)) != 0)
    fail("write", errno);
  // A device or a pipe has nothing to sync; a file must be on the disk
  // before it takes the old one's place.
  if (!error_ && (can_rewrite() || in_place_) && ::fsync(fd_) != 0) fail("write", errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && !error_) fail("write", errno);
  if (!error_ && !temporary_.empty()) rename_into_place();
  abandon();
  return error_;
}

bool FileWriter::rename_into_place() {
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail("replace", errno);
    return false;
  }
  temporary_.clear();
  forget_temporary(temporary_slot_);
  temporary_slot_ = -1;
  // The rename itself is made lasting by syncing the directory.
  const int directory = ::open(directory_of(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return true;
}

bool FileWriter::put_in_place() {
  if (error_ || fd_ < 0) return false;
  if (placed_) return true;
  if (temporary_.empty()) {
    fail("replace", EINVAL);
    return false;
  }
  if (!sync() || !rename_into_place()) return false;
  placed_ = true;
  return true;
}

bool FileWriter::truncate(std::uint64_t size) {
  if (error_ || fd_ < 0) return false;
  if (!can_rewrite() && !in_place_) {
    fail("write", ESPIPE);
    return false;
  }
  if (size > written_ || ::ftruncate(fd_, static_cast<off_t>(size)) != 0 ||
      ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0) {
    fail("write", size > written_ ? EINVAL : errno);
    return false;
  }
  written_ = size;
  return true;
}

bool FileWriter::sync() {
  if (error_ || fd_ < 0) return false;
  if (::fdatasync(fd_) != 0 && errno != EINVAL) {
    fail("write", errno);
    return false;
  }
  return true;
}

std::optional<FileError> write_whole_file(const std::filesystem::path& target,
                                          std::span<const std::uint8_t> bytes,
                                          WriteTarget allowed) {
  FileWriter writer(target, allowed);
  writer.write(bytes);
  return writer.finish();
}

std::optional<FileError> write_whole_file(const std::filesystem::path& target,
                                          std::string_view text, WriteTarget allowed) {
  FileWriter writer(target, allowed);
  writer.write(text);
  return writer.finish();
}

}  // namespace botnim
