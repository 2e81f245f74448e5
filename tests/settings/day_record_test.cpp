/*
 * Checks how a day's minutes are kept as a "date,minutes" text record for each user. A count is
 * read only when the record's date is today's, and a malformed count for today raises a
 * SettingsError. A count never moves to an earlier day. Records are stored below the groups key,
 * with one value per record kind. Additions build on the stored record, never go below zero, and
 * leave a record of the wrong type or text untouched.
 */
#include "settings/day_record.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "settings/admin_area.h"
#include "settings/hive_file.h"
#include "settings/registry_layout.h"
#include "settings/settings_error.h"
#include "temp_env.h"

namespace tarn {
namespace {

// A record counts only when its date text equals today's exactly: "2001-03-16,abc" gives 0 without
// parsing the bad count, and "2001-03-1" is not taken for the 17th.
TEST(DayRecord, CountsOnlyTodaysMinutes) {
    struct Case {
        const char* record;
        const char* today;
        int minutes;
    };
    const Case cases[] = {
        {"2001-03-17,45", "2001-03-17", 45},
        {"2001-03-17,45", "2001-03-18", 0},
        {"", "2001-03-17", 0},
        {"2001-03-16,abc", "2001-03-17", 0},
        {"2001-03-17,0", "2001-03-17", 0},
        {"2001-03-17,1440", "2001-03-17", 1440},
        {"garbage", "2001-03-17", 0},
        {"2001-03-1,45", "2001-03-17", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dayRecordMinutes(c.record, c.today), c.minutes) << c.record << " on " << c.today;
    }
}

// Once the date matches, everything after the first comma must be a plain non-negative int, and
// the message quotes that text: "2001-03-17,5,6" names '5,6', and a record with no comma names ''.
TEST(DayRecord, TodaysCountThatIsNoNumberIsAnError) {
    struct Case {
        const char* record;
        const char* message;
    };
    const Case cases[] = {
        {"2001-03-17,abc", "'abc' is not a valid integer value"},
        {"2001-03-17,", "'' is not a valid integer value"},
        {"2001-03-17", "'' is not a valid integer value"},
        {"2001-03-17,-5", "'-5' is not a valid integer value"},
        {"2001-03-17, 5", "' 5' is not a valid integer value"},
        {"2001-03-17,5,6", "'5,6' is not a valid integer value"},
        {"2001-03-17,99999999999", "'99999999999' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        try {
            dayRecordMinutes(c.record, "2001-03-17");
            ADD_FAILURE() << "no error for " << c.record;
        } catch (const SettingsError& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

class UserDayRecordTest : public test::TempEnv {};

TEST_F(UserDayRecordTest, WritesAndReadsTheUsersRecords) {
    ManualClock clock;
    clock.setLocal(2001, 3, 17);
    writeUserDayMinutes("Staff", "ann", DayRecord::Usage, clock.today(), 45);
    writeUserDayMinutes("Staff", "ann", DayRecord::Connect, clock.today(), 12);

    // The raw store shows the stored format and that each kind has its own value name, so usage
    // and connect minutes never overwrite each other.
    SettingsStore raw(kGroupsKey);
    EXPECT_EQ(raw.read_string("Staff\\Users\\ann", "sUsageTime", "-"), "2001-03-17,45");
    EXPECT_EQ(raw.read_string("Staff\\Users\\ann", "sConnectTime", "-"), "2001-03-17,12");
    EXPECT_EQ(readUserDayCount("Staff", "ann", DayRecord::Usage, clock.today()),
              (DayCount{"2001-03-17", 45}));
    EXPECT_EQ(readUserDayCount("Staff", "ann", DayRecord::Connect, clock.today()),
              (DayCount{"2001-03-17", 12}));

    // Only the clock moves and the stored record still says the 17th, so the read reports the new
    // day with 0 minutes.
    clock.setLocal(2001, 3, 18);
    EXPECT_EQ(readUserDayCount("Staff", "ann", DayRecord::Usage, clock.today()),
              (DayCount{"2001-03-18", 0}));
}

// The count stays on the later of the record's day and today: a record dated the 18th read on the
// 17th keeps its 45, and 2002-01-01 outlasts 2001-12-31 across the year.
TEST(DayCountTest, ACountGoesOnOnItsOwnDayOrALaterOneNeverAnEarlier) {
    const struct {
        const char* record;
        const char* today;
        DayCount count;
    } cases[] = {
        {"", "2001-03-17", {"2001-03-17", 0}},
        {"2001-03-17,45", "2001-03-17", {"2001-03-17", 45}},
        {"2001-03-16,45", "2001-03-17", {"2001-03-17", 0}},
        // The clock was set back a day: the minutes stay where they were counted.
        {"2001-03-18,45", "2001-03-17", {"2001-03-18", 45}},
        {"2002-01-01,5", "2001-12-31", {"2002-01-01", 5}},
        // Something that is no date never becomes the day.
        {"zzzz,45", "2001-03-17", {"2001-03-17", 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(continuedDayCount(c.record, c.today), c.count) << c.record << " on " << c.today;
    }
    // A record for a later day is still parsed, so its bad count throws rather than being dropped.
    EXPECT_THROW(continuedDayCount("2001-03-18,x", "2001-03-17"), SettingsError);
}

// Trace: 2 then 3 make 5; adding -9 to 5 stops at 0 rather than -4; on the 18th the old day's
// count is dropped before adding 1.
TEST_F(UserDayRecordTest, AddingGoesOnFromTheRecordAndLeavesOneOfTheWrongKindAsItIs) {
    EXPECT_EQ(addUserDayMinutes("Staff", "ann", DayRecord::Usage, "2001-03-17", 2),
              (DayCount{"2001-03-17", 2}));
    EXPECT_EQ(addUserDayMinutes("Staff", "ann", DayRecord::Usage, "2001-03-17", 3),
              (DayCount{"2001-03-17", 5}));
    // An extension takes minutes back, never below none; a new day starts at nothing.
    EXPECT_EQ(addUserDayMinutes("Staff", "ann", DayRecord::Usage, "2001-03-17", -9),
              (DayCount{"2001-03-17", 0}));
    EXPECT_EQ(addUserDayMinutes("Staff", "ann", DayRecord::Usage, "2001-03-18", 1),
              (DayCount{"2001-03-18", 1}));

    SettingsStore raw(kGroupsKey);
    // bob's value is then rewritten in the hive file as a four-byte little-endian 7 of the dword
    // type, and cy's value holds today's date with a count that is no number.
    raw.write_int("Staff\\Users\\bob", "sUsageTime", 7);
    raw.write_string("Staff\\Users\\cy", "sUsageTime", "2001-03-17,ten");
    const auto file = HiveFile::open(Hive::CurrentUser);
    file->writeValue(*file->findKey(kRootKey, std::string(kGroupsKey) + "\\Staff\\Users\\bob"),
                     "sUsageTime", kRegDword, std::string("\x07\0\0\0", 4));
    try {
        addUserDayMinutes("Staff", "bob", DayRecord::Usage, "2001-03-17", 1);
        FAIL() << "a record of the wrong kind was counted on";
    } catch (const SettingsError& error) {
        EXPECT_STREQ(error.what(), "Invalid data type for 'sUsageTime'");
    }
    EXPECT_THROW(addUserDayMinutes("Staff", "cy", DayRecord::Usage, "2001-03-17", 1),
                 SettingsError);
    // Both refused additions leave the stored data as it was: cy's text and bob's dword type.
    EXPECT_EQ(raw.read_string("Staff\\Users\\cy", "sUsageTime", "-"), "2001-03-17,ten");
    EXPECT_EQ(
        file->readValue(*file->findKey(kRootKey, std::string(kGroupsKey) + "\\Staff\\Users\\bob"),
                        "sUsageTime")
            ->type,
        kRegDword);
}

// open_key with false only looks, so a false result shows the read created no key for the group.
TEST_F(UserDayRecordTest, ReadingAnAbsentUserCreatesNoKey) {
    EXPECT_EQ(readUserDayCount("Staff", "bob", DayRecord::Usage, "2001-03-17").minutes, 0);
    SettingsStore probe(kTarnviewRoot);
    EXPECT_FALSE(probe.open_key(std::string(kGroupsKey) + "\\Staff", false));
}

}  // namespace
}  // namespace tarn
