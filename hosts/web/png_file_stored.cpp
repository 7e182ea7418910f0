// PNG files without libpng, for the browser build (no libpng there): the
// picture goes into stored (uncompressed) deflate blocks, which every PNG
// reader accepts. Files are a little larger than libpng's; the page's own
// screenshots come from the browser's encoder instead.
#include <array>
#include <vector>

#include "machine/file_writer.h"
#include "machine/png_file.h"

namespace botnim {

namespace {

// Builds a complete PNG in memory and hands it to the file writer in one call. Each pixel row gets
// a leading filter byte, the rows together become one zlib stream, and that stream is framed as a
// chunk between the header and end chunks. Two checksums are involved: Adler-32 over the unpacked
// rows inside the stream, and CRC-32 over each chunk, looked up in the table made here.
std::array<std::uint32_t, 256> crc_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = crc_table();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void put_be32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void put_chunk(std::vector<std::uint8_t>& out, const char type[5],
               const std::vector<std::uint8_t>& data) {
  put_be32(out, static_cast<std::uint32_t>(data.size()));
  // Taken after the length is written, because a chunk's CRC covers its type and data but not its
  // length. With empty data, as for IEND, it covers the four type letters alone.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put_be32(out, crc32(out.data() + start, out.size() - start));
}

// A zlib stream of stored blocks holding `raw`.
std::vector<std::uint8_t> stored_zlib(const std::vector<std::uint8_t>& raw) {
  std::vector<std::uint8_t> out = {0x78, 0x01};
  constexpr std::size_t most = 65535;
  std::size_t at = 0;
  // The body runs once even for empty input, since a stream needs a final block. 70000 bytes give
  // a block of 65535 not marked last, then one of 4465 marked last.
  do {
    const std::size_t n = std::min(most, raw.size() - at);
    const bool last = at + n == raw.size();
    out.push_back(last ? 1 : 0);
    const auto len = static_cast<std::uint16_t>(n);
    // The complement lets a reader check the length: 4465 is 0x1171, its complement 0xEE8E. Both
    // go low byte first, unlike PNG's own numbers.
    const auto nlen = static_cast<std::uint16_t>(~len);
    out.push_back(static_cast<std::uint8_t>(len & 0xFF));
    out.push_back(static_cast<std::uint8_t>(len >> 8));
    out.push_back(static_cast<std::uint8_t>(nlen & 0xFF));
    out.push_back(static_cast<std::uint8_t>(nlen >> 8));
    out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
               raw.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1;
  std::uint32_t b = 0;
  for (const std::uint8_t byte : raw) {
    // Reducing at every step keeps both sums below 65521, so each fits its 16-bit half of the
    // checksum.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put_be32(out, (b << 16) | a);
  return out;
}

void set_error(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

}  // namespace

bool write_png_rgb(const std::filesystem::path& path, int width, int height,
                   std::span<const std::uint8_t> rgb, std::string* error) {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // Extra bytes in `rgb` are accepted and ignored; too few would make the row copies read past its
  // end.
  if (width <= 0 || height <= 0 || rgb.size() < w * h * 3) {
    set_error(error, "picture data does not match its size");
    return false;
  }
  std::vector<std::uint8_t> raw;
  // A 2 by 2 picture takes 2 * (2 * 3 + 1) = 14 bytes.
  raw.reserve(h * (w * 3 + 1));
  for (std::size_t y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    const auto row = rgb.begin() + static_cast<std::ptrdiff_t>(y * w * 3);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(w * 3));
  }
  std::vector<std::uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  put_be32(header, static_cast<std::uint32_t>(width));
  put_be32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
  put_chunk(file, "IHDR", header);
  put_chunk(file, "IDAT", stored_zlib(raw));
  put_chunk(file, "IEND", {});

  if (const auto failed = write_whole_file(path, file)) {
    set_error(error, failed->message());
    return false;
  }
  return true;
}

}  // namespace botnim
