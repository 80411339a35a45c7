/*
 * Parses the score text into a Score, one line at a time. The first word of each line picks a
 * directive: title, instrument slots, drum letters, phrases, patterns with their channel rows, the
 * order list and the restart position. Notes for the open pattern build up in four per-channel
 * Cell lists. finish_pattern packs them into a 1024-byte pattern of 64 rows × 4 channels × 4 bytes
 * and adds a speed effect and, when needed, a break effect. A pattern is flushed when the next
 * "pattern" or "end" line comes, and parse_score flushes once more after the last line.
 */
#include "score.h"

#include <map>
#include <sstream>

namespace {

// Three octaves of twelve semitones; a note's index is (octave − 2) × 12 + semitone, so C2 is
// index 0 and B4 is index 35.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

struct Cell {
  // A command of -1 means the token had no "~" effect; finish_pattern writes it as 0 with a zero
  // parameter.
  int instrument = 0, period = 0, command = -1, parameter = 0;
};

struct Drum {
  int instrument;
  int period;
};

struct Parser {
  Score& score;
  std::string error;
  std::map<std::string, std::vector<std::string>> phrases;
  std::map<char, Drum> drums;
  // The pattern being written.
  int pattern = -1, speed = 0, step = 1, rows = 64;
  // Cell k of a channel lands on row k × step.
  std::array<std::vector<Cell>, 4> channels;

  bool fail(const std::string& message) {
    error = message;
    return false;
  }

  // "A2", "C#3", "Bb4": note names of octaves 2..4, C2 = period 856.
  bool note_period(const std::string& name, int& period) {
    static const std::map<char, int> steps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5}, {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.size() < 2 || !steps.count(name[0])) return fail("bad note '" + name + "'");
    int semitone = steps.at(name[0]);
    std::size_t i = 1;
    if (name[i] == '#') ++semitone, ++i;
    else if (name[i] == 'b') --semitone, ++i;
    if (i + 1 != name.size() || name[i] < '2' || name[i] > '4') return fail("bad octave in '" + name + "'");
    // Example "C#3": semitone 0 + 1 = 1, octave digit '3' gives index 12 + 1 = 13, period 404;
    // "Cb2" gives index -1 and is rejected.
    const int index = (name[i] - '2') * 12 + semitone;
    if (index < 0 || index >= 36) return fail("note out of range: '" + name + "'");
    period = kPeriods[index];
    return true;
  }

  // Token form is NOTE-or-DRUM, then optional "@N" instrument, then optional "~XYZ" effect; the
  // effect is cut off first, then the instrument. Example "A3@5~C20": command 0xC, parameter 0x20,
  // instrument 5, period 254.
  bool token_cell(const std::string& token, int default_instrument, Cell& cell) {
    std::string rest = token;
    const auto tilde = rest.find('~');
    if (tilde != std::string::npos) {
      const std::string effect = rest.substr(tilde + 1);
      if (effect.size() != 3) return fail("effect needs 3 hex digits: '" + token + "'");
      const int value = std::stoi(effect, nullptr, 16);
      cell.command = value >> 8;
      cell.parameter = value & 0xFF;
      rest = rest.substr(0, tilde);
    }
    int instrument = default_instrument;
    const auto at = rest.find('@');
    if (at != std::string::npos) {
      instrument = std::stoi(rest.substr(at + 1));
      rest = rest.substr(0, at);
    }
    // An empty note or "." leaves the cell silent but keeps any effect already parsed.
    if (rest.empty() || rest == ".") return true;
    // A drum letter takes the drum's own instrument and period; an "@N" on it is ignored.
    if (rest.size() == 1 && drums.count(rest[0])) {
      cell.instrument = drums[rest[0]].instrument;
      cell.period = drums[rest[0]].period;
      return true;
    }
    if (!note_period(rest, cell.period)) return false;
    cell.instrument = instrument;
    return true;
  }

  // Phrases are expanded when they are referenced, so a phrase may only use phrases defined on
  // earlier lines; "$name*3" repeats one three times.
  bool expand(std::istringstream& in, std::vector<std::string>& tokens) {
    std::string t;
    while (in >> t) {
      if (t == "|") continue;
      if (t[0] == '$') {
        int times = 1;
        const auto star = t.find('*');
        std::string name = t.substr(1, star == std::string::npos ? std::string::npos : star - 1);
        if (star != std::string::npos) times = std::stoi(t.substr(star + 1));
        if (!phrases.count(name)) return fail("unknown phrase '" + name + "'");
        for (int k = 0; k < times; ++k) tokens.insert(tokens.end(), phrases[name].begin(), phrases[name].end());
      } else {
        tokens.push_back(t);
      }
    }
    return true;
  }

  // Puts `command` on `row` in the first channel whose effect column is free.
  bool place_effect(std::array<std::uint8_t, 1024>& p, int row, int command, int parameter) {
    for (int c = 0; c < 4; ++c) {
      std::uint8_t* cell = &p[row * 16 + c * 4];
      // A channel's effect column is free when the low nibble of byte 2 and all of byte 3 are
      // zero.
      if ((cell[2] & 0x0F) == 0 && cell[3] == 0) {
        cell[2] = static_cast<std::uint8_t>((cell[2] & 0xF0) | command);
        cell[3] = static_cast<std::uint8_t>(parameter);
        return true;
      }
    }
    return fail("no free effect column for the speed or break in row " + std::to_string(row));
  }

  // With no pattern open this does nothing and succeeds, so calling it twice is harmless.
  bool finish_pattern() {
    if (pattern < 0) return true;
    std::array<std::uint8_t, 1024> p{};
    for (int c = 0; c < 4; ++c) {
      // Example: with step 2 and 64 rows, a channel holds at most 32 cells.
      if (static_cast<int>(channels[c].size()) * step > rows)
        return fail("pattern " + std::to_string(pattern) + " channel " + std::to_string(c) + " is too long");
      for (std::size_t k = 0; k < channels[c].size(); ++k) {
        const Cell& cell = channels[c][k];
        std::uint8_t* b = &p[(k * step) * 16 + c * 4];
        // Instrument high nibble goes above the top bits of the period; the low nibble shares byte
        // 2 with the command.
        b[0] = static_cast<std::uint8_t>((cell.instrument & 0xF0) | (cell.period >> 8));
        b[1] = static_cast<std::uint8_t>(cell.period & 0xFF);
        b[2] = static_cast<std::uint8_t>(((cell.instrument & 0x0F) << 4) | (cell.command < 0 ? 0 : cell.command));
        b[3] = static_cast<std::uint8_t>(cell.command < 0 ? 0 : cell.parameter);
      }
    }
    // The speed goes on row 0 only after the notes are written, so it takes whichever channel has
    // no effect there.
    if (!place_effect(p, 0, 0xF, speed)) return false;
    // A short pattern ends with a break on its last row, for example row 47 when rows is 48.
    if (rows < 64 && !place_effect(p, rows - 1, 0xD, 0)) return false;
    // Skipped pattern numbers remain as all-zero patterns.
    if (static_cast<int>(score.patterns.size()) <= pattern) score.patterns.resize(pattern + 1);
    score.patterns[pattern] = p;
    for (auto& c : channels) c.clear();
    pattern = -1;
    return true;
  }

  bool line(const std::string& text) {
    std::istringstream in(text);
    std::string word;
    // Blank lines and lines whose first word starts with '#' are skipped.
    if (!(in >> word) || word[0] == '#') return true;
    if (word == "title") {
      std::getline(in >> std::ws, score.title);
    } else if (word == "instrument") {
      int n;
      ScoreInstrument i;
      std::string key;
      in >> n >> i.recipe;
      while (in >> key) {
        if (key == "volume") in >> i.volume;
        else if (key == "finetune") in >> i.finetune;
        else return fail("unknown instrument key '" + key + "'");
      }
      if (n < 1 || n > 31) return fail("instrument number out of range");
      // Instrument numbers 1..31 map to slots 0..30.
      score.instruments[n - 1] = i;
    } else if (word == "drum") {
      std::string letter, note;
      int instrument;
      int period;
      in >> letter >> instrument >> note;
      if (!note_period(note, period)) return false;
      drums[letter[0]] = {instrument, period};
    } else if (word == "phrase") {
      std::string name;
      in >> name;
      std::vector<std::string> tokens;
      if (!expand(in, tokens)) return false;
      phrases[name] = tokens;
    } else if (word == "pattern") {
      // Starting a pattern closes the open one, and step, rows and speed go back to their
      // defaults.
      if (!finish_pattern()) return false;
      in >> pattern;
      step = 1;
      rows = 64;
      speed = 0;
      std::string key;
      while (in >> key) {
        if (key == "speed") in >> speed;
        else if (key == "step") in >> step;
        else if (key == "rows") in >> rows;
        else return fail("unknown pattern key '" + key + "'");
      }
      if (speed == 0) return fail("pattern without speed");
    } else if (word == "end") {
      if (!finish_pattern()) return false;
      rows = 64;
    } else if (word == "order") {
      int p;
      while (in >> p) score.orders.push_back(p);
    } else if (word == "restart") {
      in >> score.restart;
    } else if (word.back() == ':' && pattern >= 0) {
      // "C:" or "C@N:" - channel C, notes default to instrument N.
      const int channel = word[0] - '0';
      // "2@3:" means channel 2 with default instrument 3; "2:" gives instrument 0.
      const int instrument = word.size() > 2 && word[1] == '@' ? std::stoi(word.substr(2)) : 0;
      if (channel < 0 || channel > 3) return fail("bad channel '" + word + "'");
      std::vector<std::string> tokens;
      if (!expand(in, tokens)) return false;
      // Cells are appended, so several lines for one channel continue each other.
      for (const std::string& t : tokens) {
        Cell cell;
        if (!token_cell(t, instrument, cell)) return false;
        channels[channel].push_back(cell);
      }
    } else {
      return fail("unknown line '" + word + "'");
    }
    return true;
  }
};

}  // namespace

// Score is filled in place and may be left partly written on failure; the error from the final
// flush has no line number.
bool parse_score(const std::string& text, Score& score, std::string& error) {
  Parser parser{score};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!parser.line(line)) {
      error = "line " + std::to_string(number) + ": " + parser.error;
      return false;
    }
  }
  if (!parser.finish_pattern()) {
    error = parser.error;
    return false;
  }
  return true;
}
