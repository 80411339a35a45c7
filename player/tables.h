// The player's fixed tables: periods per finetune, note indices, card
// frequency values, card volume levels and the vibrato wave.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kNotes = 36;
inline constexpr std::uint16_t kLowestTablePeriod = 108;
inline constexpr std::uint16_t kHighestTablePeriod = 908;
inline constexpr std::uint16_t kHighestNoteIndexPeriod = 856;

// 16 finetune rows of 36 periods, lowest note first.
extern const std::array<std::uint16_t, 16 * kNotes> PeriodTable;
// 2 x note index for periods 0..856.
extern const std::array<std::uint8_t, kHighestNoteIndexPeriod + 1> NoteIndexTable;
// Card frequency value per period 0..908 (0 below 108).
extern const std::array<std::uint16_t, kHighestTablePeriod + 1> FrequencyTable;
extern const std::array<std::uint16_t, 65> LevelTable;
extern const std::array<std::uint8_t, 32> VibratoTable;

// Note index (0..35) of a period; periods above 856 count as the lowest note.
int note_of_period(std::uint16_t period);
// FrequencyTable entry, 0 for periods the table does not cover.
std::uint16_t frequency_of(std::uint16_t period);
