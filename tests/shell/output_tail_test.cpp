/*
 * Feeds OutputTail one byte at a time far past its kept size and checks that it stays within kept
 * plus slack. It must keep the newest bytes in order, count every byte, and mark the drop until
 * clear.
 */
#include "shell/run/output_tail.h"

#include <gtest/gtest.h>

namespace {

using shell::OutputTail;

TEST(OutputTail, HoldsTheLastMegabyteOfAnEndlessOutput)
{
    OutputTail t;
    std::string all;
    // A 23-byte cycle over three lengths plus a remainder trims many times and would show
    // misordered bytes.
    for (std::size_t i = 0; i < 3 * OutputTail::kept + 12345; ++i) {
        const char b = static_cast<char>('a' + i % 23);
        t.push_back(b);
        all.push_back(b);
        ASSERT_LE(t.size(), OutputTail::kept + OutputTail::slack) << "after byte " << i;
    }
    EXPECT_GE(t.size(), OutputTail::kept);
    EXPECT_EQ(t.text(), all.substr(all.size() - t.size()));   // the newest bytes, in order
    EXPECT_EQ(t.total(), all.size());
    EXPECT_TRUE(t.dropped());
    t.clear();
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(t.dropped());
    t.append("ab");
    EXPECT_EQ(t.text(), "ab");
    EXPECT_FALSE(t.dropped());
}

}   // namespace
