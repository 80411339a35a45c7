// Makes the scenes' pictures and writes them as a C++ source of ColoRIX
// images; optionally PNG previews too.
//   scene_pictures LETTERS.txt OUT.cpp [PREVIEW_DIR]
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "pictures.h"

namespace {

void write_array(std::ofstream& out, const char* name, const IndexedPicture& picture) {
  const auto bytes = rix_bytes(picture);
  out << "alignas(4) extern const std::uint8_t " << name << "[" << bytes.size() << "] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) out << (i % 24 == 0 ? "\n  " : "") << int{bytes[i]} << ",";
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s LETTERS.txt OUT.cpp [PREVIEW_DIR]\n", argv[0]);
    return 2;
  }
  try {
    const auto fonts = read_letters(argv[1]);
    const struct {
      const char* name;
      IndexedPicture picture;
    } pictures[] = {{"OpeningPicture1", make_opening_picture1(fonts)},
                    {"OpeningPicture2", make_opening_picture2(fonts)},
                    {"RotoPictureImage", make_roto_picture()},
                    {"RingBitmapImage", make_ring_picture()},
                    {"PatternPicture", make_pattern_texture()},
                    {"EmblemPicture", make_emblem_image()}};
    std::ofstream out(argv[2]);
    out << "// Made by tools/scene_pictures; do not edit.\n#include \"scene_pictures/scene_pictures.h\"\n\n";
    for (const auto& p : pictures) write_array(out, p.name, p.picture);
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    if (argc > 3)
      for (const auto& p : pictures) {
        const bool tile = p.picture.width == p.picture.height;
        write_png(p.picture, std::string(argv[3]) + "/" + p.name + ".png", tile ? 3 : 3, tile ? 2 : 1);
      }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "scene_pictures: %s\n", e.what());
    return 1;
  }
  return 0;
}
