// Turns the text pages' screen lines into the C++ definitions of the texts:
//   page_texts PAGES.txt OUTPUT.cpp
// A line "page NAME BYTES" starts a text; each following line "|TEXT" is
// one screen line, written as a line break (0xFF) and TEXT as it stands,
// spaces at its start included; a zero byte ends each text. The build
// fails when a text does not come to BYTES bytes, a line is too wide or
// ends in a space, or a character is not one the pages use.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kCells = 40;
constexpr int kLines = 11;  // below the empty top line, all within 200 rows
constexpr unsigned char kLineBreak = 0xFF;
const std::string kAllowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 &',-.!():?";

struct Page {
  std::string name;
  std::size_t bytes = 0;
  std::vector<unsigned char> text;
  int lines = 0;
};

int fail(int line, const std::string& message) {
  std::fprintf(stderr, "page_texts: line %d: %s\n", line, message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: page_texts PAGES.txt OUTPUT.cpp\n");
    return 2;
  }
  std::ifstream in(argv[1]);
  if (!in) return fail(0, std::string("cannot read ") + argv[1]);
  std::vector<Page> pages;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("page ", 0) == 0) {
      char name[64];
      std::size_t bytes = 0;
      if (std::sscanf(line.c_str(), "page %63s %zu", name, &bytes) != 2) return fail(number, "expected \"page NAME BYTES\"");
      pages.push_back({name, bytes, {}, 0});
      continue;
    }
    if (line[0] != '|' || pages.empty()) return fail(number, "expected \"page NAME BYTES\" or \"|TEXT\"");
    const std::string text = line.substr(1);
    if (!text.empty() && text.back() == ' ') return fail(number, "a line ends in a space, which shows nothing");
    // The break takes a line's first cell, so the text has the other 39.
    if (text.size() > kCells - 1) return fail(number, "line too wide for 40 cells");
    for (char c : text)
      if (kAllowed.find(c) == std::string::npos) return fail(number, std::string("character not used on the pages: ") + c);
    Page& page = pages.back();
    if (++page.lines > kLines) return fail(number, "more lines than the screen holds");
    page.text.push_back(kLineBreak);
    for (char c : text) page.text.push_back(static_cast<unsigned char>(c));
  }
  std::ofstream out(argv[2]);
  out << "// Made by tools/page_texts from assets/texts/pages.txt; do not edit.\n"
         "#include \"texts/page_texts.h\"\n\n";
  for (const Page& page : pages) {
    if (page.text.size() != page.bytes)
      return fail(0, page.name + " has " + std::to_string(page.text.size()) + " bytes, not " + std::to_string(page.bytes));
    out << "extern const std::uint8_t " << page.name << "[" << page.bytes + 1 << "] = {";
    for (std::size_t i = 0; i < page.text.size(); ++i) out << (i % 24 == 0 ? "\n  " : "") << int{page.text[i]} << ",";
    out << "\n  0,\n};\n\n";
  }
  if (!out) return fail(0, std::string("cannot write ") + argv[2]);
  return 0;
}
