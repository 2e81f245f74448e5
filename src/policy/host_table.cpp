/*
 * An open-addressed set of host names. The constructor puts each name's offset and tag in a slot
 * found by scaling its hash to the table and stepping forward. find walks the same sequence until
 * it meets a slot with a matching tag and text, or an empty slot. The image functions write the
 * three arrays and read them back as views. A built table owns its arrays and its views point into
 * them, while a table read from an image only views the image's bytes.
 */
#include "policy/host_table.h"

#include <xxhash.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>

namespace tarn {
namespace {

__extension__ using Wide = unsigned __int128;

// The low 24 bits of the hash go above the length's byte. Names of 1 to 255 bytes make that byte
// nonzero, so a name of 7 bytes has low byte 7 and a tag that is never 0, the empty-slot mark.
uint32_t tagOf(uint64_t hash, size_t length) {
    return static_cast<uint32_t>(hash) << 8 | static_cast<uint32_t>(length);
}

}  // namespace

uint64_t HostTable::hashOf(std::string_view name) {
    return XXH3_64bits(name.data(), name.size());
}

HostTable::HostTable(LargeVector<char> text, std::span<const Name> names,
                     std::span<const uint32_t> values)
    : ownText_(std::move(text)) {
    if (!values.empty() && values.size() != names.size()) {
        throw std::invalid_argument("a host table needs one value for each name");
    }
    for (const Name& name : names) {
        // The sum is taken in 64 bits so that a large offset plus a size cannot wrap past the
        // text's end.
        if (name.size == 0 || name.size > kLongestName ||
            uint64_t{name.offset} + name.size > ownText_.size()) {
            throw std::length_error("a host name of " + std::to_string(name.size) + " bytes at " +
                                    std::to_string(name.offset));
        }
    }
    // With no names the text is dropped too, so empty() holds and find returns at the empty slot
    // array.
    if (names.empty()) {
        ownText_ = {};
        return;
    }
    // Three slots for every two names, and never full: a missing name ends at an empty slot.
    ownSlots_.resize(names.size() + names.size() / 2 + 1);
    if (!values.empty()) {
        ownValues_.resize(ownSlots_.size());
    }
    slots_ = ownSlots_;
    text_ = {ownText_.data(), ownText_.size()};
    values_ = ownValues_;
    const auto nameAt = [&](size_t i) { return text_.substr(names[i].offset, names[i].size); };
    // Each name's slot is asked for a few names ahead, so that the waits on memory overlap.
    constexpr size_t kAhead = 16;
    std::array<uint64_t, kAhead> ahead{};
    for (size_t i = 0; i < std::min(kAhead, names.size()); ++i) {
        ahead[i] = hashOf(nameAt(i));
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // The ring slot i % 16 holds name i's hash; it is refilled with name i + 16's hash, whose
        // home slot is prefetched for writing.
        const uint64_t hash = ahead[i % kAhead];
        if (i + kAhead < names.size()) {
            ahead[i % kAhead] = hashOf(nameAt(i + kAhead));
            __builtin_prefetch(&ownSlots_[home(ahead[i % kAhead])], 1);
        }
        const std::string_view name = nameAt(i);
        const uint32_t tag = tagOf(hash, name.size());
        size_t at = home(hash);
        // Probing stops at an empty slot or at the same name, so a repeated name keeps its first
        // offset and value.
        while (
            ownSlots_[at].tag != 0 &&
            (ownSlots_[at].tag != tag || text_.substr(ownSlots_[at].offset, name.size()) != name)) {
            at = at + 1 == ownSlots_.size() ? 0 : at + 1;
        }
        if (ownSlots_[at].tag == 0) {
            ownSlots_[at] = {names[i].offset, tag};
            if (!values.empty()) {
                ownValues_[at] = values[i];
            }
        }
    }
}

// (hash × size) >> 64 lies in [0, size): with 16 slots, a hash of 2^63 gives slot 8.
size_t HostTable::home(uint64_t hash) const {
    // The hash scaled to the table: no power-of-two size, so the table can fit the names.
    return static_cast<size_t>((static_cast<Wide>(hash) * slots_.size()) >> 64);
}

std::optional<size_t> HostTable::find(std::string_view name, uint64_t hash) const {
    if (slots_.empty() || name.empty() || name.size() > kLongestName) {
        return std::nullopt;
    }
    const uint32_t tag = tagOf(hash, name.size());
    for (size_t at = home(hash);; at = at + 1 == slots_.size() ? 0 : at + 1) {
        const Slot slot = slots_[at];
        if (slot.tag == 0) {
            return std::nullopt;
        }
        // An equal tag means an equal length, so the text compare sees whole names.
        if (slot.tag == tag && text_.substr(slot.offset, name.size()) == name) {
            return at;
        }
    }
}

size_t HostTable::memoryBytes() const {
    return sizeof(*this) + slots_.size_bytes() + text_.size() + values_.size_bytes();
}

// fromImage reads the arrays back in this order: slots, text, values.
void HostTable::writeImage(const ImageWriter& write) const {
    image::writeArray(write, slots_);
    image::writeArray(write, std::span<const char>(text_.data(), text_.size()));
    image::writeArray(write, values_);
}

std::optional<HostTable> HostTable::fromImage(std::string_view& image) {
    HostTable table;
    std::span<const char> text;
    if (!image::takeCountedArray(image, table.slots_) || !image::takeCountedArray(image, text) ||
        !image::takeCountedArray(image, table.values_)) {
        return std::nullopt;
    }
    table.text_ = {text.data(), text.size()};
    const bool valuesFit = table.values_.empty() || table.values_.size() == table.slots_.size();
    // A lookup must end at an empty slot and read only inside the text.
    bool emptySlot = false;
    bool inside = true;
    for (const Slot& slot : table.slots_) {
        emptySlot = emptySlot || slot.tag == 0;
        // The tag's low byte is the name's length, so each filled slot must end inside the text.
        inside =
            inside && (slot.tag == 0 || uint64_t{slot.offset} + (slot.tag & 0xFF) <= text.size());
    }
    // Non-empty slots need an empty one to end probes, and slots and text must be empty together.
    if (!valuesFit || !inside || (!table.slots_.empty() && !emptySlot) ||
        table.slots_.empty() != table.text_.empty()) {
        return std::nullopt;
    }
    return table;
}

}  // namespace tarn
