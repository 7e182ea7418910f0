#pragma once
// What went wrong with a file, as a value: which file, what was being done,
// and the reason in words (the system's own for a failed call).
#include <string>

namespace botnim {

struct FileError {
  std::string action;  // "read", "write", "replace", ...
  std::string path;
  std::string reason;  // e.g. "No such file or directory", "is a named pipe"
  int number = 0;      // the errno behind it, 0 when the refusal is this program's own

  // "cannot read /x/keys.txt: Is a directory"
  std::string message() const { return "cannot " + action + " " + path + ": " + reason; }
};

// The error of a failed system call, from errno as it stands.
FileError system_file_error(std::string action, std::string path, int number);

// Why a path of file type `mode` (st_mode) is not taken for a file: "Is a
// directory", "is a named pipe, not a regular file", ...
std::string not_regular_file_reason(unsigned mode);

}  // namespace botnim
