#include "instruments.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

constexpr double kTwoPi = 2 * M_PI;

// A small fixed generator, so every build makes the same noise.
struct Noise {
  std::uint32_t state = 0x12345678;
  double next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<double>(state) / 2147483648.0 - 1.0;
  }
};

std::vector<std::int8_t> to_bytes(const std::vector<double>& v, double peak = 127.0) {
  double max = 1e-9;
  for (double x : v) max = std::max(max, std::abs(x));
  std::vector<std::int8_t> out(v.size() + (v.size() & 1));
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = static_cast<std::int8_t>(std::lround(v[i] / max * peak));
  return out;
}

// Band-limited sawtooth-like cycle: harmonics 1..n with amplitude 1/k^tilt.
double harmonic_wave(double phase, int harmonics, double tilt, bool odd_only = false) {
  double s = 0;
  for (int k = 1; k <= harmonics; ++k) {
    if (odd_only && k % 2 == 0) continue;
    s += std::sin(kTwoPi * k * phase) / std::pow(k, tilt);
  }
  return s;
}

// Pitch-falling sine with a click: kick (or tom when higher).
std::vector<double> drum_tone(int n, double rate, double f_start, double f_end, double sweep, double decay, double click) {
  std::vector<double> v(n);
  Noise noise;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    const double t = i / rate;
    const double f = f_end + (f_start - f_end) * std::exp(-t / sweep);
    phase += f / rate;
    const double env = std::exp(-t / decay) * std::min(1.0, (n - i) / 200.0);
    v[i] = std::sin(kTwoPi * phase) * env + click * noise.next() * std::exp(-t / 0.003);
  }
  return v;
}

// Noise through a one-pole high-pass, with an attack-decay envelope.
std::vector<double> noise_hit(int n, double rate, double highpass, double decay, double attack = 0.0005) {
  std::vector<double> v(n);
  Noise noise;
  double previous_in = 0, out = 0;
  const double a = std::exp(-kTwoPi * highpass / rate);
  for (int i = 0; i < n; ++i) {
    const double t = i / rate;
    const double x = noise.next();
    out = a * (out + x - previous_in);
    previous_in = x;
    const double env = std::min(1.0, t / attack) * std::exp(-t / decay) * std::min(1.0, (n - i) / 64.0);
    v[i] = out * env;
  }
  return v;
}

void kick(SynthInstrument& s) { s.data = to_bytes(drum_tone(2000, 8363, 160, 48, 0.035, 0.09, 0.25)); }
void tom(SynthInstrument& s) { s.data = to_bytes(drum_tone(1400, 8363, 240, 120, 0.04, 0.07, 0.1)); }

void snare(SynthInstrument& s) {
  const double rate = 14092;
  auto v = noise_hit(2200, rate, 900, 0.045);
  const auto body = drum_tone(2200, rate, 330, 180, 0.01, 0.03, 0);
  for (std::size_t i = 0; i < v.size(); ++i) v[i] = v[i] * 1.3 + body[i] * 0.6;
  s.data = to_bytes(v);
}

void clap(SynthInstrument& s) {
  const double rate = 14092;
  auto v = noise_hit(1600, rate, 1200, 0.03);
  // Three quick bursts before the tail.
  for (std::size_t i = 0; i < v.size(); ++i) {
    const double t = i / rate;
    const double bursts = t < 0.025 ? 0.4 + 0.6 * std::exp(-std::fmod(t, 0.0085) / 0.002) : 1.0;
    v[i] *= bursts;
  }
  s.data = to_bytes(v);
}

void closed_hat(SynthInstrument& s) { s.data = to_bytes(noise_hit(700, 21055, 7000, 0.012), 100); }
void open_hat(SynthInstrument& s) { s.data = to_bytes(noise_hit(2400, 21055, 6000, 0.05), 100); }
void crash(SynthInstrument& s) { s.data = to_bytes(noise_hit(2600, 21055, 3500, 0.06, 0.001), 110); }

// Reverse cymbal: a noise swell that rises into the next downbeat.
void swell(SynthInstrument& s) {
  const int n = 2600;
  auto v = noise_hit(n, 6280, 1500, 1e9);
  for (int i = 0; i < n; ++i) {
    const double x = static_cast<double>(i) / n;
    v[i] *= std::pow(x, 2.5) * std::min(1.0, (n - i) / 40.0);
  }
  s.data = to_bytes(v, 110);
}

// One looped cycle of `samples` bytes.
void cycle(SynthInstrument& s, int samples, const std::function<double(double)>& wave) {
  std::vector<double> v(samples);
  for (int i = 0; i < samples; ++i) v[i] = wave(static_cast<double>(i) / samples);
  s.data = to_bytes(v);
  s.loop_start = 0;
  s.loop_length = samples;
}

void bass(SynthInstrument& s) {
  cycle(s, 128, [](double p) { return harmonic_wave(p, 10, 1.6) + 0.6 * std::sin(kTwoPi * p); });
}

void lead(SynthInstrument& s) {
  cycle(s, 32, [](double p) { return harmonic_wave(p, 7, 1.0, true) + 0.35 * harmonic_wave(p, 6, 1.0); });
}

// A chord in just intonation: every tone completes whole cycles in the loop,
// so the loop repeats seamlessly. `ratios` are cycles per loop.
void chord(SynthInstrument& s, int samples, std::initializer_list<int> ratios) {
  cycle(s, samples, [ratios](double p) {
    double sum = 0;
    for (int r : ratios) sum += harmonic_wave(p * r, 5, 1.3);
    return sum;
  });
}
void minor_chord(SynthInstrument& s) { chord(s, 640, {10, 12, 15, 20}); }
void major_chord(SynthInstrument& s) { chord(s, 256, {4, 5, 6, 8}); }

// Plucked string: a noise burst circulating in a delay line of one cycle.
void pluck(SynthInstrument& s) {
  const int period = 64, n = 2400;
  std::vector<double> line(period);
  Noise noise;
  // A softened burst: less hiss in the attack.
  for (double& x : line) x = noise.next();
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < period; ++i) line[i] = 0.5 * (line[i] + line[(i + 1) % period]);
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) {
    const double a = line[i % period], b = line[(i + 1) % period];
    v[i] = a * std::min(1.0, (n - i) / 100.0);
    line[i % period] = 0.5 * (a + b) * 0.996;
  }
  s.data = to_bytes(v);
}

// Two-operator bell at one cycle per 64 bytes.
void bell(SynthInstrument& s) {
  const int n = 1600;
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) {
    const double p = i / 64.0, t = static_cast<double>(i) / n;
    const double index = 2.5 * std::exp(-t * 4);
    v[i] = std::sin(kTwoPi * p + index * std::sin(kTwoPi * 3.5 * p)) * std::exp(-t * 3.5) * std::min(1.0, (n - i) / 60.0);
  }
  s.data = to_bytes(v);
}

// Deep sine bass with a short knock, sustained by its last cycle.
void sub_bass(SynthInstrument& s) {
  const int attack = 512, period = 128;
  std::vector<double> v(attack + period);
  for (int i = 0; i < attack + period; ++i) {
    const double p = static_cast<double>(i) / period;
    const double knock = i < attack ? 0.5 * std::exp(-i / 60.0) * std::sin(kTwoPi * 2 * p) : 0;
    v[i] = std::sin(kTwoPi * p) + 0.15 * std::sin(kTwoPi * 2 * p) + knock;
  }
  s.data = to_bytes(v);
  s.loop_start = attack;
  s.loop_length = period;
}

}  // namespace

bool synthesize(const std::string& name, SynthInstrument& out) {
  static const std::map<std::string, void (*)(SynthInstrument&)> recipes = {
      {"kick", kick},         {"snare", snare},   {"clap", clap},   {"closed_hat", closed_hat}, {"open_hat", open_hat},
      {"crash", crash},       {"swell", swell},   {"tom", tom},     {"bass", bass},             {"lead", lead},
      {"minor_chord", minor_chord}, {"major_chord", major_chord}, {"pluck", pluck}, {"bell", bell}, {"sub_bass", sub_bass},
  };
  const auto it = recipes.find(name);
  if (it == recipes.end()) return false;
  out = {};
  it->second(out);
  // A voice that plays once stops on its last byte and keeps sounding it:
  // end on silence, or the stopped voice would leave a DC offset.
  if (out.loop_length == 0) std::fill(out.data.end() - std::min<std::size_t>(out.data.size(), 4), out.data.end(), 0);
  return true;
}
