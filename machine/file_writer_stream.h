#pragma once
// A std::ostream over a FileWriter, for output that is produced as text
// through a stream (the machine's trace). Bytes are gathered in a buffer
// and handed to the writer a buffer at a time, and on flush.
#include <array>
#include <ostream>
#include <streambuf>

#include "machine/file_writer.h"

namespace botnim {

class FileWriterStreamBuffer : public std::streambuf {
 public:
  explicit FileWriterStreamBuffer(FileWriter& writer);
  ~FileWriterStreamBuffer() override;
  FileWriterStreamBuffer(const FileWriterStreamBuffer&) = delete;
  FileWriterStreamBuffer& operator=(const FileWriterStreamBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  int sync() override;

 private:
  bool hand_over();

  FileWriter& writer_;
  std::array<char, 64 * 1024> buffer_{};
};

}  // namespace botnim
