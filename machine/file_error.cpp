#include "machine/file_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>

namespace botnim {

FileError system_file_error(std::string action, std::string path, int number) {
  return {std::move(action), std::move(path), std::generic_category().message(number), number};
}

std::string not_regular_file_reason(unsigned mode) {
  if (S_ISDIR(mode)) return std::generic_category().message(EISDIR);
  if (S_ISFIFO(mode)) return "is a named pipe, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
  if (S_ISSOCK(mode)) return "is a socket, not a regular file";
  if (S_ISLNK(mode)) return "is a symbolic link, not a regular file";
  return "not a regular file";
}

}  // namespace botnim
