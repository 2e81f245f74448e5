#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "settings/day_record.h"

namespace tarn {

// The minutes of use that the machine's policy service counts, by its own clock, for the
// sessions signed on through it. A session counts while it says it is alive: one silent for
// longer than kSilence is not counted until it speaks again, and the silence is not counted
// either. Time is kept per person and day, not per session: a person signed on twice counts
// once, and one who signs off before a minute turns and on again goes on from the seconds
// already used. Whole minutes go to the person's day record at once; a minute that can not be
// added (a server gone, a full disk) stays counted here and goes with the next addition.
class UsageCounter {
  public:
    static constexpr std::chrono::seconds kSilence{15};

    explicit UsageCounter(const Clock& clock) : clock_(clock) {}

    // Counts `session` of `user` in `group` from now on.
    void start(const std::string& session, const std::string& group, const std::string& user);
    // The session speaks; false when it is not counted here.
    bool alive(const std::string& session);
    void end(const std::string& session);
    bool counts(const std::string& session) const { return sessions_.count(session) != 0; }

    // Counts the time since the last step for each person with a session alive and, with
    // `add`, adds their whole minutes to their records. Gives the message of an addition that
    // failed.
    std::optional<std::string> step(bool add = true);

    // The minutes the person's record holds today, as the last addition or reading found it,
    // with those counted here and not yet added.
    int minutesToday(const std::string& session) const;

  private:
    struct Session {
        std::string person;
        Clock::TimePoint lastAlive;
    };
    struct Person {
        std::string group, user;
        std::string day;
        long long seconds = 0;                         // counted on `day`, not yet in the record
        DayCount recorded;                             // the record as last read or written
        std::optional<Clock::TimePoint> countedUntil;  // none: no session of theirs alive
    };

    bool silent(const Session& session, Clock::TimePoint now) const {
        return now - session.lastAlive > kSilence;
    }
    void followDay(Person& person, const std::string& today) const;

    const Clock& clock_;
    std::map<std::string, Session> sessions_;
    std::map<std::string, Person> people_;  // by group and user, upper case
};

}  // namespace tarn
