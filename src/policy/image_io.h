/*
 * Lays plain arrays into an image and views them back. writeArray emits a 64-bit count, the raw
 * bytes, then zeros up to the next multiple of 8. takeCountedArray reads the count, views the
 * bytes where they lie and skips the same padding, moving the image past each piece. Readers must
 * take pieces in the order they were written. Text travels as an array of chars and is copied into
 * a std::string when read.
 */
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tarn {

// Takes the bytes of an image piece by piece.
using ImageWriter = std::function<void(std::string_view)>;

// Images hold plain arrays in this machine's byte order; each piece starts 8-byte aligned.
namespace image {

template <typename T>
std::string_view bytesOf(const T& value) {
    return {reinterpret_cast<const char*>(&value), sizeof value};
}

template <typename T>
std::string_view bytesOf(std::span<const T> values) {
    return {reinterpret_cast<const char*>(values.data()), values.size_bytes()};
}

inline std::string_view padding(size_t bytes) {
    static constexpr char kZeros[8] = {};
    // For 13 bytes this gives 3 zeros; for 16 bytes it gives none.
    return {kZeros, (8 - bytes % 8) % 8};
}

template <typename T>
bool take(std::string_view& image, T& value) {
    // A short image fails and is left as it was.
    if (image.size() < sizeof value) {
        return false;
    }
    std::memcpy(&value, image.data(), sizeof value);
    image.remove_prefix(sizeof value);
    return true;
}

template <typename T>
bool takeArray(std::string_view& image, uint64_t count, std::span<const T>& values) {
    // Comparing the count against size / sizeof(T) rather than multiplying keeps a huge count from
    // wrapping into a small byte size.
    if (count > image.size() / sizeof(T)) {
        return false;
    }
    // The view points into the image, so the image's bytes must outlive whatever holds it.
    values = {reinterpret_cast<const T*>(image.data()), static_cast<size_t>(count)};
    image.remove_prefix(values.size_bytes());
    return true;
}

inline bool skipPadding(std::string_view& image, uint64_t bytes) {
    // The padding is worked out from the array's byte size, just as writeArray did.
    const size_t pad = padding(static_cast<size_t>(bytes)).size();
    if (image.size() < pad) {
        return false;
    }
    image.remove_prefix(pad);
    return true;
}

// An array with its count in front and padding behind.
template <typename T>
void writeArray(const ImageWriter& write, std::span<const T> values) {
    const uint64_t count = values.size();
    write(bytesOf(count));
    write(bytesOf(values));
    write(padding(values.size_bytes()));
}

template <typename T>
bool takeCountedArray(std::string_view& image, std::span<const T>& values) {
    uint64_t count = 0;
    return take(image, count) && takeArray(image, count, values) &&
           skipPadding(image, values.size_bytes());
}

inline void writeText(const ImageWriter& write, std::string_view text) {
    writeArray(write, std::span<const char>(text.data(), text.size()));
}

inline bool takeText(std::string_view& image, std::string& text) {
    std::span<const char> chars;
    if (!takeCountedArray(image, chars)) {
        return false;
    }
    text.assign(chars.data(), chars.size());
    return true;
}

}  // namespace image
}  // namespace tarn
