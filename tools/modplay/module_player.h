// Playing a module outside the show: what a module file holds and whether it
// can be played, where its song ends, and the module loaded onto the card at
// port 0x220, line 11, with the card's timer driving the engine.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"

struct Player;

// One song tick: the card's timer 2 at the engine's fixed rate.
extern const pc::Nanos kTickNanos;

// A module's header as a person reads it.
struct ModuleSummary {
  struct Sample {
    std::string name;
    std::uint32_t bytes = 0;  // as stored in the file
    std::size_t offset = 0;   // where its bytes start in the file
    std::uint32_t loop_start = 0, loop_length = 0;
    int volume = 0, finetune = 0;
  };
  std::string title;
  std::string signature;
  int channels = 0;  // from the signature; 0 when it names no channel count
  int song_length = 0, restart = 0, patterns = 0;
  bool delta_samples = false;  // the show's own form (sample_form.h)
  std::array<Sample, 31> samples;
  std::size_t patterns_end = 0;  // first byte past the patterns
  std::size_t samples_end = 0;   // first byte past the sample data
  std::size_t card_bytes = 0;    // card memory the samples take
};

// The header of `bytes`, at least 1,084 of them.
ModuleSummary summarize_module(const std::uint8_t* bytes, std::size_t size);

// Why `bytes` cannot be played as a four-channel, 31-instrument module, as
// the end of a sentence that starts with the file's name ("is cut short: ..."),
// or empty when it can.
std::string module_problem(const std::uint8_t* bytes, std::size_t size);

// What a module that can be played lacks or carries past its data (bytes
// missing from its samples, bytes after them), each as the end of a sentence
// that starts with the file's name; empty when nothing.
std::vector<std::string> module_warnings(const std::uint8_t* bytes, std::size_t size);

// Extends a module whose file ends inside its sample data to its full size,
// so that the missing bytes play as silence in either sample form.
void complete_sample_data(std::vector<std::uint8_t>& bytes);

// Loads `bytes` (kept by the caller) onto the card of a fresh player's
// machine and starts the music as the show's start-up does.
void start_module(Player& p, const std::uint8_t* bytes, std::size_t size);

// Follows the song row by row as the rows become audible, and finds its end
// as players of the format do: the first row heard a second time, whether the
// order list wrapped round or a jump led back to it. With `repeats` > 0 the
// song goes on that many more times, each pass ending the same way.
class SongWatch {
 public:
  explicit SongWatch(int repeats = 0) : repeats_left_(repeats) {}
  // Looks at the song at the start of a tick (from Player::tick_observer, or
  // before process_tick when the engine runs without a card).
  void at_tick(const Player& p);

  bool started() const { return started_; }  // the first row is heard
  bool ended() const { return ended_; }      // this tick would start a row heard before
  std::uint32_t ticks() const { return ticks_; }  // ticks heard, from the first row on
  int order() const { return order_; }       // the row heard now
  int row() const { return row_; }

 private:
  std::bitset<128 * 64> heard_;
  std::uint32_t rows_seen_ = 0;
  std::uint32_t ticks_ = 0;
  int repeats_left_;
  int order_ = 0, row_ = 0;
  bool started_ = false, ended_ = false;
};

struct SongLength {
  std::uint32_t ticks = 0;  // from the first row heard to the song's end
  bool ended = false;       // false: still going after max_ticks
};

// Runs the module's song through the engine alone (no card, no sound) to its
// end, or for max_ticks at most.
SongLength measure_song(const std::uint8_t* bytes, std::size_t size, int repeats, std::uint32_t max_ticks);

// Minutes, seconds and tenths: "1:05.3".
std::string clock_text(double seconds);

// Commands the engine does not follow, by kind.
enum IgnoredCommand {
  kTempoCommand, kPatternLoop, kPatternDelay, kStopCommand, kTremolo, kPanning, kFilter, kGlissando, kWaveform,
  kFinetuneCommand, kE8Command, kEFCommand, kIgnoredKinds
};

// The song as a player that follows every command reads it: speed and tempo
// (125 BPM at the start, 50 ticks a second; the show's own form is written
// for the engine's tick), pattern loops and delays, jumps, breaks and stops,
// played until it first comes back to a row (a loop's repeats aside).
struct WrittenSong {
  double seconds = 0;
  bool ended = false;                          // false: still going after max_seconds
  std::array<int, kIgnoredKinds> ignored{};    // in the rows the song plays, each row once
};
WrittenSong read_as_written(const std::uint8_t* bytes, std::size_t size, double max_seconds);

// "2 tempo commands (F20..FFF), 1 pattern loop (E6x)", or empty when the
// song has none the engine ignores.
std::string ignored_text(const WrittenSong& song);

// The song's length here (`here_seconds`, or over `limit` when it does not
// end) against its written length: "1:40.0 here, 2:00.0 as written: 1.20
// times shorter (...)", or just the length here when the two agree.
std::string length_text(double here_seconds, bool here_ended, const WrittenSong& written, bool delta_samples, double limit);
