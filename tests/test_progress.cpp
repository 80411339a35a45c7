// The recording's progress line: share done, virtual time, speed, time left.
#include <gtest/gtest.h>

#include "host/progress.h"

TEST(Progress, TellsTheShareTheVirtualTimeTheSpeedAndTheTimeLeft) {
  const host::Progress p(10'000'000'000, 110'000'000'000);  // 100 s of show
  EXPECT_EQ(p.line(35'000'000'000, 10.0),
            "[#######.......................]  25%    25.0 s of 100.0 s  2.50x real time  0:30 left");
  EXPECT_EQ(p.line(20'000'000'000, 50.0),
            "[###...........................]  10%    10.0 s of 100.0 s  0.20x real time  7:30 left");
  EXPECT_EQ(p.line(10'000'000'000, 0.0),
            "[..............................]   0%     0.0 s of 100.0 s  0.00x real time  --:-- left");
}
