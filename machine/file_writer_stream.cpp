#include "machine/file_writer_stream.h"

#include <span>

namespace botnim {

FileWriterStreamBuffer::FileWriterStreamBuffer(FileWriter& writer) : writer_(writer) {
  setp(buffer_.data(), buffer_.data() + buffer_.size());
}

FileWriterStreamBuffer::~FileWriterStreamBuffer() { hand_over(); }

bool FileWriterStreamBuffer::hand_over() {
  const auto count = static_cast<std::size_t>(pptr() - pbase());
  setp(buffer_.data(), buffer_.data() + buffer_.size());
  if (count == 0) return !writer_.error();
  return writer_.write(std::string_view(buffer_.data(), count));
}

FileWriterStreamBuffer::int_type FileWriterStreamBuffer::overflow(int_type c) {
  if (!hand_over()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

int FileWriterStreamBuffer::sync() { return hand_over() ? 0 : -1; }

}  // namespace botnim
