#pragma once

#include <array>
#include <string_view>

namespace tarn {

// The values that hold a stored password: a user's, the dial-up and online-service ones, and
// the administrator's.
inline constexpr std::array<std::string_view, 4> kStoredPasswords = {
    "sUserPassword", "sAOLPassword", "sRASPassword", "sSecPass"};

// Whether `valueName` is one of them: the service never hands these to an account that merely
// reads the policy.
bool isStoredPassword(std::string_view valueName);

}  // namespace tarn
