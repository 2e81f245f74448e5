/*
 * Splits addresses into views of their parts and derives the spellings the URL filter compares,
 * without copying in splitAddress. splitAddress removes the scheme, the fragment and the query in
 * that order, then the authority with its user, host and port, and the rest is the path. asciiHost
 * and unicodeHost convert host names with Qt's international-name functions, and upperAsciiHost
 * skips that conversion for plain ASCII. plainForms builds an address's other spellings from these
 * pieces. percentDecoded undoes nested %XX escapes in one pass.
 */
#include "policy/address_parts.h"

#include <algorithm>

#include <QString>
#include <QUrl>

#include "platform/ascii_case.h"

namespace tarn {
namespace {

bool isSchemeChar(char c, bool first) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // A scheme starts with a letter; after it come letters, digits, '+', '-' and '.'.
    return letter || (!first && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

std::string_view withoutTrailingDots(std::string_view host) {
    while (host.ends_with('.'))
        host.remove_suffix(1);
    return host;
}

QString lowerHost(std::string_view host) {
    const std::string_view bare = withoutTrailingDots(host);
    return QString::fromUtf8(bare.data(), static_cast<qsizetype>(bare.size())).toLower();
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

}  // namespace

AddressParts splitAddress(std::string_view address) {
    AddressParts parts;
    std::string_view rest = address;
    size_t colon = 0;
    while (colon < rest.size() && isSchemeChar(rest[colon], colon == 0))
        ++colon;
    // "//host/x" has no scheme, since '/' ends the scan at 0; a colon counts only after at least
    // one scheme character.
    if (colon > 0 && colon < rest.size() && rest[colon] == ':') {
        parts.scheme = rest.substr(0, colon);
        rest.remove_prefix(colon + 1);
    }
    // The fragment is cut off first, so a '?' after the '#' stays in the fragment.
    if (const size_t hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (const size_t question = rest.find('?'); question != std::string_view::npos) {
        parts.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        parts.hasAuthority = true;
        rest.remove_prefix(2);
        // Browsers end the authority at a backslash as at a slash.
        const size_t end = rest.find_first_of("/\\");
        std::string_view authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
        // Everything before the last '@' is the user part, including any earlier '@'.
        if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
            parts.user = authority.substr(0, at);
            authority.remove_prefix(at + 1);
        }
        // A bracketed IPv6 address holds colons of its own.
        const size_t bracket = authority.rfind(']');
        const size_t portColon = authority.rfind(':');
        // "[::1]:8080" gives port "8080"; in "[::1]" the last colon is inside the brackets, so
        // there is no port.
        if (portColon != std::string_view::npos &&
            (bracket == std::string_view::npos || portColon > bracket)) {
            parts.port = authority.substr(portColon + 1);
            authority = authority.substr(0, portColon);
        }
        parts.host = authority;
    }
    parts.path = rest;
    return parts;
}

std::string schemeOf(std::string_view address) {
    std::string scheme(splitAddress(address).scheme);
    for (char& c : scheme) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return scheme;
}

std::string asciiHost(std::string_view host) {
    const QString lower = lowerHost(host);
    // QUrl::toAce gives an empty array for a name it can not convert, and the lower-cased name is
    // used instead. IgnoreIDNWhitelist converts names under every top-level domain.
    const QByteArray ace = QUrl::toAce(lower, QUrl::IgnoreIDNWhitelist);
    return ace.isEmpty() ? lower.toStdString() : ace.toStdString();
}

std::string unicodeHost(std::string_view host) {
    const QString lower = lowerHost(host);
    const QString unicode = QUrl::fromAce(lower.toUtf8(), QUrl::IgnoreIDNWhitelist);
    return unicode.isEmpty() ? lower.toStdString() : unicode.toStdString();
}

std::string upperAsciiHost(std::string_view host) {
    const std::string upper = upperAscii(withoutTrailingDots(host));
    const bool plain = std::ranges::none_of(upper, [](char c) { return c & 0x80; });
    // Anything with a byte above 0x7F or an "XN--" label is converted. For example,
    // "BÜCHER.EXAMPLE" becomes "XN--BCHER-KVA.EXAMPLE".
    return plain && !upper.starts_with("XN--") && upper.find(".XN--") == std::string::npos
               ? upper
               : upperAscii(asciiHost(host));
}

std::string collapsedSlashes(std::string_view text) {
    if (text.find('\\') == std::string_view::npos && text.find("//") == std::string_view::npos)
        return std::string(text);
    std::string collapsed;
    collapsed.reserve(text.size());
    for (char c : text) {
        if (c == '\\')
            c = '/';
        // A slash is kept only when the last kept byte is not one, so "A//B\\\\C" gives "A/B/C".
        if (c != '/' || !collapsed.ends_with('/'))
            collapsed.push_back(c);
    }
    return collapsed;
}

std::vector<std::string> plainForms(std::string_view upper, bool webSchemesAlike) {
    const AddressParts parts = splitAddress(upper);
    if (!parts.hasAuthority)
        return {};
    std::string prefix(webSchemesAlike && parts.scheme == "HTTPS" ? std::string_view("HTTP")
                                                                  : parts.scheme);
    // A scheme-relative address such as "//HOST/X" gets no colon.
    if (!parts.scheme.empty())
        prefix += ':';
    prefix += "//";
    // Everything after the host and its port: the path with its query and fragment. A site
    // served on another port is still the site its entries name.
    size_t tailStart = static_cast<size_t>(parts.host.data() - upper.data()) + parts.host.size();
    if (upper.substr(tailStart).starts_with(':'))
        tailStart += 1 + parts.port.size();
    const std::string tail = collapsedSlashes(upper.substr(tailStart));
    std::vector<std::string> forms;
    const auto add = [&](const std::string& host) {
        std::string form = prefix + host + tail;
        if (form != upper && std::ranges::find(forms, form) == forms.end())
            forms.push_back(std::move(form));
    };
    const std::string ascii = upperAsciiHost(parts.host);
    add(ascii);
    if (ascii.find("XN--") != std::string::npos)
        add(upperAscii(unicodeHost(ascii)));
    return forms;
}

std::string percentDecoded(std::string_view text) {
    // Passes no set, and `at` takes its default of none, so only the text is decoded.
    return percentDecoded(text, nullptr);
}

std::string percentDecoded(std::string_view text, std::bitset<256>* produced,
                           std::vector<char>* at) {
    // Each escape is decoded as soon as its last digit arrives, and the byte it gives may close
    // an escape begun before it: one pass reaches what decoding again and again would.
    std::string decoded;
    decoded.reserve(text.size());
    if (at) {
        at->clear();
        at->reserve(text.size());
    }
    for (const char c : text) {
        decoded.push_back(c);
        if (at)
            at->push_back(0);
        size_t size = decoded.size();
        // A decoded byte may complete an earlier escape. "%6%32" decodes "%32" to "2", leaving
        // "%62", and the loop decodes that to "b". "%2562" gives "%" first, and "%62" when the
        // last digit arrives.
        while (size >= 3 && decoded[size - 3] == '%' && hexValue(decoded[size - 2]) >= 0 &&
               hexValue(decoded[size - 1]) >= 0) {
            const int value = hexValue(decoded[size - 2]) * 16 + hexValue(decoded[size - 1]);
            decoded.resize(size - 3);
            decoded.push_back(static_cast<char>(static_cast<unsigned char>(value)));
            // Intermediate bytes are marked too: "%2562" marks both '%' and 'b'.
            if (produced)
                produced->set(static_cast<size_t>(value));
            if (at) {
                // `at` stays the same length as `decoded`, so the three flags of the escape are
                // replaced by one flag set to 1 for the byte it gave.
                at->resize(size - 3);
                at->push_back(1);
            }
            size = decoded.size();
        }
    }
    return decoded;
}

}  // namespace tarn
