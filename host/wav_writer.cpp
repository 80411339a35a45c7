/*
 * Writes 16-bit stereo PCM at kRate through a stdio stream with a large buffer. open writes a
 * header with zero lengths at once; write and write_silence append frames and count them; finish
 * rewrites the header with the final counts when the file is seekable, then flushes and closes.
 * The errno of the first failure is kept, and later writes are skipped.
 */
#include "host/wav_writer.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cstdint>
#include <vector>

namespace host {

namespace {

// At 4 bytes a frame and 44,100 frames a second, 1 MiB holds about 5.9 s.
constexpr std::size_t kBufferBytes = 1 << 20;  // some six seconds of sound

void put32(std::uint8_t* at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* at, std::uint16_t v) {
  at[0] = static_cast<std::uint8_t>(v);
  at[1] = static_cast<std::uint8_t>(v >> 8);
}

}  // namespace

WavWriter::~WavWriter() { (void)finish(); }

bool WavWriter::open(const std::string& path) {
  finish();
  file_ = std::fopen(path.c_str(), "wb");
  frames_ = 0;
  error_ = 0;
  if (file_ == nullptr) return false;
  // A pipe keeps its first header: the lengths stay unknown (zero).
  seekable_ = std::fseek(file_, 0, SEEK_SET) == 0;
  buffer_.resize(kBufferBytes);
  // setvbuf has to precede any write on the stream, hence before write_header; the destructor's
  // finish closes the file before buffer_ is freed.
  std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  write_header();
  return true;
}

void WavWriter::check(bool ok) {
  // Only the first error is kept; if errno is 0 after a failed call, EIO stands in so that a
  // failure never reads as 0.
  if (!ok && error_ == 0) error_ = errno != 0 ? errno : EIO;
}

void WavWriter::write_header() {
  std::array<std::uint8_t, 44> h{};
  // Each frame is 4 bytes; for example, 44,100 frames give 176,400 data bytes and a RIFF size of
  // 176,436.
  const std::uint32_t data_bytes = static_cast<std::uint32_t>(frames_ * 4);
  std::copy_n("RIFF", 4, h.begin());
  put32(&h[4], 36 + data_bytes);
  std::copy_n("WAVEfmt ", 8, h.begin() + 8);
  put32(&h[16], 16);
  put16(&h[20], 1);  // PCM
  put16(&h[22], 2);
  put32(&h[24], kRate);
  put32(&h[28], kRate * 4);
  put16(&h[32], 4);
  put16(&h[34], 16);
  std::copy_n("data", 4, h.begin() + 36);
  put32(&h[40], data_bytes);
  // It seeks to the start to overwrite the header, then back to the end so later writes append.
  if (seekable_) check(std::fseek(file_, 0, SEEK_SET) == 0);
  if (error_ == 0) check(std::fwrite(h.data(), 1, h.size(), file_) == h.size());
  if (seekable_) check(std::fseek(file_, 0, SEEK_END) == 0);
}

void WavWriter::write(const std::int16_t* frames, std::size_t count) {
  if (file_ == nullptr || error_ != 0) return;
  // WAV is little-endian, as is every machine this builds for.
  check(std::fwrite(frames, 4, count, file_) == count);
  frames_ += count;
}

void WavWriter::write_silence(std::size_t count) {
  const std::vector<std::int16_t> zeros(2 * 4096, 0);
  while (count > 0) {
    const std::size_t n = std::min<std::size_t>(count, 4096);
    write(zeros.data(), n);
    count -= n;
  }
}

bool WavWriter::finish() {
  if (file_ == nullptr) return error_ == 0;
  // The header is rewritten only when nothing failed, yet the flush and close still run.
  if (seekable_ && error_ == 0) write_header();
  check(std::fflush(file_) == 0);
  check(std::fclose(file_) == 0);
  file_ = nullptr;
  return error_ == 0;
}

}  // namespace host
