/*
 * Checks the table of layer names and the 32-bit masks built from layer numbers. The names are
 * shared static state, so tests that use them run in a fixture that resets the table afterwards.
 * The bit tests touch no names and need no fixture.
 */
#include "MathTestSupport.h"

using fl::LayerMask;

class LayerMaskNames : public testing::Test {
protected:
    // The name table is project-wide; leave it as found.
    void TearDown() override { LayerMask::ResetLayerNames(); }
};

TEST_F(LayerMaskNames, DefaultNames) {
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(LayerMask::NameToLayer("UI"), 5);
    // An unknown name gives -1, which is no valid layer; callers must check it before using the
    // number.
    EXPECT_EQ(LayerMask::NameToLayer("Ground"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    EXPECT_EQ(LayerMask::LayerToName(5), "UI");
    EXPECT_EQ(LayerMask::LayerToName(1), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    EXPECT_EQ(LayerMask::LayerToName(-1), "");
}

TEST_F(LayerMaskNames, SetNameAndGetMask) {
    EXPECT_TRUE(LayerMask::SetLayerName(8, "Ground"));
    EXPECT_FALSE(LayerMask::SetLayerName(32, "Nope"));
    EXPECT_EQ(LayerMask::NameToLayer("Ground"), 8);
    // Bits 8 and 5 make 256 + 32 = 288. The unknown name adds nothing and does not spoil the rest.
    EXPECT_EQ(LayerMask::GetMask({"Ground", "UI", "Missing"}).value, (1u << 8) | (1u << 5));
    EXPECT_EQ(LayerMask::GetMask({}).value, 0u);
}

TEST(LayerMask, BitOperations) {
    const LayerMask m = LayerMask::FromLayer(3) | LayerMask::FromLayer(31);
    EXPECT_TRUE(m.Contains(3));
    EXPECT_TRUE(m.Contains(31));
    EXPECT_FALSE(m.Contains(4));
    // Layers outside 0..31 count as not contained. The range has to be tested before shifting, as
    // C++ leaves a 32-bit shift by a negative amount or by 32 and more undefined.
    EXPECT_FALSE(m.Contains(-1));
    EXPECT_FALSE(m.Contains(32));
    EXPECT_EQ((m & LayerMask(1u << 3)).value, 1u << 3);
    EXPECT_FALSE((~m).Contains(3));
    EXPECT_TRUE((~m).Contains(0));
    EXPECT_EQ(LayerMask::Everything().value, 0xFFFFFFFFu);
    EXPECT_EQ(LayerMask::Nothing().value, 0u);
    EXPECT_EQ(LayerMask::FromLayer(40), LayerMask::Nothing());
    // 6 is binary 110, so layers 1 and 2 are set; a plain number converts without a cast.
    LayerMask implicitFromBits = 6u;
    EXPECT_TRUE(implicitFromBits.Contains(1));
}
