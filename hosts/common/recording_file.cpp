#include "hosts/common/recording_file.h"

#include <sys/stat.h>

namespace botnim::host {

namespace {

std::string told(const char* what, const FileError& error) {
  return what + error.path + ": " + error.reason;
}

}  // namespace

std::optional<std::string> RecordingFile::refusal(const std::filesystem::path& path) {
  // The writer's checks, then its temporary file beside the path, which it
  // removes again as it gives up.
  const FileWriter probe(path, WriteTarget::regular_file);
  if (probe.error()) return told("", *probe.error());
  return std::nullopt;
}

bool RecordingFile::start() {
  if (failure_) return false;
  if (started_) return true;
  started_ = true;
  struct stat seen {};
  const bool existed = ::lstat(path_.c_str(), &seen) == 0;
  writer_.emplace(path_, WriteTarget::regular_file);
  if (writer_->error()) {
    failure_ = told("cannot record to ", *writer_->error());
    writer_.reset();
    return false;
  }
  // A new recording is at its path from the start: a run killed before its
  // first key still leaves the seed and the settings read.
  if (!existed) {
    if (!writer_->put_in_place()) {
      failure_ = told("cannot record to ", *writer_->error());
      return false;
    }
    placed_ = true;
  }
  std::string held;
  held.swap(held_);
  return held.empty() || write_now(held);
}

bool RecordingFile::append(std::string_view text, bool key) {
  if (failure_) return false;
  if (!started_) {
    held_ += text;
    return true;
  }
  if (!writer_) return false;  // finished
  if (!write_now(text)) return false;
  if (key && !placed_) {
    if (!writer_->put_in_place()) {
      failure_ = told("cannot write the recording ", *writer_->error());
      return false;
    }
    placed_ = true;
  }
  return true;
}

bool RecordingFile::write_now(std::string_view text) {
  if (writer_->write(text) && writer_->sync()) return true;
  failure_ = told("cannot write the recording ", *writer_->error());
  return false;
}

bool RecordingFile::cut_back_to(std::uint64_t size) {
  if (!started_) {
    if (size < held_.size()) held_.resize(size);
    return true;
  }
  if (!writer_ || failure_) return false;
  if (!writer_->truncate(size) || !writer_->sync()) {
    failure_ = told("cannot write the recording ", *writer_->error());
    return false;
  }
  return true;
}

void RecordingFile::finish() {
  if (!writer_) return;
  if (placed_) {
    if (const auto failed = writer_->finish(); failed && !failure_)
      failure_ = told("cannot write the recording ", *failed);
  }
  writer_.reset();  // a recording not in place is given up: the old file stays
}

}  // namespace botnim::host
