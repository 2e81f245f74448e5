/*
 * Turns a password into its stored form in three passes over one buffer: letters a to z are
 * upper-cased, then a forward pass mixes each byte with the length, its position and the byte
 * before it, and, when there are two or more bytes, a backward pass mixes each byte with the
 * length and either its position and the byte after it or, for the last byte, a fixed key.
 */
#include "service/admin_password.h"

namespace tarn {
namespace {

// Bytes a mixing step never produces, so that the hash of a printable password stays printable.
bool isExcluded(unsigned char c) {
    return c <= 32 || c == '=' || c == '[' || c == ']' || (c >= 127 && c <= 144) ||
           (c >= 147 && c <= 159);
}

unsigned char mix(unsigned char c, size_t key) {
    // Only the low eight bits of the key count; when the result would be an excluded byte, the
    // byte is left as it was.
    const auto mixed = static_cast<unsigned char>(c ^ (key & 0xFF));
    return isExcluded(mixed) ? c : mixed;
}

unsigned char upperAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

}  // namespace

std::string HashAdminPassword(std::string_view password) {
    const size_t n = password.size();
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>(upperAscii(password[i]));
    }
    // Positions are counted from 1, so at(1) is the first byte.
    auto at = [&](size_t position) { return static_cast<unsigned char>(s[position - 1]); };

    for (size_t i = 1; i <= n; ++i) {
        unsigned char c = mix(mix(at(i), n), i);
        if (i > 1) {
            // The byte before has already been mixed in this pass, so each byte depends on all the
            // bytes ahead of it.
            c = mix(c, at(i - 1));
        }
        s[i - 1] = static_cast<char>(c);
    }
    if (n > 1) {
        for (size_t j = n; j >= 1; --j) {
            unsigned char c = mix(at(j), n);
            // The last byte has no byte after it, so it takes the fixed key 42; every other byte
            // takes the byte after it, already mixed in this backward pass.
            c = j == n ? mix(c, 42) : mix(mix(c, j), at(j + 1));
            s[j - 1] = static_cast<char>(c);
        }
    }
    return s;
}

}  // namespace tarn
