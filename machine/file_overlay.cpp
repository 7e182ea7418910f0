#include "machine/file_overlay.h"

#include <algorithm>
#include <cctype>

#include "machine/text_format.h"

namespace botnim {

namespace {

std::string key_of(std::string_view name) { return upper_case(name); }

}  // namespace

void MemoryFiles::hold(std::string_view name, std::optional<std::vector<std::uint8_t>> bytes) {
  files_[key_of(name)] = std::move(bytes);
}

std::optional<std::vector<std::uint8_t>> MemoryFiles::bytes(std::string_view name) const {
  const auto found = files_.find(key_of(name));
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

std::optional<FileOverlay::ReadOutcome> MemoryFiles::read(std::string_view name,
                                                          std::span<std::uint8_t> into) {
  const auto found = files_.find(key_of(name));
  if (found == files_.end()) return std::nullopt;
  if (!found->second) return ReadOutcome{};
  const std::vector<std::uint8_t>& held = *found->second;
  const std::size_t count = std::min(held.size(), into.size());
  std::copy_n(held.begin(), count, into.begin());
  return ReadOutcome{.opened = true, .bytes_read = count};
}

std::optional<FileOverlay::WriteOutcome> MemoryFiles::write(std::string_view name,
                                                            std::span<const std::uint8_t> bytes) {
  const auto found = files_.find(key_of(name));
  if (found == files_.end()) return std::nullopt;
  found->second = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
  return WriteOutcome{};
}

}  // namespace botnim
