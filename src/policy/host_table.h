#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/prefaulted.h"
#include "policy/image_io.h"

namespace tarn {

// A set of host names over one text buffer, open addressing with linear probing. A slot holds
// where its name lies and a tag of the name's hash and length, so looking up a name that is not
// there, as most suffixes of an address's host are not, reads one slot and no text: a million
// names cost their own bytes and about 13 MB beside them.
class HostTable {
  public:
    static constexpr size_t kLongestName = 255;

    // Where a name lies in the text a table is built over.
    struct Name {
        uint32_t offset;
        uint32_t size;
    };

    HostTable() = default;
    // A table of the names at `names` in `text`, which it keeps: a list's names are not copied
    // again. Each distinct name is found at its first place. `values` is empty, or holds one
    // value for each name, given back for its slot. Throws std::length_error when a name is
    // empty, longer than kLongestName or outside the text.
    HostTable(LargeVector<char> text, std::span<const Name> names,
              std::span<const uint32_t> values = {});
    HostTable(HostTable&&) = default;
    HostTable& operator=(HostTable&&) = default;

    // The slot holding `name`, byte for byte.
    std::optional<size_t> find(std::string_view name) const { return find(name, hashOf(name)); }
    // The same in two steps, so that the slots of several names are asked for from memory
    // together rather than one after the other.
    static uint64_t hashOf(std::string_view name);
    void prefetch(uint64_t hash) const {
        if (!slots_.empty())
            __builtin_prefetch(&slots_[home(hash)]);
    }
    std::optional<size_t> find(std::string_view name, uint64_t hash) const;
    uint32_t valueAt(size_t slot) const { return values_[slot]; }
    std::span<const uint32_t> values() const { return values_; }
    bool empty() const { return text_.empty(); }
    size_t memoryBytes() const;

    void writeImage(const ImageWriter& write) const;
    // A table reading its arrays at the front of `image`, which is moved past them; none when
    // they do not fit or a slot points outside the text. The bytes must outlive the table.
    static std::optional<HostTable> fromImage(std::string_view& image);

  private:
    struct Slot {
        uint32_t offset;  // of the name in the text
        uint32_t tag;     // 24 bits of the hash, then the length; 0 for an empty slot
    };

    size_t home(uint64_t hash) const;

    // Built arrays live here; read back from an image, the views point into it instead.
    LargeVector<Slot> ownSlots_;
    LargeVector<char> ownText_;
    LargeVector<uint32_t> ownValues_;
    std::span<const Slot> slots_;
    std::string_view text_;
    std::span<const uint32_t> values_;  // one for each slot, or none
};

}  // namespace tarn
