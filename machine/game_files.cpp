#include "machine/game_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "machine/file_overlay.h"
#include "machine/machine.h"

namespace botnim {

namespace {

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The file's path in the game directory: the exact name when it exists,
// otherwise an entry whose name differs only in case, otherwise the exact name.
std::filesystem::path resolve(std::string_view name) {
  const std::filesystem::path& directory = machine().game_directory();
  std::filesystem::path exact = directory / std::string(name);
  std::error_code error;
  if (std::filesystem::exists(exact, error)) return exact;
  for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (same_name_ignoring_case(it->path().filename().string(), name)) return it->path();
  }
  return exact;
}

// Only a regular file counts as opened, as on DOS, where a name is a file
// or nothing. fopen would accept a directory, and would wait forever on a
// named pipe (for a writer when reading, a reader when writing), so the file
// is opened without blocking, checked, and only then handed to stdio.
std::FILE* open_regular(const std::filesystem::path& path, int flags, const char* mode) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, mode);
  if (!file) ::close(fd);
  return file;
}

void trace_open(std::string_view name, const char* mode, bool ok) {
  machine().trace("open " + std::string(name) + " " + mode + (ok ? " ok" : " fail"));
}

}  // namespace

bool read_file_block(std::string_view name, std::span<std::uint8_t> into, std::size_t* bytes_read) {
  if (bytes_read) *bytes_read = 0;
  FileOverlay* overlay = machine().file_overlay();
  if (overlay) {
    if (const auto outcome = overlay->read(name, into)) {
      trace_open(name, "rb", outcome->opened);
      if (bytes_read) *bytes_read = outcome->bytes_read;
      return outcome->opened;
    }
  }
  std::FILE* file = open_regular(resolve(name), O_RDONLY, "rb");
  trace_open(name, "rb", file != nullptr);
  if (!file) {
    if (overlay) overlay->was_read(name, false, {});
    return false;
  }
  const std::size_t count = into.empty() ? 0 : std::fread(into.data(), 1, into.size(), file);
  std::fclose(file);
  if (bytes_read) *bytes_read = count;
  if (overlay) overlay->was_read(name, true, into.first(count));
  return true;
}

bool write_file_block(std::string_view name, std::span<const std::uint8_t> bytes) {
  // Opening a directory for writing fails by itself; a named pipe without a
  // reader fails at once without blocking, and anything but a regular file
  // is refused before a byte is written.
  if (FileOverlay* overlay = machine().file_overlay()) {
    if (const auto opened = overlay->write(name, bytes)) {
      trace_open(name, "wb", *opened);
      return *opened;
    }
  }
  std::FILE* file = open_regular(resolve(name), O_WRONLY | O_CREAT | O_TRUNC, "wb");
  trace_open(name, "wb", file != nullptr);
  if (!file) return false;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return true;
}

}  // namespace botnim
