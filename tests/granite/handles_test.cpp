/*
 * Asks for the toolkit session and expects a non-null answer.
 */
#include "granite/granite.h"
#include "granite/stub.h"
#include <gtest/gtest.h>
TEST(Smoke, Session) { auto s = KGetSession(); EXPECT_TRUE(s); }
