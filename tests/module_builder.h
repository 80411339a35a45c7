// Small hand-made modules for the loader and engine tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "player/sample_form.h"

// Lengths and loop points count 2-byte words. build pads stored with zeros, or cuts it, to 2 *
// length_words bytes.
struct TestInstrument {
  int length_words = 0;
  int volume = 64;
  int finetune = 0;
  int loop_start_words = 0;
  int loop_length_words = 1;
  std::vector<std::uint8_t> stored;  // sample data as stored; zeros when short
};

struct ModuleBuilder {
  // The show's own form (samples stored as differences, tagged), or an
  // ordinary module's plain bytes.
  bool delta_coded = true;
  // Holds 31 instrument records of 30 bytes from offset 20, the order count at 950, the restart at
  // 951, 128 order entries from 952 and the tag at 1080.
  std::vector<std::uint8_t> header = std::vector<std::uint8_t>(1084, 0);
  std::vector<std::vector<std::uint8_t>> patterns;
  std::vector<TestInstrument> instruments = std::vector<TestInstrument>(31);

  // Each pattern is 64 rows of 4 channels of 4 bytes. The order list starts as one entry, pattern
  // 0.
  explicit ModuleBuilder(int pattern_count = 1) : patterns(pattern_count, std::vector<std::uint8_t>(1024, 0)) {
    header[950] = 1;
    header[1080] = 'M', header[1081] = '.', header[1082] = 'K', header[1083] = '.';
  }

  // list may hold at most 128 entries, since entry 128 would land on the tag at 1080.
  ModuleBuilder& orders(const std::vector<int>& list, int restart = 0) {
    header[950] = static_cast<std::uint8_t>(list.size());
    header[951] = static_cast<std::uint8_t>(restart);
    for (std::size_t i = 0; i < list.size(); ++i) header[952 + i] = static_cast<std::uint8_t>(list[i]);
    return *this;
  }
  // Leaves the order count as it is, but build still writes the patterns this entry names.
  ModuleBuilder& order_entry(int index, int pattern) {
    header[952 + index] = static_cast<std::uint8_t>(pattern);
    return *this;
  }
  ModuleBuilder& instrument(int number, const TestInstrument& i) {
    instruments[number - 1] = i;
    return *this;
  }
  // Example: instrument 0x13, period 0x1AC, command 0xC and parameter 0x40 give the bytes 0x11,
  // 0xAC, 0x3C and 0x40.
  ModuleBuilder& cell(int pattern, int row, int channel, int instrument, int period, int command = 0, int parameter = 0) {
    std::uint8_t* c = &patterns[pattern][row * 16 + channel * 4];
    c[0] = static_cast<std::uint8_t>((instrument & 0xF0) | ((period >> 8) & 0x0F));
    c[1] = static_cast<std::uint8_t>(period);
    c[2] = static_cast<std::uint8_t>(((instrument & 0x0F) << 4) | (command & 0x0F));
    c[3] = static_cast<std::uint8_t>(parameter);
    return *this;
  }

  std::vector<std::uint8_t> build() const {
    std::vector<std::uint8_t> out = header;
    // Copies the tag without its last byte, the string's terminator.
    if (delta_coded) std::copy_n(kDeltaTag, sizeof kDeltaTag - 1, out.begin() + kDeltaTagOffset);
    for (int i = 0; i < 31; ++i) {
      const TestInstrument& in = instruments[i];
      std::uint8_t* h = &out[20 + 30 * i];
      h[22] = static_cast<std::uint8_t>(in.length_words >> 8);
      h[23] = static_cast<std::uint8_t>(in.length_words);
      h[24] = static_cast<std::uint8_t>(in.finetune);
      h[25] = static_cast<std::uint8_t>(in.volume);
      h[26] = static_cast<std::uint8_t>(in.loop_start_words >> 8);
      h[27] = static_cast<std::uint8_t>(in.loop_start_words);
      h[28] = static_cast<std::uint8_t>(in.loop_length_words >> 8);
      h[29] = static_cast<std::uint8_t>(in.loop_length_words);
    }
    int highest = 0;
    // All 128 entries count, not only the first order-count ones. So orders {0, 3} with one
    // pattern writes patterns 0 to 3, with 1 to 3 all zeros.
    for (int k = 0; k < 128; ++k) highest = std::max<int>(highest, header[952 + k]);
    for (int p = 0; p <= highest; ++p) {
      const auto& pattern = p < static_cast<int>(patterns.size()) ? patterns[p] : std::vector<std::uint8_t>(1024, 0);
      out.insert(out.end(), pattern.begin(), pattern.end());
    }
    for (const TestInstrument& in : instruments) {
      // The show's form leaves out the bytes of one- and two-word instruments.
      if (delta_coded ? in.length_words <= 2 : in.length_words == 0) continue;
      std::vector<std::uint8_t> data = in.stored;
      data.resize(2 * static_cast<std::size_t>(in.length_words), 0);
      out.insert(out.end(), data.begin(), data.end());
    }
    return out;
  }
};
