/*
 * Passes whenever the test program links and starts; it checks nothing else.
 */
#include <gtest/gtest.h>

TEST(DSILayerTest, LinksAgainstTheSupportLayer) { SUCCEED(); }
