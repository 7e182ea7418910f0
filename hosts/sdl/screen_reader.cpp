#include "hosts/sdl/screen_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

namespace botnim::sdl {

bool screen_reader_running(const std::filesystem::path& proc) {
  std::error_code failed;
  std::filesystem::directory_iterator entries(proc, failed);
  if (failed) return false;
  const uid_t me = ::getuid();
  for (const auto& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The kernel's short name of what the process runs: a script's own
    // name (Orca is a Python program started as /usr/bin/orca).
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    if (!std::getline(comm, command) || command != "orca") continue;
    struct stat owner {};
    if (::stat(entry.path().c_str(), &owner) == 0 && owner.st_uid == me) return true;
  }
  return false;
}

}  // namespace botnim::sdl
