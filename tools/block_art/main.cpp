// Turns the block picture's text-art into a ColoRIX image in C++:
//   block_art INPUT.txt OUTPUT.cpp
// "colour C INDEX R G B" lines give each character its palette index and
// 6-bit colour; after the line "picture" come 25 rows of 40 characters.
#include <array>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kColumns = 40, kRows = 25;

int fail(int line, const std::string& message) {
  std::fprintf(stderr, "block_art: line %d: %s\n", line, message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: block_art INPUT.txt OUTPUT.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) return fail(0, std::string("cannot read ") + argv[1]);
  std::array<std::uint8_t, 768> palette{};
  std::map<char, int> index_of;
  std::vector<std::uint8_t> pixels;
  bool in_picture = false;
  std::string text;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    if (!in_picture) {
      if (text.empty() || text[0] == '#') continue;
      if (text == "picture") {
        in_picture = true;
        continue;
      }
      std::istringstream words(text);
      std::string keyword;
      char c = 0;
      int index = -1, r = -1, g = -1, b = -1;
      if (!(words >> keyword >> c >> index >> r >> g >> b) || keyword != "colour" || index < 0 || index > 255 ||
          r < 0 || r > 63 || g < 0 || g > 63 || b < 0 || b > 63)
        return fail(line, "expected \"colour C INDEX R G B\" with 6-bit components");
      if (index_of.count(c)) return fail(line, "character given twice");
      index_of[c] = index;
      palette[3 * index] = static_cast<std::uint8_t>(r);
      palette[3 * index + 1] = static_cast<std::uint8_t>(g);
      palette[3 * index + 2] = static_cast<std::uint8_t>(b);
      continue;
    }
    if (text.size() != kColumns) return fail(line, "a row is 40 characters");
    for (char c : text) {
      const auto found = index_of.find(c);
      if (found == index_of.end()) return fail(line, std::string("no colour for '") + c + "'");
      pixels.push_back(static_cast<std::uint8_t>(found->second));
    }
  }
  if (pixels.size() != kColumns * kRows) return fail(line, "the picture has 25 rows");

  std::vector<std::uint8_t> image = {'R', 'I', 'X', '3', kColumns, 0, kRows, 0, 0xAF, 0x00};
  image.insert(image.end(), palette.begin(), palette.end());
  image.insert(image.end(), pixels.begin(), pixels.end());
  std::ostringstream out;
  out << "// Made by tools/block_art from assets/block_picture/block_picture.txt; do not edit.\n"
         "#include \"block_picture/block_picture.h\"\n\n"
         "alignas(4) extern const std::uint8_t BlockPictureImage["
      << image.size() << "] = {";
  for (std::size_t i = 0; i < image.size(); ++i) out << (i % 24 == 0 ? "\n  " : "") << int{image[i]} << ",";
  out << "\n};\n";
  std::ofstream(argv[2]) << out.str();
  return 0;
}
