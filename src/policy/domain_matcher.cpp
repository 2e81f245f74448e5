#include "policy/domain_matcher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "platform/ascii_case.h"
#include "policy/address_parts.h"

namespace tarn {
namespace {

using Reading = DomainMatcher::Entries::Reading;

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool hostChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_' || (c & 0x80);
}

// Whether a label after the first is in the ASCII spelling of an international name.
bool holdsAceLabel(std::string_view host) {
    for (size_t dot = host.find('.'); dot != std::string_view::npos;
         dot = host.find('.', dot + 1)) {
        if (startsWithIgnoringCase(host.substr(dot + 1), "xn--"))
            return true;
    }
    return false;
}

// The address a view-source, blob or filesystem address stands for.
std::string_view innermost(std::string_view upper) {
    static constexpr std::array<std::string_view, 3> kWrappers = {
        "VIEW-SOURCE:", "BLOB:", "FILESYSTEM:"};
    for (bool found = true; found;) {
        found = false;
        for (const std::string_view wrapper : kWrappers) {
            if (upper.starts_with(wrapper)) {
                upper.remove_prefix(wrapper.size());
                found = true;
            }
        }
    }
    return upper;
}

bool control(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

// An upper-case address as a browser reads it: blanks and control characters trimmed from both
// ends, and the address inside a wrapper. Tabs and line breaks inside it are dropped into
// `cleaned`, which the view then points into.
std::string_view readable(std::string_view upper, std::string& cleaned) {
    const auto lineBreak = [](char c) { return c == '\t' || c == '\n' || c == '\r'; };
    // Three vector scans cost less than one byte-by-byte.
    const auto holds = [&](char c) { return std::memchr(upper.data(), c, upper.size()); };
    if (holds('\t') || holds('\n') || holds('\r')) {
        cleaned.reserve(upper.size());
        for (const char c : upper) {
            if (!lineBreak(c))
                cleaned.push_back(c);
        }
        upper = cleaned;
    }
    while (!upper.empty() && control(upper.front()))
        upper.remove_prefix(1);
    while (!upper.empty() && control(upper.back()))
        upper.remove_suffix(1);
    return innermost(upper);
}

// Where an address's host is, and what follows the host and its port. After the scheme of a web
// address any run of slashes and backslashes, or none, starts the host, as browsers read it;
// other addresses have one only after "//".
struct Site {
    std::string_view host;
    std::string_view rest;
};

std::optional<Site> siteOf(std::string_view address) {
    static constexpr std::array<std::string_view, 6> kWebSchemes = {
        "HTTP:", "HTTPS:", "WS:", "WSS:", "FTP:", "FILE:"};
    const bool web = std::ranges::any_of(
        kWebSchemes, [&](std::string_view scheme) { return address.starts_with(scheme); });
    std::string_view rest = address;
    if (web) {
        rest.remove_prefix(rest.find(':') + 1);
        while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\'))
            rest.remove_prefix(1);
    } else {
        const std::string_view scheme = splitAddress(address).scheme;
        rest.remove_prefix(scheme.empty() ? 0 : scheme.size() + 1);
        if (!rest.starts_with("//"))
            return std::nullopt;
        rest.remove_prefix(2);
    }
    const size_t end = std::min(rest.find_first_of("/\\?#"), rest.size());
    std::string_view authority = rest.substr(0, end);
    rest.remove_prefix(end);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    const size_t bracket = authority.rfind(']');
    const size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket))
        authority = authority.substr(0, colon);
    while (authority.ends_with('.'))
        authority.remove_suffix(1);
    if (authority.empty())
        return std::nullopt;
    return Site{authority, rest};
}

// The host in the form entries are kept in: the view itself for a plain ASCII name, as most
// are, the ASCII spelling of an international one kept in `spelled`.
std::string_view asciiSpelling(std::string_view upperHost, std::string& spelled) {
    const bool plain = std::ranges::none_of(upperHost, [](char c) { return c & 0x80; }) &&
                       !upperHost.starts_with("XN--") &&
                       upperHost.find(".XN--") == std::string_view::npos;
    if (plain)
        return upperHost;
    spelled = upperAsciiHost(upperHost);
    return spelled;
}

// Everything after the host and its port that a URL prefix can name: the path, never empty,
// with runs of slashes made one, and the query.
std::string tailOf(std::string_view rest) {
    rest = rest.substr(0, rest.find('#'));
    const size_t question = rest.find('?');
    std::string tail = collapsedSlashes(rest.substr(0, question));
    if (tail.empty())
        tail = "/";
    if (question != std::string_view::npos && question + 1 < rest.size())
        tail += rest.substr(question);
    return tail;
}

// The domains a mail address sends to: after the '@' of each recipient, before the '?' or in a
// to, cc or bcc field.
std::vector<std::string> mailDomains(std::string_view address) {
    std::string_view rest = address.substr(address.find(':') + 1);
    std::string recipients(rest.substr(0, rest.find('?')));
    if (const size_t question = rest.find('?'); question != std::string_view::npos) {
        std::string_view fields = rest.substr(question + 1);
        while (!fields.empty()) {
            const std::string_view field = fields.substr(0, fields.find('&'));
            fields.remove_prefix(std::min(fields.size(), field.size() + 1));
            const size_t equals = field.find('=');
            const std::string name = upperAscii(percentDecoded(field.substr(0, equals)));
            if (equals != std::string_view::npos && (name == "TO" || name == "CC" || name == "BCC"))
                recipients += "," + std::string(field.substr(equals + 1));
        }
    }
    std::vector<std::string> domains;
    std::string_view all = recipients;
    while (!all.empty()) {
        const std::string_view one = all.substr(0, all.find(','));
        all.remove_prefix(std::min(all.size(), one.size() + 1));
        const std::string decoded = percentDecoded(one);
        const size_t at = decoded.rfind('@');
        if (at == std::string::npos)
            continue;
        std::string_view domain = trimmed(std::string_view(decoded).substr(at + 1));
        if (domain.ends_with('>'))
            domain.remove_suffix(1);
        if (!domain.empty())
            domains.push_back(upperAsciiHost(upperAscii(domain)));
    }
    return domains;
}

}  // namespace

Reading DomainMatcher::Entries::add(std::string_view hostAndPath) {
    // One pass finds where the host ends and whether it is plain ASCII.
    size_t slash = 0;
    bool ascii = true;
    for (; slash < hostAndPath.size(); ++slash) {
        const char c = hostAndPath[slash];
        if (c == '/' || c == '\\')
            break;
        if (!hostChar(c))
            return Reading::Text;
        ascii = ascii && (c & 0x80) == 0;
    }
    std::string_view host = hostAndPath.substr(0, slash);
    const std::string_view path = hostAndPath.substr(slash);
    while (host.ends_with('.'))
        host.remove_suffix(1);
    if (host.empty() || host.starts_with('.') ||
        std::ranges::any_of(path, [](char c) { return c == ' ' || c == '\t'; })) {
        return Reading::Text;
    }
    // Most names are plain ASCII and are written upper-cased as they stand; an international
    // one in either spelling is kept in its ASCII one.
    const bool plain = ascii && !startsWithIgnoringCase(host, "xn--") && !holdsAceLabel(host);
    const std::string international = plain ? std::string() : upperAsciiHost(host);
    const std::string_view name = plain ? host : std::string_view(international);
    if (name.empty() || name.size() > HostTable::kLongestName) {
        return Reading::Text;
    }
    if (!path.empty()) {
        prefixes_.push_back({upperAscii(name), upperAscii(collapsedSlashes(path))});
        return Reading::Site;
    }
    if (hosts_.size() + name.size() > UINT32_MAX) {
        throw std::length_error("domain entries of more than 4 GB");
    }
    const size_t at = hosts_.size();
    hosts_.resize(at + name.size());
    std::ranges::transform(name, hosts_.begin() + static_cast<std::ptrdiff_t>(at),
                           [](char c) { return upperAscii(c); });
    domains_.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(name.size())});
    return Reading::Site;
}

void DomainMatcher::Entries::reserve(size_t lines, size_t bytes) {
    domains_.reserve(domains_.size() + lines);
    hosts_.reserve(hosts_.size() + bytes);
}

Reading DomainMatcher::Entries::addDomainLine(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.starts_with('#'))
        return Reading::Nothing;
    // The ways lists write "this host and every host below it".
    if (line.starts_with("*."))
        line.remove_prefix(2);
    else if (line.starts_with('.'))
        line.remove_prefix(1);
    return add(line);
}

Reading DomainMatcher::Entries::addUrlLine(std::string_view line) {
    line = trimmed(line);
    if (line.empty() || line.starts_with('#'))
        return Reading::Nothing;
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (startsWithIgnoringCase(line, scheme)) {
            line.remove_prefix(scheme.size());
            break;
        }
    }
    return add(line);
}

Reading DomainMatcher::Entries::addEntry(std::string_view entry) {
    entry = trimmed(entry);
    if (!entry.starts_with("||"))
        return Reading::Text;
    entry.remove_prefix(2);
    // What follows a separator mark or an option mark narrows the entry in ad-blocking lists;
    // refusing the whole site is the stricter reading.
    entry = entry.substr(0, entry.find_first_of("^$"));
    return add(entry);
}

DomainMatcher::DomainMatcher(Entries&& entries) {
    domains_ = HostTable(std::move(entries.hosts_), entries.domains_);
    auto& prefixes = entries.prefixes_;
    std::ranges::sort(prefixes, {},
                      [](const Entries::Prefix& p) { return std::tie(p.host, p.path); });
    LargeVector<char> hostText;
    std::vector<HostTable::Name> hosts;
    std::vector<uint32_t> numbers;
    ownPathStarts_.push_back(0);
    for (const auto& [host, path] : prefixes) {
        const bool newHost =
            hosts.empty() ||
            std::string_view(hostText.data() + hosts.back().offset, hosts.back().size) != host;
        if (newHost) {
            numbers.push_back(static_cast<uint32_t>(hosts.size()));
            hosts.push_back(
                {static_cast<uint32_t>(hostText.size()), static_cast<uint32_t>(host.size())});
            hostText.insert(hostText.end(), host.begin(), host.end());
            ownFirstPath_.push_back(static_cast<uint32_t>(ownPathStarts_.size() - 1));
        } else {
            // Sorted, a path that an earlier one starts comes right after it or after another
            // that the same one starts: either way the last kept path starts it.
            const uint32_t last = ownPathStarts_[ownPathStarts_.size() - 2];
            const std::string_view kept(ownPathText_.data() + last, ownPathText_.size() - last);
            if (std::string_view(path).starts_with(kept))
                continue;
        }
        ownPathText_.insert(ownPathText_.end(), path.begin(), path.end());
        ownPathStarts_.push_back(static_cast<uint32_t>(ownPathText_.size()));
    }
    if (hosts.empty()) {
        ownPathStarts_.clear();
    } else {
        ownFirstPath_.push_back(static_cast<uint32_t>(ownPathStarts_.size() - 1));
        urlHosts_ = HostTable(std::move(hostText), hosts, numbers);
    }
    viewOwnArrays();
}

void DomainMatcher::viewOwnArrays() {
    firstPath_ = ownFirstPath_;
    pathStarts_ = ownPathStarts_;
    pathText_ = {ownPathText_.data(), ownPathText_.size()};
}

bool DomainMatcher::matches(std::string_view upper) const {
    if (empty())
        return false;
    std::string cleaned;
    const std::string_view address = readable(upper, cleaned);
    if (address.starts_with("MAILTO:")) {
        return std::ranges::any_of(mailDomains(address),
                                   [&](const std::string& host) { return matchesSite(host, "/"); });
    }
    const std::optional<Site> site = siteOf(address);
    if (!site)
        return false;
    const std::string tail = urlHosts_.empty() ? std::string() : tailOf(site->rest);
    std::string spelled;
    if (matchesSite(asciiSpelling(site->host, spelled), tail))
        return true;
    // An escape in the host or the path may spell what an entry names.
    const auto escaped = [](std::string_view text) {
        return text.find('%') != std::string_view::npos;
    };
    if (!escaped(site->host) && !escaped(tail))
        return false;
    return matchesSite(upperAsciiHost(upperAscii(percentDecoded(site->host))),
                       upperAscii(percentDecoded(tail)));
}

bool DomainMatcher::matchesSite(std::string_view host, std::string_view tail) const {
    // The host itself, then each host it lies below: "A.B.C", "B.C", "C". Their slots are asked
    // for together, a batch at a time.
    constexpr size_t kBatch = 16;
    std::array<std::string_view, kBatch> names;
    std::array<uint64_t, kBatch> hashes;
    for (std::string_view name = host; !name.empty();) {
        size_t count = 0;
        for (; count < kBatch && !name.empty(); ++count) {
            names[count] = name;
            hashes[count] = HostTable::hashOf(name);
            domains_.prefetch(hashes[count]);
            urlHosts_.prefetch(hashes[count]);
            const size_t dot = name.find('.');
            name = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
        }
        for (size_t i = 0; i < count; ++i) {
            if (domains_.find(names[i], hashes[i]) ||
                (!urlHosts_.empty() && startsWithAPath(urlHosts_.find(names[i], hashes[i]), tail)))
                return true;
        }
    }
    return false;
}

bool DomainMatcher::startsWithAPath(std::optional<size_t> slot, std::string_view tail) const {
    if (!slot)
        return false;
    const uint32_t number = urlHosts_.valueAt(*slot);
    const auto first = pathStarts_.begin() + firstPath_[number];
    const auto last = pathStarts_.begin() + firstPath_[number + 1];
    const auto pathAt = [&](auto start) { return pathText_.substr(*start, *(start + 1) - *start); };
    // The last path not after the tail: the only one that can start it.
    const auto found = std::upper_bound(
        first, last, tail,
        [&](std::string_view text, const uint32_t& start) { return text < pathAt(&start); });
    return found != first && tail.starts_with(pathAt(found - 1));
}

size_t DomainMatcher::memoryBytes() const {
    return sizeof(*this) + domains_.memoryBytes() + urlHosts_.memoryBytes() -
           2 * sizeof(HostTable) + firstPath_.size_bytes() + pathStarts_.size_bytes() +
           pathText_.size();
}

void DomainMatcher::writeImage(const ImageWriter& write) const {
    domains_.writeImage(write);
    urlHosts_.writeImage(write);
    image::writeArray(write, firstPath_);
    image::writeArray(write, pathStarts_);
    image::writeArray(write, std::span<const char>(pathText_.data(), pathText_.size()));
}

std::optional<DomainMatcher> DomainMatcher::fromImage(std::string_view& image) {
    auto domains = HostTable::fromImage(image);
    auto urlHosts = domains ? HostTable::fromImage(image) : std::nullopt;
    if (!urlHosts)
        return std::nullopt;
    DomainMatcher matcher;
    matcher.domains_ = std::move(*domains);
    matcher.urlHosts_ = std::move(*urlHosts);
    std::span<const char> text;
    if (!image::takeCountedArray(image, matcher.firstPath_) ||
        !image::takeCountedArray(image, matcher.pathStarts_) ||
        !image::takeCountedArray(image, text)) {
        return std::nullopt;
    }
    matcher.pathText_ = {text.data(), text.size()};
    // What a lookup relies on to stay inside the arrays.
    const auto& first = matcher.firstPath_;
    const auto& starts = matcher.pathStarts_;
    if (matcher.urlHosts_.empty()) {
        return first.empty() && starts.empty() && text.empty() ? std::optional(std::move(matcher))
                                                               : std::nullopt;
    }
    const bool bounded =
        first.size() >= 2 && !starts.empty() && first.front() == 0 &&
        first.back() == starts.size() - 1 && std::ranges::is_sorted(first) && starts.front() == 0 &&
        starts.back() == text.size() && std::ranges::is_sorted(starts) &&
        std::ranges::all_of(matcher.urlHosts_.values(),
                            [&](uint32_t number) { return number + 1 < first.size(); });
    if (!bounded)
        return std::nullopt;
    return matcher;
}

}  // namespace tarn
