#pragma once

// Hasher: the one way the file model turns a value's fields into a hash, so that every type
// that promises "equal values hash equally" feeds its fields the same way. FNV-1a over bytes;
// not for security, only for hash tables.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrel {

class Hasher {
public:
    void addBytes(std::string_view bytes)
    {
        for (unsigned char byte : bytes)
            addByte(byte);
    }

    // Texts are fed with their length first, so ("ab", "c") and ("a", "bc") differ.
    void add(std::string_view text)
    {
        add(static_cast<std::uint64_t>(text.size()));
        addBytes(text);
    }

    void add(std::uint64_t value)
    {
        for (int shift = 0; shift < 64; shift += 8)
            addByte(static_cast<unsigned char>(value >> shift));
    }

    void add(std::int64_t value) { add(static_cast<std::uint64_t>(value)); }

    void add(bool value) { addByte(value ? 1 : 0); }

    // Negative zero hashes as zero, because the two compare equal.
    void add(double value)
    {
        if (value == 0.0)
            value = 0.0;
        add(std::bit_cast<std::uint64_t>(value));
    }

    // A presence marker (absent 0, present 1), then the value when present.
    template<typename T> void add(const std::optional<T>& value)
    {
        addByte(value ? 1 : 0);
        if (value)
            add(*value);
    }

    // A list of texts: its element count, then each element.
    void add(const std::vector<std::string>& texts)
    {
        add(static_cast<std::uint64_t>(texts.size()));
        for (const std::string& text : texts)
            add(text);
    }

    std::size_t result() const { return static_cast<std::size_t>(state_); }

private:
    void addByte(unsigned char byte)
    {
        state_ ^= byte;
        state_ *= 0x100000001b3ULL;
    }

    std::uint64_t state_ = 0xcbf29ce484222325ULL;
};

} // namespace ambrel
