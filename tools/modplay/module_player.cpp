#include "tools/modplay/module_player.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/machine.h"
#include "player/card/registers.h"
#include "player/control.h"
#include "player/driver.h"
#include "player/engine.h"
#include "player/module.h"
#include "player/player.h"
#include "player/sample_form.h"

const pc::Nanos kTickNanos = (256 - timer2_count(kTickRate)) * pc::kCardTimerUnit;

namespace {

constexpr std::size_t kSignatureOffset = 1080;

std::string text_at(const std::uint8_t* bytes, std::size_t count) {
  std::string s;
  for (std::size_t i = 0; i < count && bytes[i] != 0; ++i) s += bytes[i] >= 32 && bytes[i] < 127 ? static_cast<char>(bytes[i]) : '.';
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

bool is_digit(std::uint8_t c) { return c >= '0' && c <= '9'; }

// Channels a signature names: 4 for the four-channel ones this player
// reads, more for the multi-channel variants, 0 for no known signature.
int signature_channels(const std::uint8_t* s) {
  for (const char* four : {"M.K.", "M!K!", "FLT4", "4CHN"}) {
    if (std::memcmp(s, four, 4) == 0) return 4;
  }
  for (const char* eight : {"FLT8", "OKTA", "OCTA", "CD81"}) {
    if (std::memcmp(s, eight, 4) == 0) return 8;
  }
  if (is_digit(s[0]) && std::memcmp(s + 1, "CHN", 3) == 0) return s[0] - '0';
  if (is_digit(s[0]) && is_digit(s[1]) && s[2] == 'C' && (s[3] == 'H' || s[3] == 'N')) return (s[0] - '0') * 10 + s[1] - '0';
  if (std::memcmp(s, "TDZ", 3) == 0 && is_digit(s[3])) return s[3] - '0';
  return 0;
}

std::string with_commas(std::size_t n) {
  const std::string digits = std::to_string(n);
  std::string s;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

}  // namespace

ModuleSummary summarize_module(const std::uint8_t* bytes, std::size_t size) {
  ModuleSummary m;
  if (size < kModuleHeaderBytes) return m;
  const auto word = [bytes](std::size_t at) { return static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1]); };
  m.title = text_at(bytes, 20);
  m.signature = std::string(reinterpret_cast<const char*>(bytes + kSignatureOffset), 4);
  m.channels = signature_channels(bytes + kSignatureOffset);
  m.song_length = bytes[950];
  m.restart = bytes[951];
  m.patterns = 1 + *std::max_element(bytes + 952, bytes + 952 + 128);
  m.delta_samples = has_delta_tag(bytes);
  m.patterns_end = kModuleHeaderBytes + static_cast<std::size_t>(m.patterns) * kPatternBytes;
  m.samples_end = m.patterns_end;
  for (int i = 0; i < kInstruments; ++i) {
    const std::uint8_t* h = bytes + 20 + 30 * i;
    ModuleSummary::Sample& s = m.samples[i];
    s.name = text_at(h, 22);
    s.bytes = 2 * word(h - bytes + 22);
    s.finetune = h[24];
    s.volume = h[25];
    s.loop_start = 2 * word(h - bytes + 26);
    s.loop_length = 2 * word(h - bytes + 28);
    // The loader skips the data of one- and two-word instruments only in
    // the show's own form, which has none.
    if (s.bytes > 4 || !m.delta_samples) m.samples_end += s.bytes;
    if (s.bytes > 4) m.card_bytes += std::min(s.bytes, kMaxInstrumentBytes);
  }
  return m;
}

std::string module_problem(const std::uint8_t* bytes, std::size_t size) {
  if (size < kModuleHeaderBytes) return "is not a module: it is shorter than the 1,084-byte header of a 31-instrument module";
  const ModuleSummary m = summarize_module(bytes, size);
  if (m.channels == 0) return "is not a 31-instrument four-channel module: no \"M.K.\" signature at byte 1,080";
  if (m.channels != 4) {
    return "has " + std::to_string(m.channels) + " channels (signature \"" + m.signature +
           "\"); tessera-modplay plays four-channel modules only";
  }
  if (m.song_length == 0 || m.song_length > 128) return "has a song length of " + std::to_string(m.song_length) + ", not 1..128";
  if (m.patterns_end > size) {
    return "is cut short: its header and " + std::to_string(m.patterns) + " patterns take " + with_commas(m.patterns_end) +
           " bytes, the file has " + with_commas(size);
  }
  if (m.samples_end > size) {
    return "is cut short: its sample data ends at byte " + with_commas(m.samples_end) + ", the file has " + with_commas(size);
  }
  if (m.card_bytes > pc::kCardMemoryBytes) {
    return "is too large: its samples take " + with_commas(m.card_bytes) + " bytes, the card holds " + with_commas(pc::kCardMemoryBytes);
  }
  return {};
}

void start_module(Player& p, const std::uint8_t* bytes, std::size_t size) {
  use_module(p, bytes, size);
  p.music_on = 1;
  p.machine.enable_interrupts();
  load_module(p);
  init_card(p);
  start_music(p);
}

void SongWatch::at_tick(const Player& p) {
  if (ended_) return;
  if (started_) ++ticks_;
  if (p.engine.rows_read == rows_seen_) return;
  rows_seen_ = p.engine.rows_read;
  started_ = true;
  const std::size_t row = (p.engine.row_order & 127u) * 64u + (p.engine.row_number & 63u);
  if (heard_.test(row)) {
    if (repeats_left_ == 0) {
      ended_ = true;
      return;
    }
    --repeats_left_;
    heard_.reset();
  }
  heard_.set(row);
  order_ = p.engine.row_order;
  row_ = p.engine.row_number;
}

SongLength measure_song(const std::uint8_t* bytes, std::size_t size, int repeats, std::uint32_t max_ticks) {
  pc::MachineConfig config;
  config.low_pool_bytes = 64 * 1024;
  config.high_pool_bytes = 320 * 1024;  // 256 patterns at most
  pc::Machine machine(config);  // no card: the loader's writes go nowhere
  const auto player = std::make_unique<Player>(machine);
  use_module(*player, bytes, size);
  load_module(*player);
  start_music(*player);
  SongWatch watch(repeats);
  for (;;) {
    watch.at_tick(*player);
    if (watch.ended() || watch.ticks() >= max_ticks) break;
    process_tick(*player);
  }
  return {watch.ticks(), watch.ended()};
}
