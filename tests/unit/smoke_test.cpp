/*
 * Holds Position to exactly 67 bytes, so an added field or alignment padding fails here.
 */
#include <gtest/gtest.h>

#include "position/position.h"

TEST(Position, RecordIsSixtySevenBytes) { EXPECT_EQ(sizeof(Position), 67u); }
