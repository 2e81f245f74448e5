/*
 * Steps a setup wizard through its pages and then writes its answers to the settings. The page
 * number `page_` drives the `next_`, `prev_`, `ok_` and `finish_` flags through `showPage`, which
 * each of `ok`, `next` and `prev` calls after moving the page. `next` and `prev` check the user
 * page before leaving it, and skip that page when sign-on is off. `commitWizard` writes the
 * administrative area first, then the installed version and the hive choice in the user's own
 * store. `commitWizardCancel` writes only the version.
 */
#include "config/setup_wizard.h"

#include "settings/admin_values.h"
#include "settings/hive_file.h"
#include "settings/password_scramble.h"
#include "settings/registry_layout.h"
#include "settings/setting.h"
#include "settings/settings_error.h"
#include "settings/settings_store.h"
#include "settings/user_record.h"

namespace tarn {
namespace {

constexpr int kUserPage = 5;

void writeVersion(SettingsStore& store, std::string_view version) {
    writeSetting(store, "Config", admin::sInstalledVersion, version);
}

}  // namespace

// Checks run in a fixed order, so only the first problem is reported: an empty id comes before an
// empty password, and that comes before a confirmation mismatch.
std::optional<WizardRefusal> validateUserPage(const WizardAnswers& a) {
    if (a.userId.empty())
        return WizardRefusal{"There was no User Id entered..", WizardField::UserId};
    if (a.password.empty()) {
        return WizardRefusal{"There was no password entered..", WizardField::Password, true, true};
    }
    // Letter case counts.
    if (a.confirmation != a.password) {
        return WizardRefusal{"Password confirmation failed, try again..", WizardField::Confirmation,
                             false, true};
    }
    return std::nullopt;
}

// Pages other than 1, 2 and the last change only `next_`, so they keep `prev_` and `ok_` from the
// page before. For example, going from page 2 to 3 leaves `prev_` true and `ok_` false.
void SetupWizard::showPage() {
    if (page_ > 1)
        next_ = true;
    switch (page_) {
        case 1:
            next_ = false;
            prev_ = false;
            ok_ = true;
            break;
        case 2:
            prev_ = true;
            ok_ = false;
            break;
        case kLastPage:
            next_ = false;
            prev_ = true;
            ok_ = true;
            finish_ = true;
            break;
        default:
            break;
    }
}

// Moves on one page with no check of the user page and no skip over it. On the last page it does
// nothing and returns false.
bool SetupWizard::ok() {
    if (page_ == kLastPage)
        return false;
    ++page_;
    showPage();
    return true;
}

std::optional<WizardRefusal> SetupWizard::next(const WizardAnswers& answers) {
    if (page_ == kUserPage) {
        if (auto refusal = validateUserPage(answers))
            return refusal;
    }
    if (page_ == kLastPage)
        return std::nullopt;
    ++page_;
    // With sign-on off, the user page is stepped over. From page 4 this lands on page 6.
    if (page_ == kUserPage && !answers.signOn)
        ++page_;
    showPage();
    return std::nullopt;
}

std::optional<WizardRefusal> SetupWizard::prev(const WizardAnswers& answers) {
    if (page_ == kUserPage) {
        if (auto refusal = validateUserPage(answers))
            return refusal;
    }
    // Leaving the last page clears `ok_` here, because `showPage` sets it again only on pages 1
    // and the last.
    if (page_ == kLastPage)
        ok_ = false;
    if (page_ == 1)
        return std::nullopt;
    --page_;
    if (page_ == kUserPage && !answers.signOn)
        --page_;
    showPage();
    return std::nullopt;
}

void commitWizard(const WizardAnswers& a, std::string_view version) {
    SettingsStore admin(kTarnviewRoot);
    // The writability check comes before anything is written, so a refusal leaves both stores
    // unchanged.
    if (a.machineHive) {
        // Where the area is kept: the machine's file, or the database of the site it names.
        if (!hiveFor(Hive::LocalMachine, kAdminKey)->writable()) {
            throw SettingsError(
                "The administrative settings can not be kept in the settings file " +
                HiveFile::open(Hive::LocalMachine)->file().string() +
                ": this account may not write it. Choose \"No\" on the page before, or ask "
                "the administrator to let this account write the file.");
        }
        admin.set_root(Hive::LocalMachine);
    }
    // The key is closed and opened again so that it lands under the root chosen just above.
    admin.close_key();
    admin.open_key(kAdminKey, true);
    admin.in_transaction([&] {
        writeSetting(admin, "", admin::bUseLogon, a.signOn);
        writeSetting(admin, "", admin::bUseGroups, a.groups);
        const std::string group = std::string("Groups\\") + kDefaultGroup;
        admin.write_string(group, "sGroupFavDir", a.favoritesFolder);
        // A user record is written only when an id was given, and its password is stored only in
        // scrambled form.
        if (!a.userId.empty()) {
            const std::string user = group + "\\Users\\" + a.userId;
            admin.write_string(user, kUserGroupValue, kDefaultGroup);
            admin.write_bool(user, kUserPasswordFlagValue, true);
            admin.write_string(user, kUserPasswordValue, scramblePassword(a.password));
        }
    });
    // This is a second transaction in the user's store. If it fails, the administrative area
    // written above stays.
    SettingsStore user(kTarnviewRoot);
    user.in_transaction([&] {
        writeVersion(user, version);
        writeSetting(user, "Config", admin::iUserSet, a.machineHive ? 1 : 0);
    });
}

void commitWizardCancel(std::string_view version) {
    SettingsStore user(kTarnviewRoot);
    writeVersion(user, version);
}

}  // namespace tarn
