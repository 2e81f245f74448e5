/*
 * Counts a person's minutes of use and of connection for the current day, and checks them against
 * their group's limits. Minutes go to `pendingUsage_` and `pendingConnect_` before being added to
 * the stored day records. Once an add succeeds, the in-memory count becomes the stored total.
 * `followDay` runs first in `countMinute` and `mayConnect`, so counters reset when the date moves
 * forward. The `check*` methods only read the counters and return a verdict, and `grantExtension`
 * lowers the connect count once per day.
 */
#include "connect/accounting.h"

#include <algorithm>

#include "settings/settings_error.h"

namespace tarn {

TimeRules TimeRules::of(const GroupRecord& group) {
    // Fields are copied in order, so they must match the order in which `TimeRules` declares them.
    return {group.iGroupMaxUsage, group.iGroupMaxTime,   group.bGroupExtFlag,
            group.iGroupExtMins,  group.bGroupInactFlag, group.iGroupInactMins};
}

void Accounting::startUser(const std::string& group, const std::string& user,
                           const TimeRules& rules, DayCount usage) {
    // When the same person signs on again, their pending minutes and extension state carry over.
    // `connect_` is not set here in either case.
    if (group != group_ || user != user_) {
        extensionUsed_ = false;
        // Minutes still pending are the last person's: a sign-on reached the records, so they
        // go now, or, when even that fails, with the report already given.
        try {
            // `group_` and `user_` still name the previous person at this point, so the flush goes
            // to that person's record.
            add(DayRecord::Usage);
            add(DayRecord::Connect);
        } catch (const SettingsError&) {
        }
        pendingUsage_ = {};
        pendingConnect_ = {};
    }
    group_ = group;
    user_ = user;
    rules_ = rules;
    day_ = std::move(usage.day);
    usage_ = usage.minutes;
}

void Accounting::followDay() {
    const std::string today = clock_.today();
    // Dates of the form yyyy-mm-dd sort as text; an earlier date is a clock set back.
    if (day_.empty() || today > day_) {
        // On the first call `day_` is empty, so only the date is taken and the counters stay as
        // they are.
        if (!day_.empty()) {
            usage_ = 0;
            connect_ = 0;
            extensionUsed_ = false;
            // What an earlier day could not store no longer limits anyone.
            pendingUsage_ = {};
            pendingConnect_ = {};
        }
        day_ = today;
    }
}

std::optional<std::string> Accounting::countMinute(bool userActive, bool connected) {
    followDay();
    std::optional<std::string> problem;
    if (connected) {
        ++connect_;
        ++idle_;
        // `idle_` rises with each connected minute, whether or not the user is active.
        pend(pendingConnect_, 1);
        problem = store(DayRecord::Connect);
    }
    if (userActive) {
        ++usage_;
        pend(pendingUsage_, 1);
        // When both stores fail, the usage message replaces the connect one.
        if (auto usageProblem = store(DayRecord::Usage))
            problem = std::move(usageProblem);
    }
    return problem;
}

void Accounting::pend(Pending& pending, int minutes) {
    // Minutes can be negative: `grantExtension` passes a drop in the count.
    pending.minutes += minutes;
    pending.day = day_;
}

void Accounting::add(DayRecord which) {
    Pending& pending = which == DayRecord::Usage ? pendingUsage_ : pendingConnect_;
    // A zero balance is skipped, but a negative one is stored.
    if (!storing_ || user_.empty() || pending.minutes == 0)
        return;
    const DayCount total = addUserDayMinutes(group_, user_, which, pending.day, pending.minutes);
    // If `addUserDayMinutes` throws, this line is not reached. The balance then stays and is
    // retried, with later minutes added, on the next store.
    pending.minutes = 0;
    if (total.day == day_)
        (which == DayRecord::Usage ? usage_ : connect_) = total.minutes;
}

std::optional<std::string> Accounting::store(DayRecord which) {
    try {
        add(which);
        return std::nullopt;
    } catch (const SettingsError& error) {
        // Only the first failure yields a message. Nothing in this file clears `storeFailed_`, so
        // later failures are silent.
        if (storeFailed_)
            return std::nullopt;
        storeFailed_ = true;
        return std::string("The minutes of use could not be saved (") + error.what() +
               "); they are still counted.";
    }
}

Verdict Accounting::checkUsage(bool userActive) const {
    if (!userActive || rules_.maxUsage <= 0)
        return {};
    // With `maxUsage` 60, minute 59 warns and minute 60 signs off. A limit of 0 or below means no
    // limit.
    if (usage_ >= rules_.maxUsage)
        return {Verdict::Act::SignOff, ""};
    if (usage_ == rules_.maxUsage - 1)
        return {Verdict::Act::Warn, "Warning: Daily Usage reached, please logoff now!"};
    return {};
}

Verdict Accounting::checkConnectTime(bool connected) const {
    if (!connected || rules_.maxConnect <= 0)
        return {};
    // With `maxConnect` 30, minute 30 warns and minute 31 asks once. After that it disconnects, or
    // disconnects at once when the group has no extension.
    if (connect_ == rules_.maxConnect)
        return {Verdict::Act::Warn, "Warning: Max time online, dial disconnect in 1 minute"};
    if (connect_ < rules_.maxConnect)
        return {};
    if (!rules_.extension)
        return {Verdict::Act::Disconnect, ""};
    if (extensionUsed_)
        return {Verdict::Act::Disconnect, "Connect Time Expired, disconnecting.."};
    return {Verdict::Act::AskToStayOnline, "Connected time expired, do you want to stay online?"};
}

Verdict Accounting::checkIdle(bool connected) const {
    if (!connected || !rules_.idleLimit)
        return {};
    if (idle_ == rules_.idleMinutes)
        return {Verdict::Act::Warn, "Warning: Dial logout in 1 minute without activity.."};
    if (idle_ > rules_.idleMinutes)
        return {Verdict::Act::Disconnect, ""};
    return {};
}

void Accounting::grantExtension() {
    const int before = connect_;
    // For example, with 31 minutes and an extension of 15 the count becomes 16, and the pending
    // balance gets −15 so the stored total drops too. The count never goes below 1.
    connect_ = std::max(connect_ - rules_.extensionMinutes, 1);
    pend(pendingConnect_, connect_ - before);
    extensionUsed_ = true;
}

bool Accounting::mayConnect() {
    followDay();
    if (rules_.maxConnect > 0 && !user_.empty()) {
        // Reads the stored count again so that minutes added elsewhere count. Pending minutes of
        // the same day are added on top.
        const DayCount stored = readUserDayCount(group_, user_, DayRecord::Connect, day_);
        day_ = stored.day;
        connect_ = stored.minutes + (pendingConnect_.day == day_ ? pendingConnect_.minutes : 0);
        if (connect_ > rules_.maxConnect)
            extensionUsed_ = true;
    }
    return !extensionUsed_;
}

void Accounting::storeConnectTime() {
    // Unlike `store`, these flushes let a `SettingsError` reach the caller.
    add(DayRecord::Connect);
}

void Accounting::storeUsage() {
    add(DayRecord::Usage);
}

std::string connectedTimeText(int minutes) {
    // Both 0 and 1 take the singular "min".
    return "Connected for " + std::to_string(minutes) + (minutes < 2 ? " min" : " mins");
}

}  // namespace tarn
