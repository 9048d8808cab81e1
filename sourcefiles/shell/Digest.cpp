// 64-bit FNV-1a.
#include "Digest.h"

// XOR each byte in, then multiply; overflow wraps modulo 2^64.
void Digest::add(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        value ^= bytes[i];
        value *= 1099511628211ull;
    }
}

void Digest::add(const std::string& text)
{
    // Length first: "ab" then "c" differs from "a" then "bc".
    add(static_cast<std::int64_t>(text.size()));
    add(text.data(), text.size());
}
