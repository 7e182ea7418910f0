#include "tools/sprites/sprite_compiler.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>

#include "machine/file_writer.h"
#include "machine/text_format.h"
#include "tools/sprites/picture_files.h"

namespace botnim::sprites {

namespace {

using Grid = std::vector<std::uint8_t>;  // colour numbers, rows top first

// A picture to make: a source as written, or the eyes-shut twin of one.
struct Entry {
  const SourcePicture* source = nullptr;
  bool eyes_shut = false;
};

class Compiler {
 public:
  explicit Compiler(const std::vector<SourcePicture>& sources) {
    for (const SourcePicture& source : sources) {
      add(source.name, {&source, false}, source);
      if (!source.blink.empty()) add(source.blink, {&source, true}, source);
    }
  }

  std::vector<ImageBuffer> compile() {
    std::vector<ImageBuffer> images;
    std::vector<std::string> missing;
    for (const PictureFile& file : picture_files()) {
      if (!entries_.contains(file.name))
        missing.push_back(file.name);
      else
        images.push_back(compile_one(file));
    }
    if (!missing.empty()) {
      std::string list;
      for (const std::string& name : missing) list += (list.empty() ? "" : ", ") + name;
      throw SourceError("no source makes " + list);
    }
    return images;
  }

  ImageBuffer compile_one(const std::string& name) {
    const auto file = find_picture_file(name);
    if (!file || !entries_.contains(file->name)) throw SourceError("no source makes " + name);
    return compile_one(*file);
  }

 private:
  ImageBuffer compile_one(const PictureFile& file) {
    const auto found = entries_.find(file.name);
    Grid stored = shown(file.name);
    const SourcePicture& source = *found->second.source;
    if (!source.shown_after.empty()) {
      const std::string before = upper_case(source.shown_after);
      if (!entries_.contains(before))
        throw SourceError(source.where() + ": shown-after names " + source.shown_after +
                          ", which no source makes");
      const Grid& previous = shown(before);
      if (previous.size() != stored.size())
        throw SourceError(source.where() + ": shown-after picture " + source.shown_after +
                          " has another box");
      for (std::size_t i = 0; i < stored.size(); ++i)
        stored[i] = static_cast<std::uint8_t>(stored[i] ^ previous[i]);
    }
    ImageBuffer image = make_image(file.width, file.height, file.name);
    for (int y = 0; y < file.height; ++y)
      for (int x = 0; x < file.width; ++x)
        set_image_pixel(image, x, y, stored[static_cast<std::size_t>(y * file.width + x)]);
    return image;
  }

  void add(const std::string& written_name, Entry entry, const SourcePicture& source) {
    const std::string name = upper_case(written_name);
    const auto file = find_picture_file(name);
    if (!file) throw SourceError(source.where() + ": " + written_name + " is not a game picture");
    if (file->width != source.width || file->height != source.height)
      throw SourceError(source.where() + ": " + name + " is " + std::to_string(file->width) + "x" +
                        std::to_string(file->height) + ", the source says " +
                        std::to_string(source.width) + "x" + std::to_string(source.height));
    const auto [at, added] = entries_.emplace(name, entry);
    if (!added)
      throw SourceError(source.where() + ": " + name + " is made twice (first at " +
                        at->second.source->where() + ")");
  }

  // The pixels of `name` as the player sees them.
  const Grid& shown(const std::string& name) {
    if (const auto done = grids_.find(name); done != grids_.end()) return done->second;
    const Entry& entry = entries_.at(name);
    const SourcePicture& source = *entry.source;
    if (!resolving_.insert(name).second)
      throw SourceError(source.where() + ": " + name + " lies behind itself");
    const Grid* behind = nullptr;
    int behind_width = 0;
    int behind_height = 0;
    if (!source.behind.empty()) {
      const std::string behind_name = upper_case(source.behind);
      if (!entries_.contains(behind_name))
        throw SourceError(source.where() + ": behind= names " + source.behind +
                          ", which no source makes");
      behind = &shown(behind_name);
      behind_width = entries_.at(behind_name).source->width;
      behind_height = entries_.at(behind_name).source->height;
    }
    Grid grid(static_cast<std::size_t>(source.width * source.height));
    for (int y = 0; y < source.height; ++y) {
      for (int x = 0; x < source.width; ++x) {
        const char c = source.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
        std::uint8_t colour = 0;
        switch (c) {
          case '1':
            colour = 1;
            break;
          case '2':
            colour = 2;
            break;
          case '3':
            colour = 3;
            break;
          case 'o':
            colour = entry.eyes_shut ? 0 : 3;
            break;
          case '-':
            colour = entry.eyes_shut ? 1 : 3;
            break;
          case ':': {
            const int bx = source.behind_x + x;
            const int by = source.behind_y + y;
            if (!behind)
              throw SourceError(source.where(y) + ": ':' in column " + std::to_string(x + 1) +
                                " needs behind=NAME@X,Y on the picture line");
            if (bx < 0 || by < 0 || bx >= behind_width || by >= behind_height)
              throw SourceError(source.where(y) + ": ':' in column " + std::to_string(x + 1) +
                                " lies outside " + upper_case(source.behind));
            colour = (*behind)[static_cast<std::size_t>(by * behind_width + bx)];
            break;
          }
          default:
            colour = 0;
            break;
        }
        grid[static_cast<std::size_t>(y * source.width + x)] = colour;
      }
    }
    resolving_.erase(name);
    return grids_.emplace(name, std::move(grid)).first->second;
  }

  std::map<std::string, Entry> entries_;
  std::map<std::string, Grid> grids_;
  std::set<std::string> resolving_;
};

}  // namespace

std::vector<ImageBuffer> compile_pictures(const std::vector<SourcePicture>& sources) {
  return Compiler(sources).compile();
}

ImageBuffer compile_picture(const std::vector<SourcePicture>& sources, const std::string& name) {
  return Compiler(sources).compile_one(name);
}

void write_tool_output(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  if (const auto error = write_whole_file(path, bytes)) throw std::runtime_error(error->message());
}

void build_game_files(const std::filesystem::path& source_dir,
                      const std::filesystem::path& out_dir) {
  const std::vector<ImageBuffer> images = compile_pictures(read_sprite_sources(source_dir));
  std::error_code error;
  std::filesystem::create_directories(out_dir, error);
  if (error) throw std::runtime_error("cannot make the directory " + out_dir.string());
  for (const ImageBuffer& image : images) write_tool_output(out_dir / image.name, image.bytes);
}

}  // namespace botnim::sprites
