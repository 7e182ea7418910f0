#include "tools/sprites/sprite_source.h"

#include <algorithm>
#include <charconv>

#include "machine/file_reader.h"
#include "machine/text_format.h"

namespace botnim::sprites {

namespace {

[[noreturn]] void fail(const std::string& file, int line, const std::string& message) {
  throw SourceError(file + ":" + std::to_string(line) + ": " + message);
}

std::string_view trim_end(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    std::size_t end = at;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t') ++end;
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

bool parse_int(std::string_view text, int& value) {
  const auto number = whole_number<int>(text);
  if (number) value = *number;
  return number.has_value();
}

// "24x18" into a box of at least one pixel each way.
bool parse_box(std::string_view text, int& width, int& height) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  return parse_int(text.substr(0, x), width) && parse_int(text.substr(x + 1), height) &&
         width >= 1 && height >= 1 && width <= 320 && height <= 200;
}

SourcePicture parse_header(std::string_view line, const std::string& file, int line_number) {
  const auto words = split_words(line);
  if (words.size() < 3)
    fail(file, line_number, "a picture line reads \"picture NAME WIDTHxHEIGHT [options]\"");
  SourcePicture picture;
  picture.file = file;
  picture.line = line_number;
  picture.name = std::string(words[1]);
  if (!parse_box(words[2], picture.width, picture.height))
    fail(file, line_number, "\"" + std::string(words[2]) + "\" is not a box like 24x18");
  for (std::size_t i = 3; i < words.size(); ++i) {
    const std::string_view option = words[i];
    const std::size_t equals = option.find('=');
    const std::string_view key = option.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1);
    if (value.empty())
      fail(file, line_number, "option \"" + std::string(option) + "\" needs a value");
    if (key == "blink") {
      picture.blink = std::string(value);
    } else if (key == "shown-after") {
      picture.shown_after = std::string(value);
    } else if (key == "behind") {
      const std::size_t at = value.find('@');
      const std::size_t comma = value.find(',', at == std::string_view::npos ? 0 : at);
      if (at == std::string_view::npos || comma == std::string_view::npos || at == 0 ||
          !parse_int(value.substr(at + 1, comma - at - 1), picture.behind_x) ||
          !parse_int(value.substr(comma + 1), picture.behind_y))
        fail(file, line_number, "behind= reads behind=NAME@X,Y");
      picture.behind = std::string(value.substr(0, at));
    } else {
      fail(file, line_number, "unknown option \"" + std::string(key) + "\"");
    }
  }
  return picture;
}

}  // namespace

std::string SourcePicture::where(int row) const {
  return file + ":" + std::to_string(row < 0 ? line : line + 1 + row);
}

bool is_pixel_character(char c) {
  return c == '.' || c == '1' || c == '2' || c == '3' || c == 'o' || c == '-' || c == ':';
}

std::vector<SourcePicture> parse_sprite_source(std::string_view text, const std::string& file) {
  std::vector<SourcePicture> pictures;
  SourcePicture* open = nullptr;  // the picture still taking rows
  int line_number = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = trim_end(text.substr(at, end - at));
    at = end + 1;
    ++line_number;

    if (open) {
      const int done = static_cast<int>(open->rows.size());
      if (line.empty() || line.starts_with("picture") || line.starts_with("#"))
        fail(file, line_number,
             open->name + " has " + std::to_string(done) + " rows, its box " +
                 std::to_string(open->height) + "; every row must follow its picture line");
      if (static_cast<int>(line.size()) != open->width)
        fail(file, line_number,
             "row " + std::to_string(done + 1) + " of " + open->name + " is " +
                 std::to_string(line.size()) + " pixels wide, its box " +
                 std::to_string(open->width));
      for (std::size_t column = 0; column < line.size(); ++column)
        if (!is_pixel_character(line[column]))
          fail(file, line_number,
               std::string("'") + line[column] + "' in column " + std::to_string(column + 1) +
                   " is not a pixel (use . 1 2 3 o - :)");
      open->rows.emplace_back(line);
      if (static_cast<int>(open->rows.size()) == open->height) open = nullptr;
      continue;
    }
    if (line.empty() || line.starts_with("#")) continue;
    const auto words = split_words(line);
    if (words.front() != "picture")
      fail(file, line_number, "expected a picture line, a comment or a blank line");
    pictures.push_back(parse_header(line, file, line_number));
    open = &pictures.back();
  }
  if (open)
    fail(file, line_number,
         open->name + " ends after " + std::to_string(open->rows.size()) + " of " +
             std::to_string(open->height) + " rows");
  return pictures;
}

std::vector<SourcePicture> read_sprite_sources(const std::filesystem::path& dir) {
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error))
    throw SourceError(dir.string() + ": no such directory of picture sources");
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error))
    if (entry.is_regular_file() && entry.path().extension() == ".txt")
      files.push_back(entry.path());
  std::ranges::sort(files);
  std::vector<SourcePicture> pictures;
  for (const auto& path : files) {
    const FileBytes read = read_whole_file(path, FileKind::sprite_source);
    if (!read.ok()) throw SourceError(read.error->message());
    auto parsed =
        parse_sprite_source(std::string(read.bytes.begin(), read.bytes.end()), path.string());
    std::ranges::move(parsed, std::back_inserter(pictures));
  }
  return pictures;
}

std::string format_sprite_source(const std::string& name, int width, int height,
                                 const std::vector<std::string>& rows) {
  std::string text =
      "picture " + name + " " + std::to_string(width) + "x" + std::to_string(height) + "\n";
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

}  // namespace botnim::sprites
