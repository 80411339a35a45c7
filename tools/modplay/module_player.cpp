/*
 * Reads 31-instrument, four-channel module bytes: it summarizes the header and sample layout,
 * gives one message for why a file cannot play, warns about and pads cut files, and starts the
 * show's player on them. summarize_module parses the header again each time it is called, and the
 * other functions build on it. SongWatch follows the engine's rows tick by tick and ends at the
 * first row heard again once the allowed repeats are used up. measure_song runs it on a machine
 * with no card to count ticks. read_as_written walks the pattern cells on its own at the written
 * tempo, counting commands the engine ignores, and ignored_text and length_text turn the two
 * results into notes.
 */
#include "tools/modplay/module_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/machine.h"
#include "player/card/registers.h"
#include "player/control.h"
#include "player/driver.h"
#include "player/engine.h"
#include "player/module.h"
#include "player/player.h"
#include "player/sample_form.h"

// This is one engine tick in virtual nanoseconds, derived from the card timer count for kTickRate.
// Tick counts from measure_song become seconds through it.
const pc::Nanos kTickNanos = (256 - timer2_count(kTickRate)) * pc::kCardTimerUnit;

namespace {

constexpr std::size_t kSignatureOffset = 1080;

// Reading stops at the first NUL or after count bytes. Bytes outside printable ASCII become '.',
// and trailing spaces are dropped.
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
  // The named four- and eight-channel signatures are checked before the numeric forms. "6CHN"
  // gives 6, "12CH" or "16CN" gives 12 or 16, and "TDZ3" gives 3.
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
    // A comma goes before each digit that leaves a multiple of three digits after it: 1234567
    // becomes "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) s += ',';
    s += digits[i];
  }
  return s;
}

// For example, "1 pattern" and "3 patterns".
std::string plural(int n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// Why a file signed as four channels is a wider module: its size is exactly
// the header, the patterns at six or eight channels and the samples.
std::string wider_layout(const ModuleSummary& m, std::size_t size) {
  // Each extra channel adds 4 bytes per row to each of 64 rows. At eight channels, 10 patterns add
  // 10 × 64 × 4 × 4 = 10,240 bytes to the four-channel size.
  if (size == m.samples_end) return {};
  for (const auto& [channels, name] : {std::pair{8, "an eight"}, std::pair{6, "a six"}}) {
    const std::size_t wider = m.samples_end + static_cast<std::size_t>(m.patterns) * 64 * 4 * (channels - 4);
    if (size != wider) continue;
    return "is signed \"" + m.signature + "\" (four channels), but its " + with_commas(size) + " bytes are exactly " + name +
           "-channel module's header, " + plural(m.patterns, "pattern", "patterns") + " and samples (four channels would take " +
           with_commas(m.samples_end) + "); tessera-modplay plays four-channel modules only";
  }
  return {};
}

// Whether a sample's bytes are in the file: the show's own form leaves out
// those of one- and two-word instruments, as the loader does.
bool stored_in_file(const ModuleSummary& m, const ModuleSummary::Sample& s) { return s.bytes > 4 || (!m.delta_samples && s.bytes > 0); }

// "the last 10 of sample 12's 2,000 bytes, all 3,404 bytes of samples 13 to 15"
std::string missing_samples_text(const ModuleSummary& m, std::size_t size) {
  std::string text;
  const auto add = [&text](const std::string& part) { text += (text.empty() ? "" : ", ") + part; };
  // Samples missing in full are gathered into a run, which only a cut sample or the end of the
  // list closes. Samples with no data in the file do not break a run.
  int run_first = 0, run_last = 0;
  std::size_t run_bytes = 0;
  const auto end_run = [&] {
    if (run_first == 0) return;
    if (run_first == run_last) {
      add("all " + with_commas(run_bytes) + " bytes of sample " + std::to_string(run_first));
    } else {
      add("all " + with_commas(run_bytes) + " bytes of samples " + std::to_string(run_first) + (run_last == run_first + 1 ? " and " : " to ") +
          std::to_string(run_last));
    }
    run_first = 0;
    run_bytes = 0;
  };
  for (int i = 0; i < kInstruments; ++i) {
    const ModuleSummary::Sample& s = m.samples[i];
    // This skips samples with no data in the file and samples whose bytes are all present.
    if (!stored_in_file(m, s) || s.offset + s.bytes <= size) continue;
    if (s.offset >= size) {
      if (run_first == 0) run_first = i + 1;
      run_last = i + 1;
      run_bytes += s.bytes;
      continue;
    }
    // A sample cut partway through closes any open run first, so the parts stay in file order.
    end_run();
    const std::size_t missing = s.offset + s.bytes - size;
    add(missing == 1 ? "the last byte of sample " + std::to_string(i + 1) + "'s " + with_commas(s.bytes)
                     : "the last " + with_commas(missing) + " of sample " + std::to_string(i + 1) + "'s " + with_commas(s.bytes) + " bytes");
  }
  end_run();
  return text;
}

// Names of the commands the engine ignores, by IgnoredCommand.
struct IgnoredName {
  const char* one;
  const char* many;
  const char* code;
};
// Entry k names IgnoredCommand k, so this order must follow that enumeration's. A null code means
// no code is printed after the name.
constexpr std::array<IgnoredName, kIgnoredKinds> kIgnoredNames = {{
    {"tempo command", "tempo commands", "F20..FFF"},
    {"pattern loop", "pattern loops", "E6x"},
    {"pattern delay", "pattern delays", "EEx"},
    {"stop command", "stop commands", "F00"},
    {"tremolo", "tremolos", "7xy"},
    {"panning command", "panning commands", "8xx"},
    {"filter command", "filter commands", "E0x"},
    {"glissando command", "glissando commands", "E3x"},
    {"waveform command", "waveform commands", "E4x, E7x"},
    {"finetune command", "finetune commands", "E5x"},
    {"E8x command", "E8x commands", nullptr},
    {"EFx command", "EFx commands", nullptr},
}};

constexpr double kWrittenTempo = 125;  // BPM at a song's start; a tick lasts 2.5 s / BPM

// Returning kIgnoredKinds means "not ignored", and the count lambda in read_as_written skips that
// value.
IgnoredCommand extended_kind(int sub) {
  switch (sub) {
    case 0x0: return kFilter;
    case 0x3: return kGlissando;
    case 0x4: case 0x7: return kWaveform;
    case 0x5: return kFinetuneCommand;
    case 0x8: return kE8Command;
    case 0xF: return kEFCommand;
    default: return kIgnoredKinds;  // played, or handled by the reading itself
  }
}

}  // namespace

// A file shorter than the header gets an unfilled summary. Otherwise each sample's offset is where
// its data starts, after the patterns and every earlier sample stored in the file.
ModuleSummary summarize_module(const std::uint8_t* bytes, std::size_t size) {
  ModuleSummary m;
  if (size < kModuleHeaderBytes) return m;
  // Words are big-endian. Sample and loop sizes are stored in words and doubled into bytes.
  const auto word = [bytes](std::size_t at) { return static_cast<std::uint32_t>(bytes[at] << 8 | bytes[at + 1]); };
  m.title = text_at(bytes, 20);
  m.signature = std::string(reinterpret_cast<const char*>(bytes + kSignatureOffset), 4);
  m.channels = signature_channels(bytes + kSignatureOffset);
  m.song_length = bytes[950];
  m.restart = bytes[951];
  // The pattern count is taken from all 128 order entries, not just the first song_length.
  // Patterns named only past the song's end still take space in the file.
  m.patterns = 1 + *std::max_element(bytes + 952, bytes + 952 + 128);
  m.delta_samples = has_delta_tag(bytes);
  m.patterns_end = kModuleHeaderBytes + static_cast<std::size_t>(m.patterns) * kPatternBytes;
  m.samples_end = m.patterns_end;
  for (int i = 0; i < kInstruments; ++i) {
    const std::uint8_t* h = bytes + 20 + 30 * i;
    ModuleSummary::Sample& s = m.samples[i];
    s.name = text_at(h, 22);
    s.bytes = 2 * word(h - bytes + 22);
    s.offset = m.samples_end;
    s.finetune = h[24];
    s.volume = h[25];
    s.loop_start = 2 * word(h - bytes + 26);
    s.loop_length = 2 * word(h - bytes + 28);
    // The loader skips the data of one- and two-word instruments only in
    // the show's own form, which has none.
    if (stored_in_file(m, s)) m.samples_end += s.bytes;
    // card_bytes counts what the card would hold: only samples over 4 bytes, each cut to
    // kMaxInstrumentBytes.
    if (s.bytes > 4) m.card_bytes += std::min(s.bytes, kMaxInstrumentBytes);
  }
  return m;
}

// Checks run in order, and the first failure is the message. The wider-layout check runs before
// the cut-short check, so a mislabelled wider module is named as such.
std::string module_problem(const std::uint8_t* bytes, std::size_t size) {
  if (size < kModuleHeaderBytes) return "is not a module: it is shorter than the 1,084-byte header of a 31-instrument module";
  const ModuleSummary m = summarize_module(bytes, size);
  if (m.channels == 0) return "is not a 31-instrument four-channel module: no \"M.K.\" signature at byte 1,080";
  if (m.channels != 4) {
    return "has " + std::to_string(m.channels) + " channels (signature \"" + m.signature +
           "\"); tessera-modplay plays four-channel modules only";
  }
  if (m.song_length == 0 || m.song_length > 128) return "has a song length of " + std::to_string(m.song_length) + ", not 1..128";
  if (const std::string lie = wider_layout(m, size); !lie.empty()) return lie;
  if (m.patterns_end > size) {
    return "is cut short: its header and " + plural(m.patterns, "pattern", "patterns") + " take " + with_commas(m.patterns_end) +
           " bytes, the file has " + with_commas(size);
  }
  if (m.card_bytes > pc::kCardMemoryBytes) {
    return "is too large: its samples take " + with_commas(m.card_bytes) + " bytes, the card holds " + with_commas(pc::kCardMemoryBytes);
  }
  return {};
}

// This runs the same loading steps as measure_song, plus turning the music on, enabling interrupts
// and setting up the card.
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
  // Order and row map to one bit of a 128 × 64 set. For example, order 3 row 10 is bit 202.
  const std::size_t row = (p.engine.row_order & 127u) * 64u + (p.engine.row_number & 63u);
  // A row heard again ends the song unless repeats remain. For example, with --loop 1, the first
  // return clears the set and starts pass two, and the second return ends it.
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

// The song runs with no card and no sound, one process_tick at a time, until the watch ends or
// max_ticks ticks have passed since the first row.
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
  // The watch looks at each state before the next tick is processed, so it sees the row
  // start_music sets up.
  for (;;) {
    watch.at_tick(*player);
    if (watch.ended() || watch.ticks() >= max_ticks) break;
    process_tick(*player);
  }
  return {watch.ticks(), watch.ended()};
}

// The comparison is against the file's real size, so this must run before complete_sample_data
// pads it.
std::vector<std::string> module_warnings(const std::uint8_t* bytes, std::size_t size) {
  std::vector<std::string> warnings;
  const ModuleSummary m = summarize_module(bytes, size);
  if (size < m.samples_end) {
    const std::size_t missing = m.samples_end - size;
    warnings.push_back("ends inside its sample data: " + with_commas(missing) + (missing == 1 ? " byte is" : " bytes are") + " missing (" +
                       missing_samples_text(m, size) + "); they play as silence");
  } else if (size > m.samples_end) {
    warnings.push_back("has " + with_commas(size - m.samples_end) + " bytes after its sample data, which are not played");
  }
  return warnings;
}

// A cut file is padded with zeros up to the end of its sample data. In plain form, zero bytes are
// silence.
void complete_sample_data(std::vector<std::uint8_t>& bytes) {
  const std::size_t size = bytes.size();
  const ModuleSummary m = summarize_module(bytes.data(), size);
  if (size >= m.samples_end) return;
  bytes.resize(m.samples_end, 0);
  if (!m.delta_samples) return;
  // Stored as differences, a sample stays silent past the cut only when the
  // first missing byte brings its running sum back to zero.
  for (const ModuleSummary::Sample& s : m.samples) {
    const std::size_t played_end = s.offset + std::min(s.bytes, kMaxInstrumentBytes);
    if (!stored_in_file(m, s) || s.offset >= size || played_end <= size) continue;
    std::uint8_t sum = 0;
    // The stored differences present in the file are summed, modulo 256. For example, 10, 20 and 5
    // give 35, so the first missing byte becomes 221 (−35), and the running value returns to zero
    // and stays there over the zeros.
    for (std::size_t i = s.offset; i < size; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
    bytes[size] = static_cast<std::uint8_t>(-sum);
  }
}

std::string clock_text(double seconds) {
  const long tenths = std::lround(seconds * 10);
  char text[32];
  // Seconds are rounded to tenths first. For example, 75.46 s becomes 755 tenths, shown as
  // "1:15.5".
  std::snprintf(text, sizeof text, "%ld:%02ld.%ld", tenths / 600, tenths / 10 % 60, tenths % 10);
  return text;
}

// The order list and cells are walked row by row with the usual row flow. Each row adds speed × (1
// + delay) ticks at the current tick length. The walk stops at the first new row already heard, at
// F00, or at the limit.
WrittenSong read_as_written(const std::uint8_t* bytes, std::size_t size, double max_seconds) {
  WrittenSong song;
  const ModuleSummary m = summarize_module(bytes, size);
  if (m.song_length == 0) return song;
  const double limit = max_seconds * pc::kNanosPerSecond;
  // The show's own form uses the engine's tick. Other modules start at 125 BPM: 2.5 s / 125 = 20
  // ms a tick.
  double tick = m.delta_samples ? static_cast<double>(kTickNanos) : 2.5 * pc::kNanosPerSecond / kWrittenTempo;
  double elapsed = 0;
  int speed = 6;
  std::bitset<128 * 64> heard;
  // The order and row flow as the engine's: the next order, the row a
  // break starts at, a jump past the song's end going to its restart.
  int next_order = 0, order = 0, row = 64, break_row = 0;
  std::array<int, 4> loop_row{}, loop_count{};
  int replay_order = -1, replay_until = 0;  // rows a pattern loop plays again: not new rows
  for (;;) {
    if (row >= 64) {
      if (next_order >= m.song_length) next_order = m.restart < 0x78 ? m.restart : 0;
      order = next_order++;
      row = break_row;
      break_row = 0;
    }
    // Rows a pattern loop sends back through are neither checked against nor added to the heard
    // set. Otherwise a loop would end the song at once.
    const bool replaying = order == replay_order && row <= replay_until;
    if (!replaying) {
      replay_order = -1;
      if (heard.test(static_cast<std::size_t>(order * 64 + row))) {
        song.ended = true;
        break;
      }
      heard.set(static_cast<std::size_t>(order * 64 + row));
    }
    const auto count = [&](IgnoredCommand kind) {
      if (!replaying && kind != kIgnoredKinds) ++song.ignored[kind];
    };
    // Each row holds 16 bytes, four channels of 4 bytes, within its pattern after the header.
    const std::size_t cells = kModuleHeaderBytes + bytes[952 + order] * kPatternBytes + static_cast<std::size_t>(row) * 16;
    bool jump = false, stop = false;
    int delay = 0, loop_to = -1;
    for (int channel = 0; channel < 4; ++channel) {
      const std::size_t at = cells + 4 * static_cast<std::size_t>(channel);
      // A cell past the end of the bytes stops reading that row.
      if (at + 4 > size) break;
      const int command = bytes[at + 2] & 15, xx = bytes[at + 3], x = xx >> 4, y = xx & 15;
      switch (command) {
        case 0x7: count(kTremolo); break;
        case 0x8: count(kPanning); break;
        case 0xB:
          // A jump past the song's end is resolved when the next order is fetched.
          next_order = xx;
          jump = true;
          break;
        case 0xD: {
          // The parameter is read as two decimal digits, capped at 0x63 and then at row 63. For
          // example, 0x32 breaks to row 32, and 0x1F gives 1 × 10 + 15 = 25.
          const int digits = std::min(xx, 0x63);
          break_row = std::min((digits >> 4) * 10 + (digits & 15), 63);
          jump = true;
          break;
        }
        case 0xE:
          // E60 marks each channel's loop start. E6y loops y more times, decrementing on each
          // later pass, so with E62 the rows play three times in all.
          if (x == 0x6 && y == 0) {
            loop_row[channel] = row;
          } else if (x == 0x6) {
            count(kPatternLoop);
            if (loop_count[channel] == 0) {
              loop_count[channel] = y;
              loop_to = loop_row[channel];
            } else if (--loop_count[channel] != 0) {
              loop_to = loop_row[channel];
            }
          } else if (x == 0xE && y != 0) {
            count(kPatternDelay);
            if (delay == 0) delay = y;  // the first channel's delay holds
          } else {
            count(extended_kind(x));
          }
          break;
        case 0xF:
          // 01..1F set ticks per row, 20..FF set the BPM and so the tick length, and 00 stops the
          // song.
          if (xx == 0) {
            count(kStopCommand);
            stop = true;
          } else if (xx < 0x20) {
            speed = xx;
          } else {
            count(kTempoCommand);
            tick = 2.5 * pc::kNanosPerSecond / xx;
          }
          break;
        default: break;
      }
    }
    if (stop) {  // the song ends where the stop is read
      song.ended = true;
      break;
    }
    // At speed 6 and 20 ms ticks, a row takes 120 ms and a 64-row pattern 7.68 s.
    elapsed += speed * (1 + delay) * tick;
    if (elapsed >= limit) {
      elapsed = limit;
      break;
    }
    if (jump) {
      row = 64;
    } else if (loop_to >= 0) {
      // The replay range is set at a loop's first pass, from the loop start up to this row.
      if (replay_order != order) replay_until = row;
      replay_order = order;
      row = loop_to;
    } else {
      ++row;
    }
  }
  song.seconds = elapsed / pc::kNanosPerSecond;
  return song;
}

// Counts are listed in IgnoredCommand order, for example "3 tempo commands (F20..FFF), 1 pattern
// loop (E6x)".
std::string ignored_text(const WrittenSong& song) {
  std::string text;
  for (int k = 0; k < kIgnoredKinds; ++k) {
    if (song.ignored[k] == 0) continue;
    const IgnoredName& name = kIgnoredNames[k];
    text += (text.empty() ? "" : ", ") + plural(song.ignored[k], name.one, name.many);
    if (name.code != nullptr) text += std::string(" (") + name.code + ")";
  }
  return text;
}

// Empty when neither length ended, or when both ended within 0.05 s of each other. Otherwise both
// lengths are given. When both ended, a factor of 2 or more is stated as "times", and anything
// less as a percent of the written length, shown as at least 1%.
std::string length_text(double here_seconds, bool here_ended, const WrittenSong& written, bool delta_samples, double limit) {
  if (!here_ended && !written.ended) return {};
  if (here_ended && written.ended && std::abs(here_seconds - written.seconds) < 0.05) return {};
  const auto length = [limit](bool ended, double seconds) { return ended ? clock_text(seconds) : "over " + clock_text(limit); };
  std::string text = length(here_ended, here_seconds) + " here, " + length(written.ended, written.seconds) + " as written";
  if (here_ended && written.ended) {
    const bool shorter = here_seconds < written.seconds;
    const double ratio = shorter ? written.seconds / here_seconds : here_seconds / written.seconds;
    char how[48];
    if (ratio >= 2) {
      std::snprintf(how, sizeof how, ": %.1f times %s", ratio, shorter ? "shorter" : "longer");
    } else {
      // For example, 90 s here against 120 s as written gives 25% shorter. 300.0 s against 300.1 s
      // rounds to 0, which is printed as "under 1%".
      const long percent = std::lround(std::abs(here_seconds - written.seconds) / written.seconds * 100);
      std::snprintf(how, sizeof how, ": %s%ld%% %s", percent == 0 ? "under " : "", std::max(percent, 1L), shorter ? "shorter" : "longer");
    }
    text += how;
  }
  // In the show's own form the written pass uses the engine's tick too, so there is no tick
  // difference to explain.
  if (!delta_samples) text += " (60 ticks a second here, 50 at first as written)";
  return text;
}
