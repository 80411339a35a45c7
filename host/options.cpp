/*
 * Turns the command-line words into Options. parse_options walks them once, refusing repeats and
 * unknown options and reading each value through the small parsers here; then refused_combination
 * judges the whole set, and only after that is the DOS environment built. Any failure returns
 * nullopt with one line in `error`; usage returns the help text.
 */
#include "host/options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "host/study/devices.h"
#include "show/sequence.h"

namespace host {

namespace {

// A day: the longest time parse_seconds accepts, and the bound seconds_error names.
constexpr double kLongestSeconds = 86400;

// Plain decimal seconds: digits with at most one point ("12", "63.5", ".5"),
// no sign, exponent or hexadecimal.
bool parse_seconds(const std::string& text, pc::Nanos& out) {
  // The digit test runs on the text with its first point removed, so a second point, a sign or an
  // exponent fails it: "63.5" tests "635", while ".", "" and "1.2.3" are refused and "5." passes
  // as 5. More than 15 digits are refused too.
  const auto point = text.find('.');
  const std::string digits = point == std::string::npos ? text : text.substr(0, point) + text.substr(point + 1);
  if (digits.empty() || digits.size() > 15 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const double seconds = std::strtod(text.c_str(), nullptr);
  // Checked on the value, so 86400.0 passes and 86400.001 does not.
  if (seconds > kLongestSeconds) return false;
  // Rounded to the nearest nanosecond: 63.5 gives 63,500,000,000.
  out = static_cast<pc::Nanos>(std::llround(seconds * 1e9));
  return true;
}

// The one-line complaint about seconds that are not plain decimal or too many.
std::string seconds_error(const std::string& option, const std::string& text) {
  return option + " needs plain decimal seconds from 0 to 86400 (like 63.5), not '" + text + "'";
}

bool is_png_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only the name after the last slash is tested, and it needs something before ".png": "shot.png"
  // passes, "dir/.png" and "shot.PNG" do not.
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0;
}

// Options that may be given more than once; every other one only once.
bool repeatable(const std::string& option) {
  // parse_options checks this against the names already given, after -v and -h have become their
  // long forms.
  return option == "--snap" || option == "--beam" || option == "--esc-at" || option == "--env";
}

std::string scene_list() {
  std::string names;
  for (const char* n : SceneNames) names += (names.empty() ? "" : ", ") + std::string(n);
  return names;
}

bool parse_kb(const std::string& text, std::uint32_t& out) {
  // At most 7 digits, so stoul cannot overflow; values above 1,048,576 KB are refused after
  // reading.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 7) return false;
  out = static_cast<std::uint32_t>(std::stoul(text));
  return out <= 1024 * 1024;  // 1 GB per pool at most
}

bool parse_pools(const std::string& text, Options& o) {
  const auto comma = text.find(',');
  // Split at the first comma; a second comma lands in the high part and fails its digit test. The
  // low value is stored before the high one is checked, but a failure ends the whole parse.
  if (comma == std::string::npos) return false;
  return parse_kb(text.substr(0, comma), o.low_pool_kb) && parse_kb(text.substr(comma + 1), o.high_pool_kb);
}

bool parse_snap(const std::string& text, Snap& out) {
  const auto colon = text.find(':');
  // Split at the first colon, so the file name may hold more colons ("12:a:b.png" names
  // "a:b.png"); an empty name is refused here, an empty time by parse_seconds.
  if (colon == std::string::npos || colon + 1 >= text.size()) return false;
  out.path = text.substr(colon + 1);
  return parse_seconds(text.substr(0, colon), out.at) && is_png_name(out.path);
}

bool parse_every(const std::string& text, int& out) {
  // Six digits at most keep stoi in range, and the test below refuses 0, giving 1 to 999999.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  out = std::stoi(text);
  return out >= 1;
}

bool valid_env(const std::string& text) {
  const auto eq = text.find('=');
  // At least one character before the first '='; the value may be empty, as in "NAME=".
  return eq != std::string::npos && eq > 0;
}

void set_env(std::vector<std::string>& env, const std::string& entry) {
  // The name keeps its '=', so "A=1" replaces "A=..." but not "AB=...". The first match is
  // replaced, or else the entry goes last.
  const std::string name = entry.substr(0, entry.find('=') + 1);
  for (std::string& e : env) {
    if (e.compare(0, name.size(), name) == 0) {
      e = entry;
      return;
    }
  }
  env.push_back(entry);
}

bool has_suffix(const std::string& text, const std::string& suffix) {
  // Strictly longer than the suffix, so ".mp4" alone is refused.
  return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Options that make no sense alone or together; the message names them.
std::string refused_combination(const Options& o, const std::vector<std::string>& given) {
  // `given` holds option names with -v and -h already in long form, so has("--verbose") also sees
  // -v.
  const auto has = [&](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
  // The checks run in this order, and the first that applies is the one message returned.
  if (has("--every") && !o.frames_dir) return "--every needs --frames";
  if (has("--port-log-filter") && !o.port_log_path) return "--port-log-filter needs --port-log";
  if (o.timeline_path && !is_png_name(*o.timeline_path)) {
    return "--timeline writes PNG: the file name must end in .png, not '" + *o.timeline_path + "'";
  }
  if (o.start_scene && o.start_at) return "--start and --start-at cannot be used together";
  // --list-scenes allows only --no-card, --env, --pools and --verbose beside it; --contact-sheet
  // allows nothing, and either refuses the other.
  for (const char* action : {"--list-scenes", "--contact-sheet"}) {
    if (!has(action)) continue;
    // These print or write one thing and exit: only the machine's set-up may go with them.
    for (const std::string& g : given) {
      const bool machine = g == "--no-card" || g == "--env" || g == "--pools" || g == "--verbose";
      if (g != action && !(machine && std::string(action) == "--list-scenes")) {
        return std::string(action) + " cannot be used with " + g;
      }
    }
  }
  if (o.start_at) {
    for (const pc::Nanos t : o.esc_at) {
      // Strictly after: an ESC at the start time itself is refused.
      if (t <= *o.start_at) return "--esc-at must come after --start-at";
    }
  }
  // Refused only when nothing would use it: no snaps, no frame folder, and a run without the
  // window.
  if (o.raw && o.snaps.empty() && !o.frames_dir && (o.headless || o.record_path || o.timeline_path)) {
    return "--raw applies to pictures: use it with --snap, --frames, or in the window (F12)";
  }
  if (o.record_path && !has_suffix(*o.record_path, ".mp4")) return "--record needs a FILE.mp4, not '" + *o.record_path + "'";
  if (o.contact_sheet && !is_png_name(*o.contact_sheet)) {
    return "--contact-sheet writes PNG: the file name must end in .png, not '" + *o.contact_sheet + "'";
  }
  // The name must match one of SceneNames exactly; the message lists them all.
  if (o.start_scene && std::none_of(SceneNames.begin(), SceneNames.end(), [&](const char* n) { return *o.start_scene == n; })) {
    return "--start knows no scene '" + *o.start_scene + "' (the scenes: " + scene_list() + ")";
  }
  return {};
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
  Options o;
  std::vector<std::string> env_args;
  std::vector<std::string> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Takes the next word whatever it is, even one starting with --, and moves i past it, so the
    // loop never reads a value as an option.
    const auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    const auto seconds = [&](pc::Nanos& out) {
      std::string text;
      if (!value(text)) return false;
      if (parse_seconds(text, out)) return true;
      error = seconds_error(a, text);
      return false;
    };
    std::string v;
    // Short forms count under their long names, so -v together with --verbose is a repeat.
    const std::string name = a == "-v" ? "--verbose" : a == "-h" ? "--help" : a;
    if (!repeatable(name) && std::find(given.begin(), given.end(), name) != given.end()) {
      error = name + " is given twice; give it once (only --snap, --esc-at and --env may repeat)";
      return std::nullopt;
    }
    // Recorded before the option is handled, so refused_combination sees every name given, in
    // order.
    given.push_back(name);
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--no-card") {
      o.card = false;
    } else if (a == "--trace") {
      if (!value(v)) return std::nullopt;
      o.trace_path = v;
    } else if (a == "--wav") {
      if (!value(v)) return std::nullopt;
      o.wav_path = v;
    } else if (a == "--esc-at") {
      pc::Nanos t;
      if (!seconds(t)) return std::nullopt;
      o.esc_at.push_back(t);
    } else if (a == "--env") {
      if (!value(v)) return std::nullopt;
      if (!valid_env(v) || v.find('\0') != std::string::npos) {
        error = "--env needs NAME=VALUE, not '" + v + "'";
        return std::nullopt;
      }
      env_args.push_back(v);
    } else if (a == "--pools") {
      if (!value(v)) return std::nullopt;
      if (!parse_pools(v, o)) {
        error = "--pools needs LOW_KB,HIGH_KB (each 0..1048576), not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--snap" || a == "--beam") {
      if (!value(v)) return std::nullopt;
      Snap snap;
      if (!parse_snap(v, snap)) {
        error = a + " needs SECONDS:FILE.png (plain decimal seconds, a name ending in .png), not '" + v + "'";
        return std::nullopt;
      }
      (a == "--snap" ? o.snaps : o.beams).push_back(snap);
    } else if (a == "--port-log") {
      if (!value(v)) return std::nullopt;
      o.port_log_path = v;
    } else if (a == "--port-log-filter") {
      if (!value(v)) return std::nullopt;
      std::string bad;
      if (!parse_device_list(v, o.port_log_devices, bad)) {
        error = "--port-log-filter knows no device '" + bad + "' (the devices: " + device_names_text() + ")";
        return std::nullopt;
      }
    } else if (a == "--timeline") {
      if (!value(v)) return std::nullopt;
      o.timeline_path = v;
    } else if (a == "--frames") {
      if (!value(v)) return std::nullopt;
      o.frames_dir = v;
    } else if (a == "--every") {
      if (!value(v)) return std::nullopt;
      if (!parse_every(v, o.frames_every)) {
        error = "--every needs a whole number from 1 to 999999, not '" + v + "'";
        return std::nullopt;
      }
    } else if (a == "--contact-sheet") {
      if (!value(v)) return std::nullopt;
      o.contact_sheet = v;
    } else if (a == "--raw") {
      o.raw = true;
    } else if (a == "--verbose" || a == "-v") {
      o.verbose = true;
    } else if (a == "--list-scenes") {
      o.list_scenes = true;
    } else if (a == "--start") {
      if (!value(v)) return std::nullopt;
      // An empty name is caught here; a wrong one only after the loop, in refused_combination.
      if (v.empty()) {
        error = "--start needs a scene name (see --list-scenes)";
        return std::nullopt;
      }
      o.start_scene = v;
    } else if (a == "--start-at") {
      pc::Nanos t;
      if (!seconds(t)) return std::nullopt;
      o.start_at = t;
    } else if (a == "--record") {
      if (!value(v)) return std::nullopt;
      o.record_path = v;
    } else {
      error = "unknown option '" + a + "' (try --help)";
      return std::nullopt;
    }
  }
  // --help skips the combination checks and the environment, so it goes with any other option that
  // parsed.
  if (o.help) return o;
  error = refused_combination(o, given);
  if (!error.empty()) return std::nullopt;
  // The card's default comes first, then each --env in order through set_env, so the last value
  // for a name wins: "--env A=1 --env A=2" leaves A=2, and --env ULTRASND=... replaces the
  // default. With --no-card, ULTRASND is set only if an --env gives it.
  if (o.card) o.environment.push_back(std::string("ULTRASND=") + kDefaultUltrasnd);
  for (const std::string& e : env_args) set_env(o.environment, e);
  return o;
}

// The limits the help states match the parsers above: the four repeatable options are those
// repeatable() names, and SECONDS are what parse_seconds takes.
std::string usage() {
  return R"(Usage: tessera [OPTIONS]

Runs the show: in a window with sound by default, or headless.

Where to begin:
  --start SCENE          begin at the start of a scene (see --list-scenes);
                         the machine runs without output up to there
  --start-at SECONDS     begin at that virtual time
  --list-scenes          print every scene's start time, frame and song
                         position (from a headless run), then exit

Output:
  --headless             no window and no audio device; virtual time runs as
                         fast as it can
  --record FILE.mp4      render the show (from --start to its end or an
                         --esc-at) to H.264 video with AAC sound via ffmpeg
  --snap SECONDS:FILE    write the frame on screen at that virtual time as
                         PNG (repeatable)
  --frames DIR           write displayed frames to DIR/frame_NNNNNN.png
  --every N              with --frames: only every Nth frame (default 1)
  --raw                  PNG files one pixel per frame pixel with the pixel
                         aspect stored, instead of 4:3 pictures (1680 x 1260)
  --wav FILE             write the sound card's output to FILE (44,100 Hz,
                         16-bit stereo WAV), in a window or headless
  --trace FILE           write a JSON Lines event trace to FILE ('-' = stderr)
  --contact-sheet FILE   write the glyph set and every embedded picture as
                         one PNG, then exit
  -v, --verbose          report sound dropouts as they happen

How the show drives the hardware:
  --beam SECONDS:FILE    write the frame on screen at that virtual time as
                         PNG beside a strip of its scan lines: each port
                         access and interrupt where the beam was when it
                         came, read as palette uploads, start-address
                         changes, timer reloads, interrupts and their ends
                         (repeatable)
  --timeline FILE.png    a headless run drawn as one picture over virtual
                         time (about 2400 x 900): the scenes, the song's
                         orders and each scene's wait for it, per frame the
                         port writes by device, interrupts by line and
                         palette colours, frames repeated or late; from the
                         start point to the end or an --esc-at
  --port-log FILE        write every port access from the start point on as
                         JSON Lines: virtual time, port, value, direction,
                         width, device, frame and scan line. Large: the
                         whole show makes about 20.5 million accesses
                         (2.2 GB), the closing scene alone 18 million
                         (2 GB: its palette bands and timer polling); the
                         other scenes 40,000 to 1.1 million each (5 to 115
                         MB). Choose the span with --start or --start-at
                         and --esc-at, and the devices with:
  --port-log-filter LIST only these devices, comma-separated: dac, crtc,
                         seq, gc, attr, status (input status 1), misc,
                         timer, pic, keyboard, card, unmapped

The machine:
  --esc-at SECONDS       press ESC at that virtual time (repeatable)
  --no-card              the machine has no sound card and no ULTRASND
  --env NAME=VALUE       set a variable of the show's DOS environment
                         (repeatable; default ULTRASND=220,1,1,11,7)
  --pools LOW_KB,HIGH_KB sizes of the two memory pools (default 400,16384)
  -h, --help             show this help

SECONDS are plain decimal seconds of virtual time (12, 63.5). Only --snap,
--beam, --esc-at and --env may be given more than once.

Keys in the window:
  Esc, close button      end the show
  Space, P               pause and resume (picture and sound together)
  . (period)             while paused: one frame on
  F12                    save the frame on screen as tessera_SECONDS.png
  F11, Alt+Enter         full screen on and off

Exit status: 0 after the end or ESC, 1 when the show ran out of memory,
2 for a bad command line, 3 when the machine stalled, 4 when an output
(PNG or recording) could not be written.
)";
}

}  // namespace host
