#include "host/png.h"

#include "host/output_file.h"

#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <vector>

namespace host {

namespace {

// libpng's complaints end our write with one line of our own; its own
// printing is silenced.
void on_png_error(png_structp png, png_const_charp /*message*/) {
  auto* failed_errno = static_cast<int*>(png_get_error_ptr(png));
  *failed_errno = errno != 0 ? errno : EIO;
  png_longjmp(png, 1);
}
void on_png_warning(png_structp /*png*/, png_const_charp /*message*/) {}

bool encode_png(std::FILE* file, int width, int height, const std::uint32_t* pixels, double aspect,
                int& failed_errno) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failed_errno, on_png_error, on_png_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    failed_errno = ENOMEM;
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The pixel aspect as a ratio of pixels per unit (no unit).
  png_set_pHYs(png, info, static_cast<png_uint_32>(std::lround(1000 * aspect)), 1000, PNG_RESOLUTION_UNKNOWN);
  // Enlarged pictures are long runs of equal pixels: one cheap filter and a
  // middling level write them twice as fast as the defaults, 40 % larger.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_compression_level(png, 4);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = static_cast<png_byte>(src[x] >> 16);
      row[3 * x + 1] = static_cast<png_byte>(src[x] >> 8);
      row[3 * x + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool write_png(const std::string& path, int width, int height, const std::uint32_t* pixels, double aspect,
               std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = write_error(path, errno);
    return false;
  }
  int failed_errno = 0;
  bool ok = encode_png(file, width, height, pixels, aspect, failed_errno);
  if (ok && std::fflush(file) != 0) failed_errno = errno, ok = false;
  if (std::fclose(file) != 0 && ok) failed_errno = errno, ok = false;
  if (ok) return true;
  // No cut-off picture is left behind (a device stays).
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) std::remove(path.c_str());
  error = write_error(path, failed_errno);
  return false;
}

bool write_frame_png(const std::string& path, const pc::Frame& frame, bool raw, std::string& error) {
  if (raw) return write_png(path, frame.width, frame.height, frame.pixels.data(), pixel_aspect(frame), error);
  const Picture p = picture_4x3(frame);
  return write_png(path, p.width, p.height, p.pixels.data(), 1.0, error);
}

}  // namespace host
