// Records compared in bulk: the plain path and the vector path give the same
// answer, the one the records' differences call for, at every length a table
// may have and wherever the records lie in memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/host/bulk_compare.h"

namespace {

using COMPARE = uint64_t (*)(const unsigned char*, const unsigned char*, std::size_t);

struct PATH {
    const char* NAME;
    COMPARE RUN;
};

std::vector<PATH> PATHS() {
    std::vector<PATH> paths = {
        {"plain", bulk_compare::DIFFERING_WORDS_PLAIN},
        {"as built", [](const unsigned char* a, const unsigned char* b, std::size_t count) {
             return DIFFERING_WORDS(a, b, count);
         }},
    };
#if defined(__SSE2__)
    paths.push_back({"vector", bulk_compare::DIFFERING_WORDS_SSE2});
#endif
    return paths;
}

TEST(BULK_COMPARE, EachPathFindsTheWordsThatDifferAtEveryLength) {
    // Lengths around the blocks of four and groups of sixteen, up to the most.
    const std::size_t lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 19, 20, 31, 32, 33, 47, 48, 52, 53, 63, 64};
    std::mt19937 random(29);
    for (const PATH& path : PATHS()) {
        SCOPED_TRACE(path.NAME);
        for (std::size_t count : lengths) {
            SCOPED_TRACE(count);
            // Each table exactly as long as its words, one byte past an aligned
            // start: a read past the last word shows under the sanitizers.
            for (std::size_t offset : {0, 1}) {
                std::vector<unsigned char> a(offset + 4 * count), b;
                for (unsigned char& byte : a) byte = static_cast<unsigned char>(random());
                b = a;
                const unsigned char* first = a.data() + offset;
                unsigned char* second = b.data() + offset;
                EXPECT_EQ(path.RUN(first, second, count), 0u);
                // Each word on its own, changed in each of its bytes.
                for (std::size_t word = 0; word < count; ++word)
                    for (std::size_t byte = 0; byte < 4; ++byte) {
                        second[4 * word + byte] ^= 0x80;
                        EXPECT_EQ(path.RUN(first, second, count), uint64_t{1} << word) << word << " " << byte;
                        second[4 * word + byte] ^= 0x80;
                    }
                // Any set of words together.
                for (int round = 0; round < 20; ++round) {
                    uint64_t expected = 0;
                    for (std::size_t word = 0; word < count; ++word)
                        if (random() % 3 == 0) {
                            second[4 * word + random() % 4] ^= static_cast<unsigned char>(1 + random() % 255);
                            expected |= uint64_t{1} << word;
                        }
                    EXPECT_EQ(path.RUN(first, second, count), expected);
                    b = a;
                    second = b.data() + offset;
                }
            }
        }
    }
}

TEST(BULK_COMPARE, WordsPastTheCountAreNotLookedAt) {
    std::vector<unsigned char> a(4 * 64, 7), b(4 * 64, 7);
    for (std::size_t byte = 4 * 5; byte < b.size(); ++byte) b[byte] = 8;
    for (const PATH& path : PATHS()) {
        SCOPED_TRACE(path.NAME);
        EXPECT_EQ(path.RUN(a.data(), b.data(), 5), 0u);
        EXPECT_EQ(path.RUN(a.data(), b.data(), 6), uint64_t{1} << 5);
        EXPECT_EQ(path.RUN(a.data(), b.data(), 64), ~uint64_t{0} << 5);
    }
}

}  // namespace
