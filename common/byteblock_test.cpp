/*
 * Checks how ByteBlock treats its buffer under three rule sets, and how its references are
 * counted. The first test runs one sequence of refused sizes, growth, a second Alloc and Free,
 * each step starting from the state the last one left.
 */
#include "include/byteblock.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each family's rules, as the components use them: what Alloc and Resize
// accept and whether Alloc keeps what the block held.
TEST(ByteBlock, RulesDecideSmallestSizeAndWhatAllocKeeps) {
    struct Case {
        ByteBlockRules rules;
        bool zeroAccepted;
        bool allocKeeps;
    } cases[] = {
        {{.minimumSize = 0, .allocKeepsBytes = false}, true, false},
        {{.minimumSize = 1, .allocKeepsBytes = true}, false, true},
        {{.minimumSize = 1, .allocKeepsBytes = false}, false, false},
    };
    for (const Case& c : cases) {
        auto b = Ref<ByteBlock>::Adopt(ByteBlock::Create(c.rules));
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->Alloc(-1));
        EXPECT_FALSE(b->Resize(-1));
        EXPECT_EQ(b->Alloc(0), c.zeroAccepted);
        EXPECT_EQ(b->Resize(0), c.zeroAccepted);
        // Even where size 0 is accepted there is no buffer, so success does not promise a non-null
        // pointer.
        EXPECT_EQ(b->GetBuffer(), nullptr);

        ASSERT_TRUE(b->Alloc(4));
        std::memcpy(b->GetBuffer(), "abcd", 4);
        ASSERT_TRUE(b->Resize(6));  // keeps the head, zero-fills the rest
        EXPECT_EQ(std::memcmp(b->GetBuffer(), "abcd\0\0", 6), 0);
        // The block holds "abcd" and two zeros here, so a keeping Alloc leaves "abc" and the other
        // kind three zeros.
        ASSERT_TRUE(b->Alloc(3));
        EXPECT_EQ(b->GetSize(), 3);
        EXPECT_EQ(std::memcmp(b->GetBuffer(), c.allocKeeps ? "abc" : "\0\0\0", 3), 0);

        b->Free();
        EXPECT_EQ(b->GetSize(), 0);
        EXPECT_EQ(b->GetBuffer(), nullptr);
    }
}

TEST(ByteBlock, CountedLikeEveryInterface) {
    ByteBlock* raw = ByteBlock::Create({});
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->RefCount(), 1);
    {
        // Share adds a reference of its own and drops it at the closing brace, leaving Create's
        // for the final Release.
        auto shared = Ref<IMemory>::Share(raw);
        EXPECT_EQ(raw->RefCount(), 2);
    }
    EXPECT_EQ(raw->Release(), 0);
}

}  // namespace
