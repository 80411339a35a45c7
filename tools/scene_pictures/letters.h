// Letter shapes read from the text-art file, and a smooth outline sampled
// from their cells.
#pragma once

#include <map>
#include <string>
#include <vector>

struct Letter {
  std::vector<std::string> rows;  // '#' = ink
  int columns() const { return rows.empty() ? 0 : static_cast<int>(rows[0].size()); }
  int lines() const { return static_cast<int>(rows.size()); }
};

using LetterSet = std::map<char, Letter>;

// "[font]" sections (";" starts a comment line) of "= X" letters; throws std::runtime_error on a bad file.
std::map<std::string, LetterSet> read_letters(const std::string& path);

// A line of text set in one letter set with square cells of `cell` pixels
// and `gap` pixels between letters, placed with its top-left at (left, top).
struct TextLine {
  const LetterSet* letters;
  std::string text;
  double cell;
  double gap;
  double left = 0;
  double top = 0;

  double width() const;
  double height() const;
  // Whether the point (in pixels) lies inside the smoothed ink.
  bool inked(double x, double y) const;
  // Fraction of an n x n grid of samples inside the pixel (x, y) that is ink.
  double coverage(int x, int y, int n = 4) const;
};
