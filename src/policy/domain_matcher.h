#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefaulted.h"
#include "policy/host_table.h"
#include "policy/image_io.h"

namespace tarn {

// Entries that name a site rather than a piece of text: a domain ("sex.org") matches an address
// whose host is that host or lies below it ("www.sex.org"), and a URL prefix ("sex.org/pics")
// matches such a host with a path that starts with the prefix's path. Neither ever matches
// inside another host name, a path or a query. Hosts are compared in upper-case ASCII, so an
// entry or an address in either spelling of an international name finds the other.
class DomainMatcher {
  public:
    // Collects the entries before the matcher is built.
    class Entries {
      public:
        enum class Reading {
            Site,     // the text named a site, and it is added
            Nothing,  // a blank line or a comment
            Text,     // not a site: the caller keeps the text as an entry matched as plain text
        };

        // A line of a list of domains ("sex.org", ".sex.org", "*.sex.org"), a line of a list of
        // URL prefixes ("sex.org/pics", "http://sex.org/pics"), and a list entry, which names a
        // site when it is anchored at a host ("||sex.org", "||sex.org^", "||sex.org/pics").
        Reading addDomainLine(std::string_view line);
        Reading addUrlLine(std::string_view line);
        Reading addEntry(std::string_view entry);
        // Room for `lines` more entries of `bytes` in all, so that a long list grows once.
        void reserve(size_t lines, size_t bytes);

      private:
        friend class DomainMatcher;
        struct Prefix {
            std::string host, path;
        };
        Reading add(std::string_view hostAndPath);

        LargeVector<char> hosts_;  // the upper-case hosts of the domains, one after another
        LargeVector<HostTable::Name> domains_;
        std::vector<Prefix> prefixes_;  // upper case; few lists have many
    };

    DomainMatcher() = default;
    // Takes the entries' text over rather than copying it.
    explicit DomainMatcher(Entries&& entries);
    DomainMatcher(DomainMatcher&&) = default;
    DomainMatcher& operator=(DomainMatcher&&) = default;

    // Whether an entry matches the upper-case address: its host as given and with its escapes
    // decoded, the address inside a view-source, blob or filesystem address, and the domain of
    // each recipient of a mail address.
    bool matches(std::string_view upper) const;
    bool empty() const { return domains_.empty() && urlHosts_.empty(); }
    size_t memoryBytes() const;

    void writeImage(const ImageWriter& write) const;
    static std::optional<DomainMatcher> fromImage(std::string_view& image);

  private:
    bool matchesSite(std::string_view host, std::string_view tail) const;
    // Whether a path of the URL-prefix host in `slot` starts `tail`.
    bool startsWithAPath(std::optional<size_t> slot, std::string_view tail) const;
    void viewOwnArrays();

    HostTable domains_;
    HostTable urlHosts_;  // the value of a host is its number in firstPath_
    // The paths of host number h are pathStarts_[firstPath_[h]] .. pathStarts_[firstPath_[h+1]]:
    // sorted, and none the start of another, so the last one not after a path is the only one
    // that can start it.
    LargeVector<uint32_t> ownFirstPath_;
    LargeVector<uint32_t> ownPathStarts_;
    LargeVector<char> ownPathText_;
    std::span<const uint32_t> firstPath_;
    std::span<const uint32_t> pathStarts_;
    std::string_view pathText_;
};

}  // namespace tarn
