#include "service/usage_counter.h"

#include <gtest/gtest.h>

#include <chrono>

#include "settings/admin_area.h"
#include "settings/day_record.h"
#include "settings/registry_layout.h"
#include "temp_env.h"

namespace tarn {
namespace {

using std::chrono::seconds;

class UsageCounterTest : public test::TempEnv {
  protected:
    void SetUp() override {
        TempEnv::SetUp();
        clock.setLocal(2026, 5, 4, 10, 0, 0);
    }

    // `span` of the service's clock, one step a second, the session alive throughout.
    void live(const std::string& session, seconds span) {
        for (seconds s{0}; s < span; ++s) {
            clock.advance(seconds(1));
            counter.alive(session);
            counter.step();
        }
    }
    static std::string record(const std::string& user) {
        return openAdminKey(kGroupsKey)
            ->read_string("Default Group\\Users\\" + user, kUsageTimeValue, "");
    }

    ManualClock clock;
    UsageCounter counter{clock};
};

// Three sessions of 51 seconds each, every one ended before its minute turned: the seconds go
// on from one session to the next, so two minutes are in the record and 33 seconds wait.
TEST_F(UsageCounterTest, SigningOffBeforeTheMinuteTurnsSavesNothing) {
    for (const char* session : {"a", "b", "c"}) {
        counter.start(session, "Default Group", "ann");
        live(session, seconds(51));
        counter.end(session);
        clock.advance(seconds(30));  // signed off: not counted
        counter.step();
    }
    EXPECT_EQ(record("ann"), "2026-05-04,2");
    counter.start("d", "Default Group", "ann");
    live("d", seconds(27));
    EXPECT_EQ(record("ann"), "2026-05-04,3");
    EXPECT_EQ(counter.minutesToday("d"), 3);
}

// A program that stops saying it is alive (killed, hung, or held in a debugger) stops being
// counted, and the silence is not counted when it speaks again.
TEST_F(UsageCounterTest, ASilentSessionIsNotCounted) {
    counter.start("s", "Default Group", "bo");
    live("s", seconds(40));
    for (int i = 0; i < 600; ++i) {
        clock.advance(seconds(1));
        counter.step();
    }
    live("s", seconds(25));
    // 40 s, the first 15 s of the silence, then 24 s: the first step after it starts again.
    EXPECT_EQ(record("bo"), "2026-05-04,1");
    EXPECT_EQ(counter.minutesToday("s"), 1);
}

// A person signed on from two programs at once uses one allowance, counted once.
TEST_F(UsageCounterTest, APersonSignedOnTwiceCountsOnce) {
    counter.start("one", "Default Group", "cy");
    counter.start("two", "default group", "CY");
    for (int i = 0; i < 120; ++i) {
        clock.advance(seconds(1));
        counter.alive("one");
        counter.alive("two");
        counter.step();
    }
    EXPECT_EQ(record("cy"), "2026-05-04,2");
}

// The clock is read by the service: set back it counts nothing, jumped ahead it counts no more
// than a silence, and seconds of yesterday never make a minute of today.
TEST_F(UsageCounterTest, TheServicesClockDecides) {
    counter.start("s", "Default Group", "dee");
    live("s", seconds(50));
    clock.advance(-std::chrono::hours(1));
    counter.alive("s");
    counter.step();
    clock.advance(std::chrono::hours(3));
    counter.alive("s");
    counter.step();
    EXPECT_EQ(record("dee"), "2026-05-04,1");  // 50 s, then 15 s for the jump

    clock.setLocal(2026, 5, 4, 23, 59, 40);
    counter.alive("s");
    counter.step();
    // The jump counts 15 s, and 20 s more of the 4th make 40 s; then 30 s of the 5th.
    live("s", seconds(50));
    EXPECT_EQ(record("dee"), "2026-05-04,1");
    live("s", seconds(30));
    EXPECT_EQ(record("dee"), "2026-05-05,1");
}

// An unknown or ended session is not counted and can not be kept alive.
TEST_F(UsageCounterTest, OnlyStartedSessionsCount) {
    EXPECT_FALSE(counter.alive("never"));
    counter.start("s", "Default Group", "eve");
    counter.end("s");
    EXPECT_FALSE(counter.alive("s"));
    live("s", seconds(120));
    EXPECT_EQ(record("eve"), "");
}

}  // namespace
}  // namespace tarn
