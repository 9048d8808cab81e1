// A fingerprint of bytes: what replays, arenas and the program cache check their data by.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// 64-bit FNV-1a, fed piece by piece; floats and doubles by their bits.
class Digest {
public:
    void add(const void* data, std::size_t size);
    void add(const std::string& text);
    void add(float value) { add(&value, sizeof value); }
    void add(double value) { add(&value, sizeof value); }
    void add(std::int64_t value) { add(&value, sizeof value); }
    std::uint64_t value = 14695981039346656037ull;
};
