#pragma once
// Fixed-capacity strings as the game's records store them: a length byte
// followed by N character positions (code page 437). Bytes past the length
// are filler and never read.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

template <std::size_t N>
struct PSTRING {
    static_assert(N >= 1 && N <= 255);
    uint8_t LEN = 0;
    char CHARS[N] = {};

    PSTRING() = default;
    PSTRING(std::string_view s) { assign(s); }  // NOLINT: implicit, like a Pascal assignment

    // Longer text is cut at the capacity, as an assignment to a string[N] does.
    void assign(std::string_view s) {
        LEN = static_cast<uint8_t>(std::min(s.size(), N));
        std::memcpy(CHARS, s.data(), LEN);
        std::memset(CHARS + LEN, 0, N - LEN);
    }
    PSTRING& operator=(std::string_view s) { assign(s); return *this; }
    std::string str() const { return std::string(CHARS, LEN); }
    operator std::string() const { return str(); }  // NOLINT
    std::size_t size() const { return LEN; }
    bool empty() const { return LEN == 0; }
    static constexpr std::size_t capacity() { return N; }
    static constexpr std::size_t stored_size() { return N + 1; }
    bool operator==(const PSTRING& o) const { return str() == o.str(); }
    bool operator==(std::string_view s) const { return std::string_view(CHARS, LEN) == s; }
};
