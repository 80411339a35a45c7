/*
 * Reads a text-art font file into named letter sets, then sets a line of text in one set and
 * samples its smoothed ink. inked() finds the letters near a point and blends their cells
 * bilinearly. coverage() averages inked() over an n by n grid inside a pixel. width(), height()
 * and inked() look letters up with at(), which throws std::out_of_range for a character the set
 * lacks.
 */
#include "letters.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

std::map<std::string, LetterSet> read_letters(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::map<std::string, LetterSet> sets;
  LetterSet* set = nullptr;
  Letter* letter = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    // A blank or comment line ends the current letter, so further rows need a new "= X" line
    // first.
    if (line.empty() || line[0] == ';') {
      letter = nullptr;
      continue;
    }
    if (line[0] == '[') {
      // The name is the text between '[' and the first ']'; naming the same set again adds letters
      // to the existing one.
      set = &sets[line.substr(1, line.find(']') - 1)];
      letter = nullptr;
    } else if (line.rfind("= ", 0) == 0 && line.size() == 3 && set != nullptr) {
      // A letter named again continues its earlier rows, which must keep the same width.
      letter = &(*set)[line[2]];
    } else if (letter != nullptr) {
      if (!letter->rows.empty() && line.size() != letter->rows[0].size())
        throw std::runtime_error("ragged letter rows in " + path);
      letter->rows.push_back(line);
    } else {
      throw std::runtime_error("stray line in " + path + ": " + line);
    }
  }
  return sets;
}

double TextLine::width() const {
  double w = 0;
  for (char c : text) w += letters->at(c).columns() * cell + gap;
  // Two 5-column letters with cell 2 and gap 1 give 10 + 1 + 10 + 1 - 1 = 21; the trailing gap is
  // removed.
  return text.empty() ? 0 : w - gap;
}

double TextLine::height() const {
  int lines = 0;
  for (char c : text) lines = std::max(lines, letters->at(c).lines());
  return lines * cell;
}

namespace {

double cell_value(const Letter& l, int row, int column) {
  // Cells outside the letter count as empty, so the blend fades out at the letter's border.
  if (row < 0 || column < 0 || row >= l.lines() || column >= l.columns()) return 0;
  return l.rows[row][column] == '#' ? 1 : 0;
}

// Bilinear blend of the cells around a point given in cell units; the ink
// is where it reaches one half, which rounds corners and smooths diagonals.
bool letter_inked(const Letter& l, double gx, double gy) {
  // Cell centres lie half a cell in, so shifting by 0.5 puts the point among four centres; gx 1.5,
  // gy 0.5 gives tx = ty = 0 and reads cell (0, 1) alone.
  const double fx = gx - 0.5, fy = gy - 0.5;
  const int c0 = static_cast<int>(std::floor(fx)), r0 = static_cast<int>(std::floor(fy));
  const double tx = fx - c0, ty = fy - r0;
  const double top = cell_value(l, r0, c0) * (1 - tx) + cell_value(l, r0, c0 + 1) * tx;
  const double bottom = cell_value(l, r0 + 1, c0) * (1 - tx) + cell_value(l, r0 + 1, c0 + 1) * tx;
  return top * (1 - ty) + bottom * ty >= 0.5;
}

}  // namespace

bool TextLine::inked(double x, double y) const {
  double left_edge = left;
  for (char c : text) {
    const Letter& l = letters->at(c);
    const double w = l.columns() * cell;
    // The blend reaches at most half a cell beyond a letter's cells, so any letter within one cell
    // of x is tested.
    if (x >= left_edge - cell && x < left_edge + w + cell)
      if (letter_inked(l, (x - left_edge) / cell, (y - top) / cell)) return true;
    left_edge += w + gap;
  }
  return false;
}

double TextLine::coverage(int x, int y, int n) const {
  int hits = 0;
  for (int sy = 0; sy < n; ++sy)
    for (int sx = 0; sx < n; ++sx)
      if (inked(x + (sx + 0.5) / n, y + (sy + 0.5) / n)) ++hits;
  return static_cast<double>(hits) / (n * n);
}
