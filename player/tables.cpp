/*
 * Builds the engine's lookup tables once at program start: the periods, the card frequency for
 * each period, the note for each period, the card level for each volume, and a half sine for
 * vibrato. note_of_period and frequency_of guard the table ranges and return 0 outside them.
 */
#include "player/tables.h"

#include <cmath>

namespace {

// 16 rows of 36 periods, each row falling from left to right; make_note_indices reads row 0 only.
constexpr std::array<std::uint16_t, 16 * kNotes> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,
    850, 802, 757, 715, 674, 637, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318, 300, 284, 268, 253, 239, 225, 213, 201, 189, 179, 169, 159, 150, 142, 134, 126, 119, 113,
    844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316, 298, 282, 266, 251, 237, 224, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118, 112,
    838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118, 111,
    832, 785, 741, 699, 660, 623, 588, 555, 524, 495, 467, 441, 416, 392, 370, 350, 330, 312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 124, 117, 110,
    826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116, 109,
    820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115, 109,
    814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305, 288, 272, 256, 242, 228, 216, 204, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114, 108,
    907, 856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120,
    900, 850, 802, 757, 715, 675, 636, 601, 567, 535, 505, 477, 450, 425, 401, 379, 357, 337, 318, 300, 284, 268, 253, 238, 225, 212, 200, 189, 179, 169, 159, 150, 142, 134, 126, 119,
    894, 844, 796, 752, 709, 670, 632, 597, 563, 532, 502, 474, 447, 422, 398, 376, 355, 335, 316, 298, 282, 266, 251, 237, 223, 211, 199, 188, 177, 167, 158, 149, 141, 133, 125, 118,
    887, 838, 791, 746, 704, 665, 628, 592, 559, 528, 498, 470, 444, 419, 395, 373, 352, 332, 314, 296, 280, 264, 249, 235, 222, 209, 198, 187, 176, 166, 157, 148, 140, 132, 125, 118,
    881, 832, 785, 741, 699, 660, 623, 588, 555, 524, 494, 467, 441, 416, 392, 370, 350, 330, 312, 294, 278, 262, 247, 233, 220, 208, 196, 185, 175, 165, 156, 147, 139, 131, 123, 117,
    875, 826, 779, 736, 694, 655, 619, 584, 551, 520, 491, 463, 437, 413, 390, 368, 347, 328, 309, 292, 276, 260, 245, 232, 219, 206, 195, 184, 174, 164, 155, 146, 138, 130, 123, 116,
    868, 820, 774, 730, 689, 651, 614, 580, 547, 516, 487, 460, 434, 410, 387, 365, 345, 325, 307, 290, 274, 258, 244, 230, 217, 205, 193, 183, 172, 163, 154, 145, 137, 129, 122, 115,
    862, 814, 768, 725, 684, 646, 610, 575, 543, 513, 484, 457, 431, 407, 384, 363, 342, 323, 305, 288, 272, 256, 242, 228, 216, 203, 192, 181, 171, 161, 152, 144, 136, 128, 121, 114,
};

// The card's frequency value for each period, rounded to nearest.
constexpr std::array<std::uint16_t, kHighestTablePeriod + 1> make_frequencies() {
  std::array<std::uint16_t, kHighestTablePeriod + 1> t{};
  for (std::uint32_t p = kLowestTablePeriod; p <= kHighestTablePeriod; ++p) {
    // Rounds to nearest in integers: period 428 gives r = 8363 and scaled 836300, and 836300 /
    // 4300 is 194 with remainder 2100, below 2150, so the entry is 194. Entries below
    // kLowestTablePeriod stay 0.
    const std::uint32_t r = 3579364 / p;
    const std::uint32_t scaled = r * 100;
    t[p] = static_cast<std::uint16_t>(scaled / 4300 + (scaled % 4300 >= 2150 ? 1 : 0));
  }
  return t;
}

// Entry p holds 2j for the largest note j whose row-0 period is at least p.
constexpr std::array<std::uint8_t, kHighestNoteIndexPeriod + 1> make_note_indices() {
  std::array<std::uint8_t, kHighestNoteIndexPeriod + 1> t{};
  for (int p = 0; p <= kHighestNoteIndexPeriod; ++p) {
    int j = 0;
    while (j + 1 < kNotes && kPeriods[j + 1] >= p) ++j;
    t[p] = static_cast<std::uint8_t>(2 * j);
  }
  return t;
}

constexpr std::array<std::uint16_t, 65> make_levels() {
  // Upper bytes rise with volume, so start_ramp's min and max follow volume order. Steps halve
  // from range to range (0x400, 0x200, 0x100, 0x80), and volume 63 gives 0xFF80. Neighbours above
  // 32 can share an upper byte, and apply_voice writes those without a ramp.
  std::array<std::uint16_t, 65> t{0x0E00, 0xB000, 0xB800, 0xBC00, 0xBE00};
  for (int v = 5; v <= 8; ++v) t[v] = static_cast<std::uint16_t>(0xC000 + 0x400 * (v - 5));
  for (int v = 9; v <= 16; ++v) t[v] = static_cast<std::uint16_t>(0xD000 + 0x200 * (v - 9));
  for (int v = 17; v <= 32; ++v) t[v] = static_cast<std::uint16_t>(0xE000 + 0x100 * (v - 17));
  for (int v = 33; v <= 63; ++v) t[v] = static_cast<std::uint16_t>(0xF000 + 0x80 * (v - 32));
  t[64] = 0xFFF0;
  return t;
}

std::array<std::uint8_t, 32> make_vibrato() {
  std::array<std::uint8_t, 32> t{};
  // Rises from 0 at i = 0 to 255 at i = 16 and falls back; i = 8 gives round(255 × 0.7071) = 180.
  for (int i = 0; i < 32; ++i) t[i] = static_cast<std::uint8_t>(std::lround(255.0 * std::sin(M_PI * i / 32.0)));
  return t;
}

}  // namespace

const std::array<std::uint16_t, 16 * kNotes> PeriodTable = kPeriods;
const std::array<std::uint8_t, kHighestNoteIndexPeriod + 1> NoteIndexTable = make_note_indices();
const std::array<std::uint16_t, kHighestTablePeriod + 1> FrequencyTable = make_frequencies();
const std::array<std::uint16_t, 65> LevelTable = make_levels();
const std::array<std::uint8_t, 32> VibratoTable = make_vibrato();

int note_of_period(std::uint16_t period) {
  // Periods above kHighestNoteIndexPeriod count as note 0.
  return period > kHighestNoteIndexPeriod ? 0 : NoteIndexTable[period] / 2;
}

// Zero for a period past the table and, through the table's zero entries, for one below
// kLowestTablePeriod.
std::uint16_t frequency_of(std::uint16_t period) { return period <= kHighestTablePeriod ? FrequencyTable[period] : 0; }
