#include "machine/file_error.h"

#include <system_error>

namespace botnim {

FileError system_file_error(std::string action, std::string path, int number) {
  return {std::move(action), std::move(path), std::generic_category().message(number), number};
}

}  // namespace botnim
