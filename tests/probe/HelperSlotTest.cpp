// The helper slots on names of this test's own (no helper's name is ever
// taken here): a user gets its slots in order up to the limit, a slot comes
// free when its holder goes, and each user counts alone.
#include "probe/HelperSlot.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace qamo::probe {
namespace {

std::string OwnPrefix() { return "qamo-ip-probe-test/" + std::to_string(::getpid()); }

TEST(HelperSlot, AUserGetsItsSlotsInOrderUntilNoneIsLeftAndAFreedOneAgain) {
    const std::string prefix = OwnPrefix();
    std::string error;
    std::vector<std::optional<HelperSlot>> held;
    for (unsigned i = 0; i < 3; ++i) {
        held.push_back(HelperSlot::Claim(prefix, 1000, 3, error));
        ASSERT_TRUE(held.back()) << error;
        EXPECT_EQ(held.back()->Index(), i);
    }
    // All taken: nothing, and no error (the caller says why).
    EXPECT_FALSE(HelperSlot::Claim(prefix, 1000, 3, error));
    EXPECT_EQ(error, "");
    // Another user's slots are its own; a wider limit counts the taken ones.
    const std::optional<HelperSlot> other = HelperSlot::Claim(prefix, 1001, 3, error);
    ASSERT_TRUE(other) << error;
    EXPECT_EQ(other->Index(), 0U);
    const std::optional<HelperSlot> wider = HelperSlot::Claim(prefix, 1000, 4, error);
    ASSERT_TRUE(wider);
    EXPECT_EQ(wider->Index(), 3U);

    // The holder of the middle slot goes: the kernel frees its name at once.
    held[1].reset();
    const std::optional<HelperSlot> again = HelperSlot::Claim(prefix, 1000, 3, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->Index(), 1U);
    EXPECT_FALSE(HelperSlot::Claim(prefix, 1000, 3, error));
}

TEST(HelperSlot, NamesKeepUserAndSlotApart) {
    EXPECT_EQ(HelperSlotName("qamo-ip-probe", 1000, 2), "qamo-ip-probe/1000/2");
    EXPECT_NE(HelperSlotName("p", 1, 12), HelperSlotName("p", 11, 2));
}

}  // namespace
}  // namespace qamo::probe
