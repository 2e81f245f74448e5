#include "service/usage_counter.h"

#include <algorithm>
#include <set>

#include "platform/ascii_case.h"
#include "settings/settings_error.h"

namespace tarn {

void UsageCounter::followDay(Person& person, const std::string& today) const {
    // Seconds of an earlier day are that day's; they never make a minute of today.
    if (person.day != today) {
        person.day = today;
        person.seconds = 0;
    }
}

void UsageCounter::start(const std::string& session, const std::string& group,
                         const std::string& user) {
    const Clock::TimePoint now = clock_.now();
    const std::string key = upperAscii(group) + '\n' + upperAscii(user);
    Person& person = people_[key];
    person.group = group;
    person.user = user;
    followDay(person, clock_.today());
    if (!person.countedUntil) {
        person.countedUntil = now;
    }
    try {
        person.recorded = readUserDayCount(group, user, DayRecord::Usage, person.day);
    } catch (const SettingsError&) {
        // The sign-on read the record a moment ago; the next addition reads it again.
    }
    sessions_[session] = {key, now};
}

bool UsageCounter::alive(const std::string& session) {
    const auto found = sessions_.find(session);
    if (found == sessions_.end()) {
        return false;
    }
    found->second.lastAlive = clock_.now();
    return true;
}

void UsageCounter::end(const std::string& session) {
    sessions_.erase(session);
}

std::optional<std::string> UsageCounter::step(bool add) {
    const Clock::TimePoint now = clock_.now();
    const std::string today = clock_.today();
    std::set<std::string> speaking, signedOn;
    for (const auto& [token, session] : sessions_) {
        signedOn.insert(session.person);
        if (!silent(session, now)) {
            speaking.insert(session.person);
        }
    }
    std::optional<std::string> failure;
    for (auto& [key, person] : people_) {
        if (!speaking.count(key)) {
            // Counting starts again from the moment one of their sessions speaks.
            person.countedUntil.reset();
            continue;
        }
        if (!person.countedUntil) {
            person.countedUntil = now;
            continue;
        }
        // A clock set back counts nothing; one that jumped ahead (a suspend, a stalled
        // service) counts no more than a silence would have.
        const auto elapsed =
            std::clamp(now - *person.countedUntil, Clock::TimePoint::duration::zero(),
                       std::chrono::duration_cast<Clock::TimePoint::duration>(kSilence));
        person.countedUntil = now;
        followDay(person, today);
        person.seconds += std::chrono::duration_cast<std::chrono::seconds>(elapsed).count();
        if (!add || person.seconds < 60) {
            continue;
        }
        const int minutes = static_cast<int>(person.seconds / 60);
        try {
            person.recorded =
                addUserDayMinutes(person.group, person.user, DayRecord::Usage, person.day, minutes);
            person.seconds -= minutes * 60LL;
        } catch (const SettingsError& error) {
            failure = error.what();
        }
    }
    // People signed off keep their seconds for the rest of the day only.
    std::erase_if(people_, [&](const auto& entry) {
        return entry.second.day != today && !signedOn.count(entry.first);
    });
    return failure;
}

int UsageCounter::minutesToday(const std::string& session) const {
    const auto found = sessions_.find(session);
    if (found == sessions_.end()) {
        return 0;
    }
    const Person& person = people_.at(found->second.person);
    const int recorded = person.recorded.day == person.day ? person.recorded.minutes : 0;
    return recorded + static_cast<int>(person.seconds / 60);
}

}  // namespace tarn
