// The player's fixed tables.
#include <gtest/gtest.h>

#include "player/tables.h"

namespace {

// Halving the period doubles the value (856, 428, 214 give 97, 194, 389); periods below 108 give
// 0, and frequency_of gives 0 past 908 instead of reading beyond the table.
TEST(FrequencyTable, MatchesTheRuleAtItsExamples) {
  EXPECT_EQ(FrequencyTable[856], 97);
  EXPECT_EQ(FrequencyTable[428], 194);
  EXPECT_EQ(FrequencyTable[214], 389);
  EXPECT_EQ(FrequencyTable[113], 737);
  EXPECT_EQ(FrequencyTable[108], 771);
  EXPECT_EQ(FrequencyTable[107], 0);
  EXPECT_EQ(frequency_of(908), FrequencyTable[908]);
  EXPECT_EQ(frequency_of(909), 0);
  EXPECT_EQ(frequency_of(0xFFFF), 0);
}

// Each check sits at a segment boundary or at one of the table's two ends.
TEST(LevelTable, SegmentsAndEnds) {
  EXPECT_EQ(LevelTable[0], 0x0E00);
  EXPECT_EQ(LevelTable[1], 0xB000);
  EXPECT_EQ(LevelTable[4], 0xBE00);
  EXPECT_EQ(LevelTable[5], 0xC000);
  EXPECT_EQ(LevelTable[8], 0xCC00);
  EXPECT_EQ(LevelTable[9], 0xD000);
  EXPECT_EQ(LevelTable[16], 0xDE00);
  EXPECT_EQ(LevelTable[17], 0xE000);
  EXPECT_EQ(LevelTable[32], 0xEF00);
  EXPECT_EQ(LevelTable[33], 0xF080);
  EXPECT_EQ(LevelTable[63], 0xFF80);
  EXPECT_EQ(LevelTable[64], 0xFFF0);
}

// A period between two notes maps to the larger period, the lower pitch: 427 gives 428's index 24,
// and 429 gives 453's index 22. Period 0 gives the top index 70, the same as 113.
TEST(NoteIndexTable, ExactPeriodsAndTheNearestLowerNote) {
  EXPECT_EQ(NoteIndexTable[856], 0);
  EXPECT_EQ(NoteIndexTable[428], 24);
  EXPECT_EQ(NoteIndexTable[427], 24);  // between two notes: the lower-pitched one (428)
  EXPECT_EQ(NoteIndexTable[429], 22);  // 453
  EXPECT_EQ(NoteIndexTable[113], 70);
  EXPECT_EQ(NoteIndexTable[0], 70);
  EXPECT_EQ(note_of_period(900), 0);  // past the table: the lowest note
}

// The values rise from 0 to 255 at index 16 and fall back symmetrically, so index 31 equals index
// 1.
TEST(VibratoTable, HalfSineOf255) {
  EXPECT_EQ(VibratoTable[0], 0);
  EXPECT_EQ(VibratoTable[1], 25);
  EXPECT_EQ(VibratoTable[8], 180);
  EXPECT_EQ(VibratoTable[16], 255);
  EXPECT_EQ(VibratoTable[31], 25);
}

}  // namespace
