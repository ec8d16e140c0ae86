// A leaf's bytes behave as the vector of bytes their callers read and write.
#include "model/CVeyLeafBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

TEST(LeafBytesTest, ResizeKeepsTheBytesInFrontAndZeroesTheNewOnes)
{
    // A default leaf starts empty, and assign then fills it. This shows the leaf acts like the
    // vector it is compared with.
    CVeyLeafBytes bytes;
    EXPECT_TRUE(bytes.empty());
    bytes.assign(3, 0x7F);
    EXPECT_EQ(bytes, (Bytes{0x7F, 0x7F, 0x7F}));
    bytes[1] = 0x01;
    bytes.resize(5);
    EXPECT_EQ(bytes, (Bytes{0x7F, 0x01, 0x7F, 0x00, 0x00}));
    // The pointer is taken after growing to five, so the next check can show that resizing to the
    // current size does not move the storage.
    const uint8_t* const before = bytes.data();
    bytes.resize(5);
    EXPECT_EQ(bytes.data(), before) << "the same size leaves the bytes where they are";
    bytes.resize(2);
    EXPECT_EQ(bytes, (Bytes{0x7F, 0x01}));
    // Storage for five bytes was held earlier, but after shrinking to two, index 2 is past the end
    // and at() must throw.
    EXPECT_THROW(bytes.at(2), std::out_of_range);
    bytes.resize(0);
    EXPECT_TRUE(bytes.empty());
    // An empty leaf holds no storage at all, so data() is null rather than a pointer to zero
    // bytes.
    EXPECT_EQ(bytes.data(), nullptr);
}

TEST(LeafBytesTest, CopiesAreIndependentAndCompareByContent)
{
    CVeyLeafBytes original;
    original.assign(4, 0);
    original[0] = 0x10;
    CVeyLeafBytes copy = original;
    EXPECT_NE(copy.data(), original.data());
    EXPECT_EQ(copy, original);
    copy[3] = 0x20;
    EXPECT_NE(copy, original);
    EXPECT_EQ(Bytes(original), (Bytes{0x10, 0, 0, 0}));

    CVeyLeafBytes moved = std::move(copy);
    // The moved-from leaf is left empty but still usable, and its four bytes now belong to moved.
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(moved, (Bytes{0x10, 0, 0, 0x20}));
    moved = original;
    EXPECT_EQ(moved, original);
    moved.clear();
    EXPECT_NE(moved, original);
    EXPECT_EQ(moved, Bytes());
}
}
