// Frames as Y'CbCr 4:2:0 pictures for a video encoder: the 4:3 picture of
// `picture_4x3` (every frame pixel a whole block), converted per frame pixel
// and replicated in Y'CbCr rather than converted after scaling.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "vga/adapter/frame.h"

namespace host {

// The three planes to write: full-size luma, half-size chroma.
struct YuvPlanes {
  std::uint8_t* y;
  std::uint8_t* cb;
  std::uint8_t* cr;
  int y_stride;
  int cb_stride;
  int cr_stride;
};

// Y'CbCr of one RGB colour, BT.601 matrix, limited range (Y' 16..235, C 16..240).
struct Yuv {
  std::uint8_t y;
  std::uint16_t cb;  // chroma times 64, kept exact for averaging
  std::uint16_t cr;
};
Yuv yuv_of(std::uint32_t rgb);

class YuvConverter {
 public:
  // Pictures `width` x `height`, both even.
  YuvConverter(int width, int height);

  // The frame scaled to the picture as `scaled_picture` does (nearest
  // neighbour), each 2 x 2 chroma sample the mean of its four pixels'.
  void convert(const pc::Frame& frame, const YuvPlanes& out);

 private:
  // One source row as output: luma per picture column, and the chroma of
  // each pair of picture columns summed (times 64).
  struct Row {
    int source = -1;
    std::vector<std::uint8_t> luma;
    std::vector<std::uint32_t> cb_pairs;
    std::vector<std::uint32_t> cr_pairs;
  };
  const Row& row(const pc::Frame& frame, int source);
  const Yuv& colour(std::uint32_t rgb);

  int width_;
  int height_;
  int columns_for_ = -1;        // the frame width `columns_` was made for
  std::vector<int> columns_;    // source column of each picture column
  std::vector<Yuv> pixels_;     // the source row being converted
  std::array<Row, 2> rows_;     // the two source rows last used
  // Colours seen, by a hash of the RGB value; a frame has a few hundred at most.
  struct Cached {
    std::uint32_t rgb = 0xFFFFFFFF;  // no pixel has the top byte set
    Yuv yuv{};
  };
  std::vector<Cached> cache_;
};

}  // namespace host
