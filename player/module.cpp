/*
 * Turns the module bytes into what the engine reads. load_module resets the card, derives the
 * ports from base_port, copies the header and order list, takes one block for all patterns, then
 * uploads the instruments one after another from card address 0, with card_memory_top marking the
 * first free address. Every read goes through source_byte or copy_source, so a short module reads
 * as if padded with zeros.
 */
#include "player/module.h"

#include <algorithm>

#include "player/card/registers.h"
#include "player/driver.h"
#include "player/player.h"
#include "player/sample_form.h"

namespace {

constexpr std::size_t kSongLengthOffset = 950;
constexpr std::size_t kOrderListOffset = 952;
constexpr std::size_t kInstrumentHeaderBytes = 30;

std::uint8_t source_byte(Player& p, std::size_t offset) { return offset < p.module.source_size ? p.module.source_bytes[offset] : 0; }

void copy_source(Player& p, std::uint8_t* to, std::size_t offset, std::size_t count) {
  const std::size_t available = offset < p.module.source_size ? std::min(count, p.module.source_size - offset) : 0;
  std::copy_n(p.module.source_bytes + offset, available, to);
  std::fill_n(to + available, count - available, 0);
}

std::uint16_t word_at(Player& p, std::size_t offset) {
  return static_cast<std::uint16_t>(source_byte(p, offset) << 8 | source_byte(p, offset + 1));
}

void load_instrument(Player& p, Instrument& instrument, std::size_t header, std::size_t& cursor) {
  instrument = {};
  // Lengths are stored in 2-byte words, big-endian: a stored 0x1000 means 8192 bytes. Four bytes
  // or fewer count as no sample.
  const std::uint32_t stored = 2u * word_at(p, header + 22);
  if (stored > 4) {
    const std::uint32_t length = std::min(stored, kMaxInstrumentBytes);
    // Instruments that would not fit in card memory stay empty.
    if (p.module.card_memory_top + length <= pc::kCardMemoryBytes) {
      instrument.length = static_cast<std::uint16_t>(length);
      instrument.start_address = p.module.card_memory_top;
      p.module.card_memory_top += length;
      copy_source(p, p.module.SampleScratch.data(), cursor, length);
      if (p.module.delta_samples) {
        upload_sample(p, p.module.SampleScratch.data(), instrument.start_address, length);
      } else {
        write_card_memory(p, p.module.SampleScratch.data(), instrument.start_address, length);
      }
    }
    // The cursor moves by the stored length even when the sample was cut to kMaxInstrumentBytes or
    // left out, so the next instrument's bytes are still found.
    cursor += stored;
  } else if (!p.module.delta_samples) {
    cursor += stored;  // ordinary modules store the bytes of their tiny instruments too
  }
  instrument.finetune = source_byte(p, header + 24);
  instrument.volume = source_byte(p, header + 25);
  const std::uint16_t loop_start = static_cast<std::uint16_t>(2 * word_at(p, header + 26));
  std::uint16_t loop_length = static_cast<std::uint16_t>(2 * word_at(p, header + 28));
  if (loop_start >= instrument.length) {
    loop_length = 0;  // a loop that starts past the data plays once
  } else if (loop_start + loop_length > instrument.length) {
    loop_length = static_cast<std::uint16_t>(instrument.length - loop_start);
  }
  instrument.loop_start = loop_start;
  instrument.loop_length = loop_length;
}

}  // namespace

void use_module(Player& p, const std::uint8_t* bytes, std::size_t size) {
  p.module.source_bytes = bytes;
  p.module.source_size = size;
}

void load_module(Player& p) {
  ModuleState& mod = p.module;
  mod.master_volume = 54;
  mod.channel_count = 4;
  reset_card(p);
  // With base_port 0x220 these are 0x322, 0x323, 0x324 and 0x327, the defaults in DriverState.
  p.driver.voice_select_port = static_cast<std::uint16_t>(p.base_port + 0x102);
  p.driver.register_select_port = static_cast<std::uint16_t>(p.base_port + 0x103);
  p.driver.data_low_port = static_cast<std::uint16_t>(p.base_port + 0x104);
  p.driver.memory_data_port = static_cast<std::uint16_t>(p.base_port + 0x107);

  copy_source(p, mod.ModuleHeader.data(), 0, kModuleHeaderBytes);
  mod.song_length = mod.ModuleHeader[kSongLengthOffset];
  mod.restart_position = mod.ModuleHeader[kSongLengthOffset + 1];
  mod.delta_samples = has_delta_tag(mod.ModuleHeader.data());
  std::copy_n(mod.ModuleHeader.begin() + kOrderListOffset, mod.OrderList.size(), mod.OrderList.begin());

  // All 128 entries count, including those past song_length: a largest entry of 9 gives 10
  // patterns of 1024 bytes.
  mod.pattern_count = 1u + *std::max_element(mod.OrderList.begin(), mod.OrderList.end());
  const std::uint32_t pattern_bytes = mod.pattern_count * 256 * mod.channel_count;
  mod.PatternBlock = p.machine.extender.alloc_block(pattern_bytes);
  if (mod.PatternBlock == nullptr) p.no_memory();
  copy_source(p, mod.PatternBlock, kModuleHeaderBytes, pattern_bytes);

  mod.card_memory_top = 0;
  // Sample data follows the patterns, and the instrument headers start at byte 20, 30 bytes each.
  std::size_t cursor = kModuleHeaderBytes + pattern_bytes;
  for (int i = 0; i < kInstruments; ++i) load_instrument(p, mod.InstrumentTable[i], 20 + kInstrumentHeaderBytes * i, cursor);

  for (int voice = 0; voice < 4; ++voice) {
    select_voice(p, voice);
    write_register8(p, pc::card_reg::kPan, PanTable[voice]);
  }
}

void upload_sample(Player& p, std::uint8_t* source, std::uint32_t card_address, std::uint32_t count) {
  std::uint8_t sum = 0;
  // A running sum modulo 256 turns differences into values: 10, 5, 250 become 10, 15, 9. The
  // buffer passed in is overwritten; load_module passes SampleScratch.
  for (std::uint32_t i = 0; i < count; ++i) source[i] = sum = static_cast<std::uint8_t>(sum + source[i]);
  write_card_memory(p, source, card_address, count);
}
