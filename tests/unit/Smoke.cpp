#include <gtest/gtest.h>
#include "core/Exception.h"
TEST(Exception, DescriptionIsMessageLineBreakReason) {
    EXPECT_STREQ(Exception("A", "B").what(), "A\nB");
}
