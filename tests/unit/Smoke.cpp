/*
 * Checks that what() joins an exception's message and reason with a newline.
 */
#include "core/Exception.h"
#include <gtest/gtest.h>
TEST(Exception, DescriptionIsMessageLineBreakReason) {
    EXPECT_STREQ(Exception("A", "B").what(), "A\nB");
}
