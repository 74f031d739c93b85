#include <gtest/gtest.h>
TEST(TerminalPrograms, Placeholder) { GTEST_SKIP(); }
