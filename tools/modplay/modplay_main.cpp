// tessera-modplay: plays a four-channel module through the show's loader,
// engine and card model, to the sound device or to a WAV file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/audio.h"
#include "host/wav_writer.h"
#include "pc/pc.h"
#include "tools/modplay/module_player.h"
#include "player/player.h"
#include "terminal.h"

namespace {

// Each value here is in seconds. In the parsed options it caps the sound that is passed on after
// the first row, and it caps the ticks a measurement runs.
constexpr double kDefaultLimit = 30 * 60;               // seconds: a song that never comes back stops here
constexpr std::size_t kLargestFile = 16 * 1024 * 1024;  // far past the largest four-channel module
// This is the card's output rate in frames per second. SongSink uses it to turn virtual
// nanoseconds into frame counts.
constexpr std::int64_t kHz = pc::SoundCard::kOutputHz;

constexpr const char* kHelp = R"(tessera-modplay FILE.mod [OPTIONS]

Plays a four-channel, 31-instrument module ("M.K.", "M!K!", "FLT4", "4CHN")
through the show's own loader, engine and sound card model: to the sound
device, or to a 44,100 Hz 16-bit stereo WAV file.

  --wav OUT.wav  render to a file instead of the sound device
  --seconds N    exactly N seconds of sound, looping the song as needed
  --loop N       play the song N more times after its first pass
  --limit N      stop a song that never comes back to a row after N seconds
                 (default 1800)
  --info         print the title, length, orders and samples, then exit
  --help         this text

The song ends where it first comes back to a row it has played, through the
order list or a jump. On the device: space pauses, q quits. Before a song
plays, one line names the commands in it this engine does not follow, with
their counts, and one how much shorter or longer it runs here than written
(at 125 BPM, following every command). A file that ends inside its sample
data plays with the missing bytes silent.

This is the show's engine, not a general tracker: it ticks at a fixed 60 Hz,
on purpose, so tempo commands are not followed.
  Played:  0xy arpeggio, 1xx 2xx portamento, 3xx tone portamento, 4xy
           vibrato, 5xy 6xy (with volume slide), 9xx sample offset, Axy
           volume slide, Bxx position jump, Cxx volume, Dxx pattern break,
           E1x E2x fine portamento, E9x retrigger, EAx EBx fine volume,
           ECx note cut, EDx note delay, F01..F1F speed.
  Ignored: 7xy tremolo, 8xx panning, E0x filter, E3x glissando, E4x E7x
           waveforms, E5x finetune, E6x pattern loop, E8x, EEx pattern delay,
           EFx, F20..FFF tempo, F00 stop.
Notes play within three octaves (periods 856..113); samples longer than
65,534 bytes play their first 65,534; the four channels sit at fixed pan
positions, slightly left, right, right, left.
)";

// The signal handler sets this flag. Both render loops poll it between steps and stop, so an
// interrupt ends the run with status 130.
volatile std::sig_atomic_t interrupted = 0;
void on_interrupt(int) { interrupted = 1; }

// Every error in the program is thrown as a Failure and caught in main. Status 2 marks a usage
// error, which main follows with "(see --help)". Status 130 marks an interrupt, and 1 marks any
// other failure.
struct Failure {
  std::string message;
  int status = 1;
};

struct Options {
  std::string path, wav_path;
  double seconds = 0;  // 0: the song's own length
  int loops = 0;
  double limit = kDefaultLimit;
  bool info = false;
};

// The whole text must parse as a number, so "5s" fails because end stops at 's'. A NaN fails the
// range test, since every comparison with NaN is false.
double number_option(const std::string& name, const char* text, double low, double high, const char* wanted) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value >= low && value <= high)) throw Failure{name + " needs " + wanted, 2};
  return value;
}

// Arguments are read left to right, and the value after an option is taken as it stands. So "--wav
// --info" writes to a file named "--info". A lone "-" is taken as the module path, because only
// longer words starting with '-' count as options.
Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // The value is checked for before any option consumes argv[i + 1], so a trailing option cannot
    // read past argv.
    const bool takes_value = a == "--wav" || a == "--seconds" || a == "--loop" || a == "--limit";
    if (takes_value && i + 1 >= argc) throw Failure{"option " + a + " needs a value", 2};
    if (a == "--wav") {
      o.wav_path = argv[++i];
    } else if (a == "--seconds") {
      o.seconds = number_option(a, argv[++i], 0.001, 86400, "a number of seconds above 0, up to 86400");
    } else if (a == "--loop") {
      const double loops = number_option(a, argv[++i], 0, 1000, "a whole number from 0 to 1000");
      // The range check lets 2.5 through, so fractions are rejected here.
      if (loops != std::floor(loops)) throw Failure{"--loop needs a whole number from 0 to 1000", 2};
      o.loops = static_cast<int>(loops);
    } else if (a == "--limit") {
      o.limit = number_option(a, argv[++i], 1, 86400, "a number of seconds from 1 to 86400");
    } else if (a == "--info") {
      o.info = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw Failure{"unknown option '" + a + "'", 2};
    } else if (o.path.empty()) {
      o.path = a;
    } else {
      throw Failure{"one module at a time", 2};
    }
  }
  if (o.path.empty()) throw Failure{"no module given", 2};
  return o;
}

// The path is checked with stat first, so a missing file, an unreadable one and a folder each get
// their own message. The file is then read in 64 KiB chunks, and module_problem decides whether
// the bytes are a playable module.
std::vector<std::uint8_t> read_module(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    throw Failure{"'" + path + "' " + (errno == ENOENT ? std::string("does not exist") : "cannot be read: " + std::string(std::strerror(errno)))};
  }
  if (S_ISDIR(st.st_mode)) throw Failure{"'" + path + "' is a folder, not a module"};
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) throw Failure{"'" + path + "' cannot be read: " + std::strerror(errno)};
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  for (;;) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0) {
      // errno is saved before close, because close may overwrite it.
      const int error = errno;
      close(fd);
      throw Failure{"'" + path + "' cannot be read: " + std::strerror(error)};
    }
    if (n == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + n);
    // The size is checked after each chunk. Reading stops at most one chunk past 16 MB, instead of
    // taking in an arbitrarily large file.
    if (bytes.size() > kLargestFile) {
      close(fd);
      throw Failure{"'" + path + "' is too large: over 16 MB, no four-channel module is that big"};
    }
  }
  close(fd);
  if (const std::string problem = module_problem(bytes.data(), bytes.size()); !problem.empty()) {
    throw Failure{"'" + path + "' " + problem};
  }
  return bytes;
}

// The song's length as the engine plays it, found by running it without sound.
struct Length {
  // When ended is false, seconds holds the limit itself and not a measured time.
  double seconds = 0;
  bool ended = false;  // false: it runs into the limit
};

// The song is run without sound through measure_song, with the limit turned into a tick budget. A
// song that runs out of budget is reported as lasting exactly the limit.
Length measured_length(const Options& o, const std::vector<std::uint8_t>& bytes, int loops) {
  // At the roughly 60 Hz tick, the default 1800 s limit comes to about 108,000 ticks, plus one.
  const auto max_ticks = static_cast<std::uint32_t>(o.limit * pc::kNanosPerSecond / kTickNanos) + 1;
  const SongLength l = measure_song(bytes.data(), bytes.size(), loops, max_ticks);
  return {l.ended ? static_cast<double>(l.ticks) * kTickNanos / pc::kNanosPerSecond : o.limit, l.ended};
}

Length song_length(const Options& o, const std::vector<std::uint8_t>& bytes) {
  // A --seconds length is exact and does not need a run, so it is treated as a song that ended.
  if (o.seconds > 0) return {o.seconds, true};
  return measured_length(o, bytes, o.loops);
}

// What the engine plays otherwise than written, for one pass of the song:
// its length here against the written one, and the commands it ignores
// (each empty when there is nothing to say).
struct SongNotes {
  Length here;
  std::string length, ignored;
};

// The measurement here is always for one pass, with loops set to 0. The comparison with the
// written length therefore means the same thing whatever --loop says.
SongNotes song_notes(const Options& o, const std::vector<std::uint8_t>& bytes) {
  SongNotes notes;
  notes.here = measured_length(o, bytes, 0);
  const WrittenSong written = read_as_written(bytes.data(), bytes.size(), o.limit);
  notes.length = length_text(notes.here.seconds, notes.here.ended, written, summarize_module(bytes.data(), bytes.size()).delta_samples, o.limit);
  notes.ignored = ignored_text(written);
  return notes;
}

void print_info(const Options& o, const std::vector<std::uint8_t>& bytes) {
  const ModuleSummary m = summarize_module(bytes.data(), bytes.size());
  const SongNotes notes = song_notes(o, bytes);
  // With --loop or --seconds the length is what would play; the written one is for one pass.
  const bool one_pass = o.loops == 0 && o.seconds <= 0;
  // The one-pass measurement is reused when nothing changes the length. Otherwise song_length
  // gives what would actually play.
  const Length length = one_pass ? notes.here : song_length(o, bytes);
  std::printf("title     %s\n", m.title.empty() ? "(none)" : m.title.c_str());
  if (one_pass && !notes.length.empty()) {
    std::printf("length    %s\n", notes.length.c_str());
  } else if (length.ended) {
    std::printf("length    %s\n", clock_text(length.seconds).c_str());
  } else {
    std::printf("length    over %s: it never comes back to a row it played\n", clock_text(o.limit).c_str());
  }
  if (!one_pass && !notes.length.empty()) std::printf("one pass  %s\n", notes.length.c_str());
  if (!notes.ignored.empty()) std::printf("ignored   %s\n", notes.ignored.c_str());
  std::printf("orders    %d, restart at %d, %d patterns:", m.song_length, m.restart, m.patterns);
  // The order list starts at byte 952, with one pattern number per order.
  for (int k = 0; k < m.song_length; ++k) std::printf(" %d", bytes[952 + k]);
  std::printf("\nsamples   %s\n", m.delta_samples ? "stored as differences (the show's own form)" : "plain signed bytes");
  std::printf("  #  name                     bytes  loop start  loop bytes  volume  finetune\n");
  for (int i = 0; i < 31; ++i) {
    const ModuleSummary::Sample& s = m.samples[i];
    // Instrument slots with neither a name nor data are left out of the table.
    if (s.bytes == 0 && s.name.empty()) continue;
    std::printf(" %2d  %-22s %7u  %10u  %10u  %6d  %8d\n", i + 1, s.name.c_str(), s.bytes, s.loop_start,
                s.loop_length > 2 ? s.loop_length : 0, s.volume, s.finetune);
  }
}

// Passes on the frames between the song's first row and its end: the
// silence while the samples upload is left out, and so is what the card
// renders past the end.
class SongSink : public pc::AudioSink {
 public:
  explicit SongSink(pc::AudioSink& out) : out_(out) {}
  // Frames are interleaved stereo, so frame k starts at int16 index 2k. For example, with
  // received_ = 1000, count = 1024, start_ = 1500 and no end, frames 1500..2023 pass on: 524
  // frames starting at frames + 1000.
  void write(const std::int16_t* frames, std::size_t count) override {
    // While start_ or end_ is unset, it holds the largest int64. Before start_at, first is then
    // past any last and nothing is written.
    const std::int64_t first = std::max(received_, start_), last = std::min(received_ + static_cast<std::int64_t>(count), end_);
    if (last > first) {
      out_.write(frames + 2 * (first - received_), static_cast<std::size_t>(last - first));
      written_ += last - first;
    }
    received_ += static_cast<std::int64_t>(count);
  }
  void start_at(pc::Nanos t) { start_ = pc::ticks_at(t, kHz); }
  // The end only moves earlier, so a song end after an --seconds or limit cut cannot extend it.
  void end_at(pc::Nanos t) { end_ = std::min(end_, pc::ticks_at(t, kHz)); }
  // The end is measured from start_, so end_after must follow start_at. Session's observer calls
  // them in that order.
  void end_after(double seconds) { end_ = start_ + static_cast<std::int64_t>(std::llround(seconds * kHz)); }
  bool started() const { return start_ != kUnset; }
  // Before an end is set, end_ is the largest int64, so done stays false until the song's first
  // row has been seen.
  bool done() const { return received_ >= end_; }
  std::int64_t written() const { return written_; }

 private:
  static constexpr std::int64_t kUnset = std::numeric_limits<std::int64_t>::max();
  pc::AudioSink& out_;
  std::int64_t start_ = kUnset, end_ = kUnset;
  std::int64_t received_ = 0, written_ = 0;
};

// One module on its own machine, its song followed row by row.
struct Session {
  // The card's output is pointed at sink, and the tick observer is attached, before start_module.
  // This way no frame or row is missed. On its first row the observer starts the sink at that
  // virtual time. When the song ends, the sink's end is pulled in to that time, unless --seconds
  // fixes the length.
  Session(const Options& o, const std::vector<std::uint8_t>& bytes, pc::AudioSink& out) : sink(out), watch(o.loops) {
    pc::PcConfig config;
    config.machine.environment = {"ULTRASND=220,1,1,11,7"};
    config.machine.low_pool_bytes = 64 * 1024;
    config.machine.high_pool_bytes = 320 * 1024;  // 256 patterns at most
    config.display = false;                       // nothing to show: the beam would only cost time
    pc = std::make_unique<pc::Pc>(config);
    pc->machine.console_sink = nullptr;
    player = std::make_unique<Player>(pc->machine);
    pc->card->set_output(&sink, 1024);
    // This runs on every engine tick. watch.at_tick updates the row, and the machine's current
    // virtual time stamps whatever changed.
    player->tick_observer = [this, &o] {
      const bool was_started = watch.started();
      watch.at_tick(*player);
      const pc::Nanos now = pc->machine.now();
      if (watch.started() && !was_started) {
        song_start = now;
        sink.start_at(now);
        // With --seconds the sink stops after exactly that many seconds. Without it, the limit is
        // a backstop in case the watch never ends.
        sink.end_after(o.seconds > 0 ? o.seconds : o.limit);
      }
      // The watch's end is applied only without --seconds. With --seconds, the sound continues
      // past the song's end up to the given length.
      if (watch.ended() && o.seconds <= 0) sink.end_at(now);
      // A row is recorded once, when the order or row first differs from the last recorded one,
      // not on every tick.
      if (keep_rows && watch.started() && (rows.empty() || rows.back().order != watch.order() || rows.back().row != watch.row())) {
        rows.push_back({now, watch.order(), watch.row()});
      }
    };
    start_module(*player, bytes.data(), bytes.size());
  }
  // The sink is detached from the card before player and pc are destroyed, so teardown sends no
  // frames into it.
  ~Session() { pc->card->set_output(nullptr); }

  // Virtual time moves forward by step. The card's frames reach sink during this call.
  void advance(pc::Nanos step) { pc->machine.advance_to(pc->machine.now() + step); }
  bool done() const { return sink.done(); }
  // Whether the song stopped at the limit rather than at its end.
  bool hit_limit(const Options& o) const { return o.seconds <= 0 && !watch.ended(); }

  // The row heard `heard` after the song's first row began (kept only
  // with keep_rows; earlier rows are let go).
  struct RowAt {
    pc::Nanos time;
    int order, row;
  };
  // Rows are dropped from the front while the next one began at or before song_start + heard. The
  // front is then the row playing at that moment. For example, with rows at +0 s, +1 s and +2 s,
  // heard = 1.5 s drops only the first. With no rows kept, it falls back to the watch's current
  // position.
  RowAt row_heard(pc::Nanos heard) {
    while (rows.size() > 1 && rows[1].time <= song_start + heard) rows.pop_front();
    return rows.empty() ? RowAt{0, watch.order(), watch.row()} : rows.front();
  }

  SongSink sink;
  SongWatch watch;
  bool keep_rows = false;
  pc::Nanos song_start = 0;  // virtual time of the song's first row
  std::deque<RowAt> rows;    // the rows from the one heard on, with their virtual times
  std::unique_ptr<pc::Pc> pc;
  std::unique_ptr<Player> player;
};

void print_notes(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) std::fprintf(stderr, "tessera-modplay: %s\n", note.c_str());
}

void limit_notice(const Options& o) {
  std::fprintf(stderr, "tessera-modplay: stopped at the %s limit: the song never came back to a row it played (--limit, --seconds)\n",
               clock_text(o.limit).c_str());
}

// A path that exists but is not a regular file, such as a device, is written directly. A folder is
// refused. Anything else is written to OUT.wav.partial and renamed when complete.
int render_wav(const Options& o, const std::vector<std::uint8_t>& bytes, const std::vector<std::string>& notes) {
  // A file is written beside the output and renamed when complete, so an
  // interrupted or failed render leaves no WAV that looks whole.
  struct stat st {};
  const bool special = stat(o.wav_path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  if (special && S_ISDIR(st.st_mode)) throw Failure{"cannot write '" + o.wav_path + "': it is a folder"};
  const std::string file = special ? o.wav_path : o.wav_path + ".partial";
  host::WavWriter wav;
  if (!wav.open(file)) throw Failure{"cannot write '" + o.wav_path + "': " + std::strerror(errno)};
  print_notes(notes);
  // The writer is closed, then the partial file is removed. A special file is never removed.
  const auto discard = [&] {
    (void)wav.finish();
    if (!special) std::remove(file.c_str());
  };
  bool limited = false;
  {
    Session s(o, bytes, wav);
    while (!s.done() && !interrupted) s.advance(pc::kNanosPerSecond / 10);
    limited = s.hit_limit(o);
  }
  if (interrupted) {
    discard();
    throw Failure{"interrupted: no WAV written", 130};
  }
  if (!wav.finish()) {
    discard();
    throw Failure{"cannot write '" + o.wav_path + "': the write failed (" + std::strerror(errno) + ")"};
  }
  // The rename puts the finished file in place, replacing any earlier OUT.wav.
  if (!special && std::rename(file.c_str(), o.wav_path.c_str()) != 0) {
    const int error = errno;
    std::remove(file.c_str());
    throw Failure{"cannot write '" + o.wav_path + "': " + std::strerror(error)};
  }
  if (limited) limit_notice(o);
  return 0;
}

// The device is opened before anything is printed, so a missing device fails with a single
// message. The loop advances virtual time in 20 ms steps, paced by the device. Keys are read
// between steps, and a status line is redrawn at most ten times a second while stderr is a
// terminal.
int play_device(const Options& o, const std::vector<std::uint8_t>& bytes, const std::vector<std::string>& notes) {
  host::AudioOutput audio;
  std::string error;
  if (!audio.open(0, error)) throw Failure{"no sound device (" + error + "); use --wav OUT.wav"};
  print_notes(notes);
  // The length is found before playing starts. It becomes the status line's total, and the cap on
  // the time it shows.
  const Length length = song_length(o, bytes);
  const ModuleSummary m = summarize_module(bytes.data(), bytes.size());
  Session s(o, bytes, audio);
  // Rows are kept only here, for row_heard. Rendering to a file never needs them.
  s.keep_rows = true;
  host::AudioPacer pacer(audio);
  Terminal terminal;
  // The status line is drawn only when stderr is a terminal.
  const bool show_status = isatty(STDERR_FILENO) != 0;
  bool paused = false, quit = false;
  auto last_status = std::chrono::steady_clock::time_point{};
  const auto status = [&] {
    if (!show_status) return;
    // The device's sound begins with the song's first row: what it has
    // played is how far into the song the listener is, and which row they hear.
    const bool all_heard = s.done() && audio.queued_frames() == 0;
    const pc::Nanos heard_ns = audio.heard_time();
    const double heard = all_heard ? length.seconds : static_cast<double>(heard_ns) / pc::kNanosPerSecond;
    const Session::RowAt row = s.row_heard(heard_ns);
    const SongPosition at{row.order, m.song_length, bytes[952 + row.order], row.row};
    // A trailing "+" on the total marks a song that runs into the limit.
    const std::string time = clock_text(std::min(heard, length.seconds)), total = clock_text(length.seconds) + (length.ended ? "" : "+");
    terminal.status(status_line(m.title, at, time, total, paused, Terminal::columns()));
  };
  while (!quit && !interrupted && !s.done()) {
    // All pending keys are taken before the next step. Two spaces in one pass cancel each other
    // out.
    for (char k = terminal.key(); k != 0; k = terminal.key()) {
      if (k == ' ') paused = !paused;
      if (k == 'q' || k == 'Q') quit = true;
    }
    if (paused) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      s.advance(pc::kNanosPerSecond / 50);
      // The pacer holds the loop back until the device has caught up with the machine's virtual
      // time, so emulation keeps pace with playback.
      pacer.wait(s.pc->machine.now());
    }
    if (std::chrono::steady_clock::now() - last_status > std::chrono::milliseconds(100)) {
      status();
      last_status = std::chrono::steady_clock::now();
    }
  }
  // After a natural end, the loop waits for the queued sound to finish, so the song's tail is
  // heard. Quitting or an interrupt skips this.
  if (!quit && !interrupted) {
    while (audio.queued_frames() > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      status();
    }
    status();
  }
  terminal.end_line();
  // The limit notice is given only when the limit actually stopped the song, not after q or an
  // interrupt.
  if (s.hit_limit(o) && s.done()) limit_notice(o);
  return interrupted ? 130 : 0;
}

int run(int argc, char** argv) {
  // Help is looked for before parsing, so --help works even beside arguments parse would reject.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kHelp, stdout);
      return 0;
    }
  }
  const Options o = parse(argc, argv);
  std::vector<std::uint8_t> bytes = read_module(o.path);
  // What the file lacks or carries past its data, then what the engine plays
  // otherwise than written: said once, before the song plays.
  std::vector<std::string> notes;
  // Warnings are built from the bytes as read. complete_sample_data then pads a cut file, after
  // which the real size is gone.
  for (const std::string& warning : module_warnings(bytes.data(), bytes.size())) notes.push_back("'" + o.path + "' " + warning);
  complete_sample_data(bytes);
  if (o.info) {
    print_notes(notes);
    print_info(o, bytes);
    return 0;
  }
  // The notes are measured on the padded bytes, which are what the engine will play.
  const SongNotes song = song_notes(o, bytes);
  if (!song.ignored.empty()) notes.push_back("not played as written: " + song.ignored);
  if (!song.length.empty()) notes.push_back("length " + song.length);
  const ModuleSummary m = summarize_module(bytes.data(), bytes.size());
  // Any sample over 65,534 bytes is reported here, but it still plays, cut to its first 65,534
  // bytes.
  for (int i = 0; i < 31; ++i) {
    if (m.samples[i].bytes > 65534) {
      notes.push_back("sample " + std::to_string(i + 1) + " is " + std::to_string(m.samples[i].bytes) + " bytes; the card plays its first 65,534");
    }
  }
  // Handlers are installed only now, so loading and --info keep the default signal behaviour.
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  return o.wav_path.empty() ? play_device(o, bytes, notes) : render_wav(o, bytes, notes);
}

}  // namespace

int main(int argc, char** argv) {
  // Every failure ends the program with one line and a failing status.
  try {
    return run(argc, argv);
  } catch (const Failure& f) {
    std::fprintf(stderr, "tessera-modplay: %s%s\n", f.message.c_str(), f.status == 2 ? " (see --help)" : "");
    return f.status;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "tessera-modplay: out of memory\n");
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tessera-modplay: %s\n", e.what());
    return 1;
  }
}
