#include "player/module.h"

#include <algorithm>

#include "assets/music/module_image.h"
#include "platform/extender.h"
#include "player/card/registers.h"
#include "player/card/voice.h"
#include "player/card_detect.h"
#include "player/driver.h"
#include "shell/show.h"

std::array<std::uint8_t, kModuleHeaderBytes> ModuleHeader{};
std::uint8_t song_length = 0;
std::uint8_t restart_position = 0;
std::array<std::uint8_t, 128> OrderList{};
std::uint8_t* PatternBlock = nullptr;
std::uint32_t pattern_count = 0;
std::array<Instrument, kInstruments> InstrumentTable{};
std::uint16_t channel_count = 4;
std::uint16_t master_volume = 54;
std::uint32_t card_memory_top = 0;
const std::array<std::uint8_t, 4> PanTable = {6, 8, 8, 6};

namespace {

constexpr std::size_t kSongLengthOffset = 950;
constexpr std::size_t kOrderListOffset = 952;
constexpr std::size_t kInstrumentHeaderBytes = 30;
// Instrument byte counts are 16-bit: longer instruments keep their first
// 65,534 bytes (the data cursor still moves past all of them).
constexpr std::uint32_t kMaxInstrumentBytes = 0xFFFE;

const std::uint8_t* source_bytes = ModuleImage;
std::size_t source_size = ModuleImageSize;

// The stored samples are decoded in this copy, so the module itself stays
// intact and can be loaded again.
std::array<std::uint8_t, kMaxInstrumentBytes> SampleScratch;

std::uint8_t source_byte(std::size_t offset) { return offset < source_size ? source_bytes[offset] : 0; }

void copy_source(std::uint8_t* to, std::size_t offset, std::size_t count) {
  const std::size_t available = offset < source_size ? std::min(count, source_size - offset) : 0;
  std::copy_n(source_bytes + offset, available, to);
  std::fill_n(to + available, count - available, 0);
}

std::uint16_t word_at(std::size_t offset) {
  return static_cast<std::uint16_t>(source_byte(offset) << 8 | source_byte(offset + 1));
}

void load_instrument(Instrument& instrument, std::size_t header, std::size_t& cursor) {
  instrument = {};
  const std::uint32_t stored = 2u * word_at(header + 22);
  if (stored > 4) {
    const std::uint32_t length = std::min(stored, kMaxInstrumentBytes);
    // Instruments that would not fit in card memory stay empty.
    if (card_memory_top + length <= pc::kCardMemoryBytes) {
      instrument.length = static_cast<std::uint16_t>(length);
      instrument.start_address = card_memory_top;
      card_memory_top += length;
      copy_source(SampleScratch.data(), cursor, length);
      upload_sample(SampleScratch.data(), instrument.start_address, length);
    }
    cursor += stored;
  }
  instrument.finetune = source_byte(header + 24);
  instrument.volume = source_byte(header + 25);
  const std::uint16_t loop_start = static_cast<std::uint16_t>(2 * word_at(header + 26));
  std::uint16_t loop_length = static_cast<std::uint16_t>(2 * word_at(header + 28));
  if (loop_start >= instrument.length) {
    loop_length = 0;  // a loop that starts past the data plays once
  } else if (loop_start + loop_length > instrument.length) {
    loop_length = static_cast<std::uint16_t>(instrument.length - loop_start);
  }
  instrument.loop_start = loop_start;
  instrument.loop_length = loop_length;
}

}  // namespace

void use_module(const std::uint8_t* bytes, std::size_t size) {
  source_bytes = bytes;
  source_size = size;
}

void load_module() {
  master_volume = 54;
  channel_count = 4;
  reset_card();
  voice_select_port = static_cast<std::uint16_t>(base_port + 0x102);
  register_select_port = static_cast<std::uint16_t>(base_port + 0x103);
  data_low_port = static_cast<std::uint16_t>(base_port + 0x104);
  memory_data_port = static_cast<std::uint16_t>(base_port + 0x107);

  copy_source(ModuleHeader.data(), 0, kModuleHeaderBytes);
  song_length = ModuleHeader[kSongLengthOffset];
  restart_position = ModuleHeader[kSongLengthOffset + 1];
  std::copy_n(ModuleHeader.begin() + kOrderListOffset, OrderList.size(), OrderList.begin());

  pattern_count = 1u + *std::max_element(OrderList.begin(), OrderList.end());
  const std::uint32_t pattern_bytes = pattern_count * 256 * channel_count;
  PatternBlock = pc::alloc_block(pattern_bytes);
  if (PatternBlock == nullptr) fatal_no_memory();
  copy_source(PatternBlock, kModuleHeaderBytes, pattern_bytes);

  card_memory_top = 0;
  std::size_t cursor = kModuleHeaderBytes + pattern_bytes;
  for (int i = 0; i < kInstruments; ++i) load_instrument(InstrumentTable[i], 20 + kInstrumentHeaderBytes * i, cursor);

  for (int voice = 0; voice < 4; ++voice) {
    select_voice(voice);
    write_register8(pc::card_reg::kPan, PanTable[voice]);
  }
}

void upload_sample(std::uint8_t* source, std::uint32_t card_address, std::uint32_t count) {
  std::uint8_t sum = 0;
  for (std::uint32_t i = 0; i < count; ++i) source[i] = sum = static_cast<std::uint8_t>(sum + source[i]);
  write_card_memory(source, card_address, count);
}
