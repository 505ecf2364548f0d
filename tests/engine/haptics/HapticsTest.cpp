/*
 * Plays haptic kinds and checks both what reaches the rumble hook and what the record of plays
 * says afterwards. The first test installs a hook that stores its arguments in a vector, emptied
 * before each call, so one call must give exactly one pulse. Hook and record are static state that
 * outlives a test, so both tests clear the record first and leave the hook null.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/haptics/Haptics.h"

namespace fl::test {
namespace {

struct Pulse {
    float low, high;
    int ms;
};
// At namespace scope because the hook lambda captures nothing and could not reach a local of the
// test.
std::vector<Pulse> g_Pulses;

TEST(Haptics, EveryKindPlaysItsPatternThroughTheHook) {
    Haptics::ClearRecord();
    Haptics::SetRumbleHook([](float low, float high, int ms) {
        g_Pulses.push_back({low, high, ms});
        return true;
    });
    struct Case {
        void (*call)();
        HapticKind kind;
    } cases[] = {
        {Haptics::Selection, HapticKind::Selection}, {Haptics::Success, HapticKind::Success},
        {Haptics::Warning, HapticKind::Warning},     {Haptics::Failure, HapticKind::Failure},
        {Haptics::Light, HapticKind::Light},         {Haptics::Medium, HapticKind::Medium},
        {Haptics::Heavy, HapticKind::Heavy},
    };
    for (const Case& c : cases) {
        g_Pulses.clear();
        c.call();
        const HapticPattern& p = Haptics::PatternOf(c.kind);
        ASSERT_NE(Haptics::LastPattern(), nullptr);
        EXPECT_EQ(Haptics::LastPattern()->kind, c.kind);
        ASSERT_EQ(g_Pulses.size(), 1u);
        EXPECT_EQ(g_Pulses[0].ms, p.durationMs);
        EXPECT_EQ(g_Pulses[0].low, p.low);
        EXPECT_GT(p.durationMs, 0);
        EXPECT_LE(p.low, 1.0f);
        EXPECT_LE(p.high, 1.0f);
    }
    // One play for each row above, since the record is cleared only at the start; another row
    // changes this 7.
    EXPECT_EQ(Haptics::PlayCount(), 7);
    // Impacts grow in strength.
    EXPECT_LT(Haptics::PatternOf(HapticKind::Light).low, Haptics::PatternOf(HapticKind::Medium).low);
    EXPECT_LT(Haptics::PatternOf(HapticKind::Medium).low, Haptics::PatternOf(HapticKind::Heavy).low);
    Haptics::SetRumbleHook(nullptr);
}

TEST(Haptics, WithoutADeviceCallsAreNoOps) {
    Haptics::ClearRecord();
    Haptics::SetRumbleHook(nullptr);
    EXPECT_EQ(Haptics::LastPattern(), nullptr);
    Haptics::Heavy();
    Haptics::Play(static_cast<HapticKind>(42));  // outside the table: nothing
    // Only Heavy counts: the value 42 neither raises the count nor replaces the last pattern.
    EXPECT_EQ(Haptics::PlayCount(), 1);
    EXPECT_EQ(Haptics::LastPattern()->kind, HapticKind::Heavy);
    // The SDL gamepad path without a game-controller subsystem reports that nothing rumbled.
    EXPECT_FALSE(Haptics::GamepadRumble(1, 1, 10));
    Haptics::SetRumbleHook(Haptics::GamepadRumble);
    Haptics::Success();
    Haptics::SetRumbleHook(nullptr);
    // A play is recorded even when the hook returns false, so the count goes from 1 to 2.
    EXPECT_EQ(Haptics::PlayCount(), 2);
    Engine::Get().Reset();
    EXPECT_EQ(Haptics::PlayCount(), 0);
    EXPECT_EQ(Haptics::LastPattern(), nullptr);
}

}  // namespace
}  // namespace fl::test
