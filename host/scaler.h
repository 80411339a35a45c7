// Draws frames into a window's picture on the CPU, for displays whose
// renderer is itself software: whole-number scaling per axis, the last
// fraction filtered between neighbouring source pixels only (sharp-bilinear,
// as the renderer path does), and only the rows whose source rows changed
// since the frame drawn before.
#pragma once

#include <cstdint>
#include <vector>

#include "vga/adapter/frame.h"

namespace host {

// Rows [first, end) of the picture.
struct RowRun {
  int first, end;
};

class Scaler {
 public:
  // The picture is `width` x `height` pixels made from frames of
  // `frame_width` x `frame_height` at whole-number scales `scale_x`,
  // `scale_y`; everything is drawn again at the next frame.
  void configure(int width, int height, int frame_width, int frame_height, int scale_x, int scale_y);
  // Draws the rows of `frame` that differ from `before`, the frame drawn
  // last (all rows after configure() or without one), into `target` (the
  // picture's top-left pixel, rows `pitch` pixels apart) and returns the runs
  // of picture rows it wrote.
  const std::vector<RowRun>& draw(const pc::Frame& frame, const pc::Frame* before, std::uint32_t* target, int pitch);

 private:
  // Where one picture pixel along an axis takes its colour: source pixel
  // `from`, mixed with its next neighbour by `weight` / 256 (0: not at all).
  struct Tap {
    int from;
    int weight;
  };
  static std::vector<Tap> taps(int out, int source, int scale);
  // One source row (frame_width_ pixels) across the picture's width.
  void expand_row(const std::uint32_t* source, std::uint32_t* out) const;

  int width_ = 0, height_ = 0, frame_width_ = 0, frame_height_ = 0;
  std::vector<Tap> columns_, rows_;
  int whole_columns_ = 0;  // the picture is exactly this many times the frame across (0: it is not)
  bool drawn_ = false;                  // something was drawn since configure()
  std::vector<std::uint32_t> mixed_;    // two source rows mixed, at the frame's width
  std::vector<char> changed_;           // per source row
  std::vector<RowRun> runs_;
};

}  // namespace host
