/*
 * Matches a value name against the stored-password names regardless of letter case, so any
 * capitalisation of one counts.
 */
#include "service/stored_passwords.h"

#include "platform/ascii_case.h"

namespace tarn {

bool isStoredPassword(std::string_view valueName) {
    for (const std::string_view password : kStoredPasswords) {
        if (equalsIgnoringCase(valueName, password)) {
            return true;
        }
    }
    return false;
}

}  // namespace tarn
