// The graphics library's saved images: reading and putting them, the small
// ones kept beside their pixels, and a map figure's text over its saved box.
#include "platform/libraries/graph.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/host/vector_paths.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph_glyphs.h"
#include "platform/libraries/graph_state.h"
#include "platform/machine/machine.h"
#include "platform/machine/pixel_rows.h"

using namespace graph_detail;

namespace {

int row_bytes(int width) { return (width + 7) / 8; }

// The columns [first, last) of a box of `width` pixels at `left` that lie on the screen.
struct COLUMN_SPAN {
    int first, last;
};
COLUMN_SPAN columns_on_screen(int left, int width) {
    return {std::max(0, -left), std::min(width, SCREEN_WIDTH - left)};
}

}  // namespace

namespace {

// A saved image row holds each plane's bytes in turn; `planes` points at a group's
// byte in the first plane, the other planes follow `bytes` apart.
void pack_group(uint64_t group, uint8_t* planes, int bytes) {
    for (int plane = 0; plane < 4; ++plane) planes[plane * bytes] = GATHER_PIXEL_BITS(group >> plane);
}

#if VELMORIA_SSE2()
void store_two(uint8_t* p, int bits) {
    const uint16_t two = static_cast<uint16_t>(bits);
    std::memcpy(p, &two, sizeof two);
}

// Two groups at once. With the pixels of each group in reverse order, the top bit
// of each byte, after a shift that brings a plane's bit there, is that plane's bit
// for one pixel, and the byte mask collects them leftmost pixel first.
void pack_two_groups(uint64_t first, uint64_t second, uint8_t* planes, int bytes) {
    const __m128i v = _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(second)),
                                     static_cast<long long>(__builtin_bswap64(first)));
    store_two(planes, _mm_movemask_epi8(_mm_slli_epi16(v, 7)));
    store_two(planes + bytes, _mm_movemask_epi8(_mm_slli_epi16(v, 6)));
    store_two(planes + 2 * bytes, _mm_movemask_epi8(_mm_slli_epi16(v, 5)));
    store_two(planes + 3 * bytes, _mm_movemask_epi8(_mm_slli_epi16(v, 4)));
}
#endif

// One image row from `pixels`, which holds 8 * bytes readable pixels of which the
// first `width` belong to the box; the rest read as 0.
void pack_row(const uint8_t* pixels, int width, int bytes, uint8_t* planes) {
    const int last = bytes - 1;
    const uint64_t last_inside = FIRST_PIXELS(width - 8 * last);
    auto group = [&](int b) {
        const uint64_t g = LOAD_PIXELS(pixels + 8 * b);
        return b == last ? g & last_inside : g;
    };
    int b = 0;
#if VELMORIA_SSE2()
    for (; b + 1 < bytes; b += 2) pack_two_groups(group(b), group(b + 1), planes + b, bytes);
#endif
    for (; b < bytes; ++b) pack_group(group(b), planes + b, bytes);
}

// A plane's byte as the bit that plane gives each pixel of a group: ROW_MASKS
// with only the plane's bit kept, so that a group is four look-ups joined.
constexpr std::array<std::array<uint64_t, 256>, 4> PLANE_BITS = [] {
    std::array<std::array<uint64_t, 256>, 4> table{};
    for (int plane = 0; plane < 4; ++plane)
        for (int bits = 0; bits < 256; ++bits) table[plane][bits] = ROW_MASKS[bits] & (EACH_PIXEL << plane);
    return table;
}();

// The image's group of eight pixels that starts at `planes` (see pack_group).
uint64_t unpack_group(const uint8_t* planes, int bytes) {
    return PLANE_BITS[0][planes[0]] | PLANE_BITS[1][planes[bytes]] | PLANE_BITS[2][planes[2 * bytes]] |
           PLANE_BITS[3][planes[3 * bytes]];
}

// One group of pixels put onto the group beneath: each pixel's colour
// combined with the pixel's own, as the put operation says.
template <uint16_t OP>
uint64_t combine(uint64_t screen, uint64_t image) {
    if constexpr (OP == XORPUT) return screen ^ image;
    else if constexpr (OP == ORPUT) return screen | image;
    else if constexpr (OP == ANDPUT) return screen & image;
    else if constexpr (OP == NOTPUT) return image ^ (0x0F * EACH_PIXEL);
    else return image;
}

// A row of an image whose groups all lie on the screen; the pixels past the
// image's right edge keep their colours. Returns the row's last bytes of the
// four planes taken together, read here anyway, for the check of their unused
// bits (reads_as_itself).
template <uint16_t OP>
uint8_t put_row_on_screen(uint8_t* d, const uint8_t* planes, int bytes, uint64_t last_inside) {
    const int last = bytes - 1;
    for (int b = 0; b < last; ++b, d += 8) STORE_PIXELS(d, combine<OP>(LOAD_PIXELS(d), unpack_group(planes + b, bytes)));
    const uint64_t screen = LOAD_PIXELS(d);
    const uint8_t* p = planes + last;
    const uint64_t put = combine<OP>(screen, unpack_group(p, bytes));
    STORE_PIXELS(d, (put & last_inside) | (screen & ~last_inside));
    return static_cast<uint8_t>(p[0] | p[bytes] | p[2 * bytes] | p[3 * bytes]);
}

// A row partly off the screen: only the pixels on the screen and inside the image change.
template <uint16_t OP>
[[gnu::noinline]] void put_row_clipped(uint8_t* row, int x0, const uint8_t* planes, int bytes, COLUMN_SPAN cols) {
    for (int b = cols.first / 8; b * 8 < cols.last; ++b) {
        const int x = b * 8;
        const uint64_t image = unpack_group(planes + b, bytes);
        for (int k = std::max(x, cols.first); k < std::min(x + 8, cols.last); ++k) {
            uint8_t& d = row[x0 + k];
            d = static_cast<uint8_t>(combine<OP>(d, (image >> (8 * (k - x))) & 0xFF));
        }
    }
}

// The rows of an image that lies wholly on the screen across. BYTES, when not 0,
// is the bytes per plane row known in advance: the small images of the map's
// figures then go row by row without a loop over their few groups.
// Returns the last bytes of every row's planes taken together when all the rows
// lie on the screen, else NOT_ALL_ROWS.
constexpr int NOT_ALL_ROWS = -1;
template <uint16_t OP, int BYTES>
int put_rows_on_screen(int x0, int y0, int height, const uint8_t* p, int bytes, uint64_t last_inside) {
    if constexpr (BYTES != 0) bytes = BYTES;
    const int first = std::max(0, -y0), last = std::min(height, SCREEN_HEIGHT - y0);  // rows on the screen
    if (first >= last) return NOT_ALL_ROWS;
    uint8_t* d = MACHINE.FRAMEBUFFER.data() + (y0 + first) * SCREEN_WIDTH + x0;
    p += first * 4 * bytes;
    uint8_t last_bytes = 0;
    for (int y = first; y < last; ++y, p += 4 * bytes, d += SCREEN_WIDTH)
        last_bytes |= put_row_on_screen<OP>(d, p, bytes, last_inside);
    return first == 0 && last == height ? last_bytes : NOT_ALL_ROWS;
}

// Puts the rows; returns what put_rows_on_screen does when the image lies wholly
// on the screen, else NOT_ALL_ROWS.
template <uint16_t OP>
int put_rows(int x0, int y0, int width, int height, const uint8_t* p) {
    const int bytes = row_bytes(width);
    const uint64_t last_inside = FIRST_PIXELS(width - 8 * (bytes - 1));
    const COLUMN_SPAN cols = columns_on_screen(x0, width);
    if (cols.first >= cols.last) return NOT_ALL_ROWS;
    if (x0 >= 0 && x0 + 8 * bytes <= SCREEN_WIDTH) {
        switch (bytes) {
            case 1: return put_rows_on_screen<OP, 1>(x0, y0, height, p, bytes, last_inside);
            case 2: return put_rows_on_screen<OP, 2>(x0, y0, height, p, bytes, last_inside);
            case 3: return put_rows_on_screen<OP, 3>(x0, y0, height, p, bytes, last_inside);
            case 4: return put_rows_on_screen<OP, 4>(x0, y0, height, p, bytes, last_inside);
            default: return put_rows_on_screen<OP, 0>(x0, y0, height, p, bytes, last_inside);
        }
    }
    for (int y = 0; y < height; ++y, p += 4 * bytes) {
        const int dy = y0 + y;
        if (dy < 0 || dy >= SCREEN_HEIGHT) continue;
        put_row_clipped<OP>(MACHINE.FRAMEBUFFER.data() + dy * SCREEN_WIDTH, x0, p, bytes, cols);
    }
    return NOT_ALL_ROWS;
}

// GETIMAGE's reading of the screen, without the charge.
void read_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* out) {
    int left = std::min(x1, x2), top = std::min(y1, y2);
    int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    out[0] = static_cast<uint8_t>((width - 1) & 0xFF);
    out[1] = static_cast<uint8_t>((width - 1) >> 8);
    out[2] = static_cast<uint8_t>((height - 1) & 0xFF);
    out[3] = static_cast<uint8_t>((height - 1) >> 8);
    uint8_t* p = out + 4;
    const int bytes = row_bytes(width);
    const COLUMN_SPAN cols = columns_on_screen(left, width);
    const bool whole_groups_on_screen = left >= 0 && left + 8 * bytes <= SCREEN_WIDTH;
    static std::vector<uint8_t> clipped;  // a row partly off the screen
    for (int y = 0; y < height; ++y, p += 4 * bytes) {
        const int sy = top + y;
        if (sy < 0 || sy >= SCREEN_HEIGHT || cols.first >= cols.last) {
            std::memset(p, 0, static_cast<std::size_t>(4 * bytes));  // off the screen reads as 0
            continue;
        }
        const uint8_t* row = MACHINE.FRAMEBUFFER.data() + sy * SCREEN_WIDTH;
        if (whole_groups_on_screen) {
            pack_row(row + left, width, bytes, p);
        } else {
            clipped.assign(static_cast<std::size_t>(8 * bytes), 0);
            std::memcpy(clipped.data() + cols.first, row + left + cols.first,
                        static_cast<std::size_t>(cols.last - cols.first));
            pack_row(clipped.data(), width, bytes, p);
        }
    }
}

// --- Images kept beside the pixels they stand for.
//
// A map figure's box is read once and then put back, and read again, each time
// the figure's number changes. Unpacking the four planes of every group costs
// far more than the box's few rows of pixels, so each small image read from the
// screen, or put wholly onto it, is kept with those pixels in a slot found by the
// address of the buffer that holds it. A later PUTIMAGE of that buffer copies the
// rows: the very pixels unpacking would give. The address proves nothing on its
// own (the buffer may have been changed or filled from elsewhere since), so the
// buffer's bytes are compared with the kept ones in full first.
constexpr int KEPT_WIDTH = 32, KEPT_HEIGHT = 16;  // a figure's box of up to three digits fits
// The packed bytes, and room for a row packed four bytes a plane at a time.
constexpr std::size_t KEPT_BYTES = 4 + KEPT_HEIGHT * 4 * (KEPT_WIDTH / 8) + 4;
constexpr uint32_t KEPT_MIN_SIZE = 16;  // the copies and comparisons go 16 bytes at a time
// A figure's change reads the slot from its start through the rows its box
// has, so what it asks first lies together in front.
struct KEPT_IMAGE {
    uint32_t size = 0;  // of the packed image; 0 for a slot not used yet
    // What a text of `spared_glyphs` written over the image spares (TEXT_OVER_SAVED_BOX):
    // the pixels of colour `spared_colour` among the first 8 * spared_glyphs of each of
    // the first eight rows, as bits, and how many. -1: not worked out for these pixels.
    int8_t spared_colour = -1;
    uint8_t spared_glyphs = 0;
    uint32_t spared_count = 0;
    std::array<uint32_t, 8> spared_rows{};
    alignas(16) std::array<uint8_t, KEPT_BYTES> packed{};
    alignas(16) std::array<uint8_t, KEPT_HEIGHT * KEPT_WIDTH> pixels{};  // rows KEPT_WIDTH apart
};
// A prime number of slots, so that buffers of one size lying side by side (the
// save areas of the figures) each have a slot of their own.
constexpr std::size_t KEPT_SLOTS = 251;
// Each slot on cache lines of its own: a figure's change reads the first few.
static_assert(sizeof(KEPT_IMAGE) % 64 == 0);
alignas(64) std::array<KEPT_IMAGE, KEPT_SLOTS> kept_images;

KEPT_IMAGE& kept_slot(const void* buffer) {
    return kept_images[reinterpret_cast<std::uintptr_t>(buffer) % KEPT_SLOTS];
}

bool may_keep(int width, int height, uint32_t size) {
    return width <= KEPT_WIDTH && height <= KEPT_HEIGHT && size >= KEPT_MIN_SIZE;
}

#if VELMORIA_SSE2()
__m128i load_16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void store_16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
#endif

// Whether `count` bytes (at least 16) are alike. The last 16 are taken as one
// piece even where they overlap the ones before.
bool same_bytes(const uint8_t* a, const uint8_t* b, std::size_t count) {
#if VELMORIA_SSE2()
    auto differ_at = [&](std::size_t i) { return _mm_xor_si128(load_16(a + i), load_16(b + i)); };
    __m128i differ = differ_at(count - 16);
    std::size_t i = 0;
    for (; i + 32 < count; i += 32) differ = _mm_or_si128(differ, _mm_or_si128(differ_at(i), differ_at(i + 16)));
    if (i + 16 < count) differ = _mm_or_si128(differ, differ_at(i));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
#else
    return std::memcmp(a, b, count) == 0;
#endif
}

// `count` bytes copied between buffers apart; at least 16 go 16 at a time.
void copy_bytes(uint8_t* to, const uint8_t* from, std::size_t count) {
#if VELMORIA_SSE2()
    if (count >= 16) {
        const __m128i last = load_16(from + count - 16);
        std::size_t i = 0;
        for (; i + 32 < count; i += 32) {
            const __m128i first = load_16(from + i), second = load_16(from + i + 16);
            store_16(to + i, first);
            store_16(to + i + 16, second);
        }
        if (i + 16 < count) store_16(to + i, load_16(from + i));
        store_16(to + count - 16, last);
        return;
    }
#endif
    std::memcpy(to, from, count);
}

// Rows of `width` pixels (1..KEPT_WIDTH) copied, each as pieces of 16 or 8 that
// overlap as the width needs, so that nothing beside a row is read or written.
// COLOUR_ONLY keeps the four bits of the colour, as a packed image does.
template <bool COLOUR_ONLY>
void copy_rows(uint8_t* to, int to_stride, const uint8_t* from, int from_stride, int width, int height) {
#if VELMORIA_SSE2()
    if (width >= 16) {
        const __m128i colour_bits = _mm_set1_epi8(0x0F);
        for (int y = 0; y < height; ++y, to += to_stride, from += from_stride) {
            __m128i first = load_16(from), last = load_16(from + width - 16);
            if constexpr (COLOUR_ONLY) {
                first = _mm_and_si128(first, colour_bits);
                last = _mm_and_si128(last, colour_bits);
            }
            store_16(to, first);
            store_16(to + width - 16, last);
        }
        return;
    }
#endif
    constexpr uint64_t bits = COLOUR_ONLY ? 0x0F * EACH_PIXEL : ~uint64_t{0};
    if (width >= 8) {
        for (int y = 0; y < height; ++y, to += to_stride, from += from_stride) {
            const uint64_t last = LOAD_PIXELS(from + width - 8) & bits;
            for (int x = 0; x + 8 < width; x += 8) STORE_PIXELS(to + x, LOAD_PIXELS(from + x) & bits);
            STORE_PIXELS(to + width - 8, last);
        }
        return;
    }
    for (int y = 0; y < height; ++y, to += to_stride, from += from_stride)
        for (int x = 0; x < width; ++x) to[x] = static_cast<uint8_t>(from[x] & bits);
}

// The slot for `buffer` now holds `size` bytes of image and the screen's box at
// (left, top) as its pixels. A slot taken over from the image put back last
// leaves no image put back.
template <bool COLOUR_ONLY>
KEPT_IMAGE& keep_image(const uint8_t* buffer, uint32_t size, int left, int top, int width, int height) {
    KEPT_IMAGE& slot = kept_slot(buffer);
    if (state.put_back_packed == slot.packed.data()) state.put_back_valid = false;
    slot.spared_colour = -1;
    slot.size = size;
    copy_bytes(slot.packed.data(), buffer, size);
    copy_rows<COLOUR_ONLY>(slot.pixels.data(), KEPT_WIDTH, &pixel(left, top), SCREEN_WIDTH, width, height);
    return slot;
}

// The slot of the image at `in`, a box `width` x `height`, when it holds just that image.
KEPT_IMAGE* kept_image_of(const uint8_t* in, int width, int height) {
    const uint32_t size = graph_detail::IMAGE_BYTES(width, height);
    if (!may_keep(width, height, size)) return nullptr;
    KEPT_IMAGE& slot = kept_slot(in);
    return slot.size == size && same_bytes(slot.packed.data(), in, size) ? &slot : nullptr;
}

// The box of GETIMAGE is the one the last image was put into, and nothing has
// been drawn since. The corners come in either order.
bool box_holds_put_back_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (!state.put_back_valid || state.put_back_frame != MACHINE.FRAME_SERIAL) return false;
    const int16_t left = state.put_back_x, right = state.put_back_x2, top = state.put_back_y, bottom = state.put_back_y2;
    return ((x1 == left && x2 == right) || (x1 == right && x2 == left)) &&
           ((y1 == top && y2 == bottom) || (y1 == bottom && y2 == top));
}

// The bits of a row's last byte that stand for no pixel of a box `width` wide.
uint8_t unused_bits(int width) { return static_cast<uint8_t>(0xFF >> (width - 8 * (row_bytes(width) - 1))); }

// An image can stand in for a reading of the screen under it when it lies wholly
// on the screen and holds nothing in the unused bits of its rows' last bytes,
// which a reading leaves clear. `last_bytes`, when not NOT_ALL_ROWS, is those
// bytes taken together, as put_rows found them on an image wholly on the screen.
bool reads_as_itself(int x0, int y0, int width, int height, const uint8_t* in, int last_bytes) {
    const uint8_t unused = unused_bits(width);
    if (last_bytes != NOT_ALL_ROWS) return (last_bytes & unused) == 0;
    if (x0 < 0 || y0 < 0 || x0 + width > SCREEN_WIDTH || y0 + height > SCREEN_HEIGHT) return false;
    const int bytes = row_bytes(width);
    if (unused == 0) return true;
    // All the last bytes taken together: an image put back has none set, so
    // stopping at the first one set would gain nothing.
    uint8_t set = 0;
    const uint8_t* last = in + 4 + bytes - 1;
    for (int row = 0; row < 4 * height; ++row, last += bytes) set |= *last;
    return (set & unused) == 0;
}

bool box_on_screen(int left, int top, int width, int height) {
    return left >= 0 && top >= 0 && left + width <= SCREEN_WIDTH && top + height <= SCREEN_HEIGHT;
}

// What every put ends with: the console's cells drawn over, the charge, the
// frame changed.
void end_put(int y0, int width, int height) {
    CONSOLE_CELLS_OVERDRAWN(y0, y0 + height - 1);
    MACHINE_CHARGE_WORK(WORK::IMAGE_CALL);
    MACHINE_CHARGE_WORK(WORK::IMAGE_PIXEL, static_cast<uint64_t>(width) * height);
    MACHINE_CHANGED();
}

void remember_put_back(int16_t x0, int16_t y0, int width, int height, const uint8_t* packed, uint32_t size) {
    state.put_back_valid = true;
    state.put_back_packed = packed;
    state.put_back_size = size;
    state.put_back_pixels = static_cast<uint32_t>(width * height);
    state.put_back_x = x0;
    state.put_back_y = y0;
    state.put_back_x2 = static_cast<int16_t>(x0 + width - 1);
    state.put_back_y2 = static_cast<int16_t>(y0 + height - 1);
    state.put_back_frame = MACHINE.FRAME_SERIAL;
}

// A put of an image not kept, or not wholly on the screen, or not plain.
[[gnu::noinline]] void put_unpacking(int16_t x0, int16_t y0, const uint8_t* in, int width, int height, uint16_t op,
                                     bool plain_put) {
    int last_bytes = NOT_ALL_ROWS;  // of a plain put, for reads_as_itself
    switch (op) {
        case XORPUT: put_rows<XORPUT>(x0, y0, width, height, in + 4); break;
        case ORPUT: put_rows<ORPUT>(x0, y0, width, height, in + 4); break;
        case ANDPUT: put_rows<ANDPUT>(x0, y0, width, height, in + 4); break;
        case NOTPUT: put_rows<NOTPUT>(x0, y0, width, height, in + 4); break;
        default: last_bytes = put_rows<NORMALPUT>(x0, y0, width, height, in + 4); break;
    }
    end_put(y0, width, height);
    state.put_back_valid = plain_put && reads_as_itself(x0, y0, width, height, in, last_bytes);
    if (!state.put_back_valid) return;
    const uint32_t size = graph_detail::IMAGE_BYTES(width, height);
    if (may_keep(width, height, size)) {
        // The screen's box now holds the image's pixels: the next put of it copies them.
        remember_put_back(x0, y0, width, height, keep_image<false>(in, size, x0, y0, width, height).packed.data(), size);
    } else {
        state.put_back_image.assign(in, in + size);
        remember_put_back(x0, y0, width, height, state.put_back_image.data(), size);
    }
}

#if VELMORIA_SSE2()
// 32 bytes of 0xFF, then 32 of 0: from 32 - n on, the first n bytes are 0xFF.
constexpr std::array<uint8_t, 64> FIRST_BYTES_SET = [] {
    std::array<uint8_t, 64> bytes{};
    for (int i = 0; i < 32; ++i) bytes[i] = 0xFF;
    return bytes;
}();

// The pixels of two groups, each group's eight in reverse order: then a byte
// mask of each plane's bit, moved to the top of each byte, is that plane's two
// bytes of the groups, the leftmost pixel in the high bit.
__m128i reverse_each_group(__m128i v) {
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0x1B), 0x1B);  // the four pairs of each group reversed
    return _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));  // and each pair
}

// The image of the slot's rows of pixels (`width` x `height`, colour bits
// only) packed into the slot, a row's sixteen pixels at a time.
void pack_kept_rows(KEPT_IMAGE& slot, int width, int height) {
    uint8_t* out = slot.packed.data();
    out[0] = static_cast<uint8_t>(width - 1);
    out[1] = 0;
    out[2] = static_cast<uint8_t>(height - 1);
    out[3] = 0;
    const int bytes = row_bytes(width);
    const __m128i inside_first = load_16(FIRST_BYTES_SET.data() + 32 - width);  // pixels past the box read as 0
    const __m128i inside_second = load_16(FIRST_BYTES_SET.data() + 48 - width);
    const uint8_t* row = slot.pixels.data();
    uint8_t* planes = out + 4;
    for (int y = 0; y < height; ++y, row += KEPT_WIDTH, planes += 4 * bytes) {
        const __m128i first = reverse_each_group(_mm_and_si128(load_16(row), inside_first));
        const __m128i second = reverse_each_group(_mm_and_si128(load_16(row + 16), inside_second));
        auto plane_bits = [&](int shift) {
            return static_cast<uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(first, shift))) |
                   static_cast<uint32_t>(_mm_movemask_epi8(_mm_slli_epi16(second, shift))) << 16;
        };
        // Each plane's four bytes; those past the row's `bytes` are written over
        // by the next plane, or lie in the room after the image.
        for (int plane = 0; plane < 4; ++plane) {
            const uint32_t bits = plane_bits(7 - plane);
            std::memcpy(planes + plane * bytes, &bits, sizeof bits);
        }
    }
}
#endif

// GETIMAGE of a box not just put back: the screen read, and the image kept.
[[gnu::noinline]] void read_and_keep(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* out) {
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int width = std::abs(x2 - x1) + 1, height = std::abs(y2 - y1) + 1;
    const uint32_t size = IMAGESIZE(x1, y1, x2, y2);
    if (!box_on_screen(left, top, width, height) || !may_keep(width, height, size)) {
        read_image(x1, y1, x2, y2, out);
        return;
    }
#if VELMORIA_SSE2()
    // A small box: its pixels kept first, and packed from there.
    KEPT_IMAGE& slot = kept_slot(out);
    if (state.put_back_packed == slot.packed.data()) state.put_back_valid = false;
    slot.spared_colour = -1;
    copy_rows<true>(slot.pixels.data(), KEPT_WIDTH, &pixel(left, top), SCREEN_WIDTH, width, height);
    pack_kept_rows(slot, width, height);
    slot.size = size;
    copy_bytes(out, slot.packed.data(), size);
#if defined(VELMORIA_CHECK_INVARIANTS)
    std::vector<uint8_t> read(size);
    read_image(x1, y1, x2, y2, read.data());
    if (std::memcmp(read.data(), out, size) != 0) {
        std::fputs("velmoria: GETIMAGE packed a small box unlike a reading of it\n", stderr);
        std::abort();
    }
#endif
#else
    read_image(x1, y1, x2, y2, out);
    keep_image<true>(out, size, left, top, width, height);
#endif
}

}  // namespace

namespace {

// GETIMAGE without the charge: returns the pixels it reads. `holds_it` says that
// `out` holds the image put back last already, byte for byte; `read`, when not
// null, is told whether the screen was read (and a small box on it kept).
uint64_t get_image(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t* out, bool holds_it,
                   bool* read = nullptr) {
    const bool afresh = !box_holds_put_back_image(x1, y1, x2, y2);
    if (read != nullptr) *read = afresh;
    if (afresh) {
        read_and_keep(x1, y1, x2, y2, out);
        return static_cast<uint64_t>(std::abs(x2 - x1) + 1) * static_cast<uint64_t>(std::abs(y2 - y1) + 1);
    }
    if (!holds_it) copy_bytes(out, state.put_back_packed, state.put_back_size);
#if defined(VELMORIA_CHECK_INVARIANTS)
    std::vector<uint8_t> reading(state.put_back_size);
    read_image(x1, y1, x2, y2, reading.data());
    if (std::memcmp(reading.data(), state.put_back_packed, reading.size()) != 0 ||
        std::memcmp(out, state.put_back_packed, reading.size()) != 0) {
        std::fputs("velmoria: GETIMAGE took an image put back that the screen no longer holds\n", stderr);
        std::abort();
    }
#endif
    return state.put_back_pixels;
}

}  // namespace

void GETIMAGE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* bitmap) {
    if (!graphics_on()) return;
    const uint64_t pixels = get_image(x1, y1, x2, y2, static_cast<uint8_t*>(bitmap), false);
    MACHINE_CHARGE_WORK(WORK::IMAGE_CALL);
    MACHINE_CHARGE_WORK(WORK::IMAGE_PIXEL, pixels);
}

namespace {

// The rows of a kept image wholly on the screen copied there, as a plain put of it.
void copy_kept_rows(const KEPT_IMAGE& kept, int16_t x0, int16_t y0, int width, int height,
                    [[maybe_unused]] const uint8_t* in) {
    if (height > KEPT_HEIGHT) __builtin_unreachable();  // so that the few rows go without a loop
    copy_rows<false>(&pixel(x0, y0), SCREEN_WIDTH, kept.pixels.data(), KEPT_WIDTH, width, height);
#if defined(VELMORIA_CHECK_INVARIANTS)
    // A plain put of the same image again changes nothing if the rows copied
    // are the ones unpacking gives.
    std::vector<uint8_t> copied(static_cast<std::size_t>(width * height));
    copy_rows<false>(copied.data(), width, &pixel(x0, y0), SCREEN_WIDTH, width, height);
    put_rows<NORMALPUT>(x0, y0, width, height, in + 4);
    std::vector<uint8_t> unpacked(copied.size());
    copy_rows<false>(unpacked.data(), width, &pixel(x0, y0), SCREEN_WIDTH, width, height);
    if (copied != unpacked) {
        std::fputs("velmoria: PUTIMAGE copied kept pixels that differ from the image's own\n", stderr);
        std::abort();
    }
#endif
}

// A plain put of a kept image wholly on the screen: its rows copied.
[[gnu::noinline]] void put_kept(const KEPT_IMAGE& kept, int16_t x0, int16_t y0, int width, int height,
                                const uint8_t* in) {
    copy_kept_rows(kept, x0, y0, width, height, in);
    end_put(y0, width, height);
    // A kept image came from a reading, or from a put of one that reads as itself.
    remember_put_back(x0, y0, width, height, kept.packed.data(), kept.size);
}

}  // namespace

void PUTIMAGE(int16_t x0, int16_t y0, const void* bitmap, uint16_t op) {
    if (!graphics_on()) return;
    const uint8_t* in = static_cast<const uint8_t*>(bitmap);
    const int width = (in[0] | (in[1] << 8)) + 1, height = (in[2] | (in[3] << 8)) + 1;
    const bool plain_put = op != XORPUT && op != ORPUT && op != ANDPUT && op != NOTPUT;
    const KEPT_IMAGE* kept = plain_put && box_on_screen(x0, y0, width, height) ? kept_image_of(in, width, height) : nullptr;
    if (kept != nullptr)
        put_kept(*kept, x0, y0, width, height, in);
    else
        put_unpacking(x0, y0, in, width, height, op, plain_put);
}

namespace {

// How many bits are set: std::popcount is a library call on the baseline x86-64
// target, which has no instruction for it.
uint32_t bits_set(uint32_t v) {
    v -= (v >> 1) & 0x55555555u;
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// Which of the 8 * `glyphs` (at most 32) pixels from `row` on are of colour
// `colour` (0..15): bit k for the k-th. `whole_rows` says that the 32 bytes from
// `row` on may be read, whatever the text's length.
uint32_t pixels_of_colour(const uint8_t* row, int glyphs, uint8_t colour, [[maybe_unused]] bool whole_rows) {
    const uint32_t inside = glyphs >= 4 ? ~uint32_t{0} : (uint32_t{1} << (8 * glyphs)) - 1;
#if VELMORIA_SSE2()
    if (whole_rows) {
        const __m128i colour_bits = _mm_set1_epi8(0x0F), wanted = _mm_set1_epi8(static_cast<char>(colour));
        auto matching = [&](const uint8_t* p) {
            return static_cast<uint32_t>(
                _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(load_16(p), colour_bits), wanted)));
        };
        return (matching(row) | matching(row + 16) << 16) & inside;
    }
#endif
    uint32_t bits = 0;
    for (int k = 0; k < 8 * glyphs; ++k)
        if ((row[k] & 0x0F) == colour) bits |= uint32_t{1} << k;
    return bits & inside;
}

// The spared pixels put back the way a caller would: PUTPIXEL by PUTPIXEL, row
// by row and left to right, found in the saved image (its colour planes).
void put_back_spared_by_steps(const uint8_t* image, int16_t left, int16_t top, int width, int height,
                              uint8_t colour) {
    const int box_width = (image[0] | (image[1] << 8)) + 1, box_height = (image[2] | (image[3] << 8)) + 1;
    const int bytes = row_bytes(box_width);
    width = std::min(width, box_width);
    height = std::min(height, box_height);
    for (int gy = 0; gy < height; ++gy) {
        const uint8_t* row = image + 4 + static_cast<std::size_t>(gy) * 4 * bytes;
        for (int gx = 0; gx < width; ++gx) {
            const uint8_t bit = static_cast<uint8_t>(0x80 >> (gx % 8));
            uint8_t c = 0;
            for (int plane = 0; plane < 4; ++plane)
                if (row[plane * bytes + gx / 8] & bit) c |= static_cast<uint8_t>(1 << plane);
            if (c == colour) PUTPIXEL(static_cast<int16_t>(left + gx), static_cast<int16_t>(top + gy), colour);
        }
    }
}

// The spared pixels of a text's eight rows from `at` on (bit k of a row for its
// k-th pixel) put back in their colour.
void put_back_spared(uint8_t* at, const std::array<uint32_t, 8>& rows, uint8_t colour) {
    for (int gy = 0; gy < 8; ++gy)
        for (uint32_t bits = rows[gy]; bits != 0; bits &= bits - 1) at[gy * SCREEN_WIDTH + std::countr_zero(bits)] = colour;
}

#if VELMORIA_SSE2()
// A kept box's rows put back at `at` (wholly on the screen) with a default-font
// text of GLYPHS over the first 8 * GLYPHS pixels of its first eight rows, in
// one pass, as the rows' copy and then the text would leave them. Each row's
// pixels right of the text go first, as pieces that may reach back over it,
// and the text's then over them, worked out from the kept pixels: nothing just
// stored is read back.
template <int GLYPHS>
void put_kept_rows_under_text(uint8_t* at, const uint8_t* kept, int width, int height, const uint8_t* c,
                              uint8_t colour_number) {
    constexpr int TEXT_WIDTH = 8 * GLYPHS;
    copy_rows<false>(at + 8 * SCREEN_WIDTH, SCREEN_WIDTH, kept + 8 * KEPT_WIDTH, KEPT_WIDTH, width, height - 8);
    const __m128i colour_2 = _mm_set1_epi8(static_cast<char>(colour_number));
    const uint64_t colour = colour_number * EACH_PIXEL;
    std::array<const uint64_t*, GLYPHS> masks;
    for (int i = 0; i < GLYPHS; ++i) masks[i] = GLYPH_MASKS[c[i]].data();
    const bool right = width > TEXT_WIDTH, wide = width >= 16, wider = width - 16 > TEXT_WIDTH;
    for (int gy = 0; gy < 8; ++gy) {
        uint8_t* const p = at + gy * SCREEN_WIDTH;
        const uint8_t* const q = kept + gy * KEPT_WIDTH;
        if (right) {
            if (wide) {
                store_16(p + width - 16, load_16(q + width - 16));
                if (wider) store_16(p + TEXT_WIDTH, load_16(q + TEXT_WIDTH));
            } else {
                STORE_PIXELS(p + width - 8, LOAD_PIXELS(q + width - 8));
            }
        }
        for (int i = 0; i + 2 <= GLYPHS; i += 2) {
            const __m128i mask = _mm_set_epi64x(static_cast<long long>(masks[i + 1][gy]), static_cast<long long>(masks[i][gy]));
            store_16(p + 8 * i, _mm_or_si128(_mm_andnot_si128(mask, load_16(q + 8 * i)), _mm_and_si128(mask, colour_2)));
        }
        if constexpr (GLYPHS % 2 == 1) {
            const uint64_t mask = masks[GLYPHS - 1][gy];
            STORE_PIXELS(p + TEXT_WIDTH - 8, (LOAD_PIXELS(q + TEXT_WIDTH - 8) & ~mask) | (colour & mask));
        }
    }
}
#endif

// The same for a text of any length (8 * its length at most `width`).
void put_kept_rows_under_text(uint8_t* at, const uint8_t* kept, int width, int height, std::string_view text,
                              uint8_t colour_number) {
#if VELMORIA_SSE2()
    const uint8_t* const c = reinterpret_cast<const uint8_t*>(text.data());
    switch (text.size()) {
        case 1: return put_kept_rows_under_text<1>(at, kept, width, height, c, colour_number);
        case 2: return put_kept_rows_under_text<2>(at, kept, width, height, c, colour_number);
        case 3: return put_kept_rows_under_text<3>(at, kept, width, height, c, colour_number);
        case 4: return put_kept_rows_under_text<4>(at, kept, width, height, c, colour_number);
        default: break;
    }
#endif
    copy_rows<false>(at, SCREEN_WIDTH, kept, KEPT_WIDTH, width, height);
    draw_text_by_rows(at, text, colour_number);
}

// The change a map figure makes most: a number of as many digits as before, in
// the box it was shown in, its image kept and what the text spares there known.
// The box's rows go back from the kept pixels with the text over them in one
// pass, the save area already holds what a reading gives, and the spared
// pixels go back as ever: the pixels, saved bytes, cells and charge of the
// calls, with none of the lookups in between. False, with nothing done, for any
// other change.
[[gnu::flatten]] bool figure_in_place(uint8_t* save, int16_t x1, int16_t y1, int16_t x2, int16_t y2, std::string_view text,
                     uint8_t spared_colour) {
    const int glyphs = static_cast<int>(text.size());
    const int width = x2 - x1 + 1, height = y2 - y1 + 1;
    if (glyphs == 0 || 8 * glyphs > width || height < 8 || width > KEPT_WIDTH || height > KEPT_HEIGHT ||
        !box_on_screen(x1, y1, width, height) || (save[0] | (save[1] << 8)) != width - 1 ||
        (save[2] | (save[3] << 8)) != height - 1 || state.font != DEFAULTFONT || state.char_size > 1 ||
        state.direction != HORIZDIR) [[unlikely]]
        return false;
    const uint32_t size = graph_detail::IMAGE_BYTES(width, height);
    KEPT_IMAGE& slot = kept_slot(save);
    if (size < KEPT_MIN_SIZE || slot.size != size || slot.spared_colour != spared_colour ||
        slot.spared_glyphs != glyphs || !same_bytes(slot.packed.data(), save, size)) [[unlikely]]
        return false;
    uint8_t* const at = &pixel(x1, y1);
    put_kept_rows_under_text(at, slot.pixels.data(), width, height, text, state.colour);
    if (slot.spared_count != 0) put_back_spared(at, slot.spared_rows, spared_colour);
    CONSOLE_CELLS_OVERDRAWN(y1, y2);  // the text's rows lie in the box
    MACHINE_CHANGED();
    remember_put_back(x1, y1, width, height, slot.packed.data(), size);
    MACHINE_CHANGED();
    const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    MACHINE_CHARGE_NANOSECONDS(2 * (WORK_NANOSECONDS(WORK::IMAGE_CALL) + WORK_NANOSECONDS(WORK::IMAGE_PIXEL, pixels)) +
                               WORK_NANOSECONDS(WORK::GRAPH_TEXT_CALL) +
                               WORK_NANOSECONDS(WORK::GRAPH_TEXT_PIXEL, 64 * static_cast<uint64_t>(glyphs)) +
                               WORK_NANOSECONDS(WORK::PIXEL, slot.spared_count));
    return true;
}

// Any other change of a saved box: the put and the read, each found kept or
// not, the text, and the spared pixels found in the image just saved.
[[gnu::noinline]] void text_over_saved_box_otherwise(const void* earlier, int16_t earlier_x, int16_t earlier_y,
                                                     int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* save,
                                                     std::string_view text, uint16_t spared) {
    uint8_t* out = static_cast<uint8_t*>(save);
    const uint8_t spared_colour = static_cast<uint8_t>(spared & 0x0F);
    const int glyphs = static_cast<int>(text.size());
    const int width = x2 - x1 + 1, height = y2 - y1 + 1;
    const bool in_one_step = x1 <= x2 && y1 <= y2 && box_on_screen(x1, y1, width, height) &&
                             may_keep(width, height, IMAGESIZE(x1, y1, x2, y2)) &&
                             (glyphs == 0 || (state.font == DEFAULTFONT && state.char_size <= 1 &&
                                              state.direction == HORIZDIR && 8 * glyphs <= width && 8 <= height));
    if (!in_one_step) {
        if (earlier != nullptr) PUTIMAGE(earlier_x, earlier_y, earlier, NORMALPUT);
        GETIMAGE(x1, y1, x2, y2, save);
        if (text.empty()) return;
        const int16_t left = std::min(x1, x2), top = std::min(y1, y2);
        OUTTEXTXY(left, top, text);
        put_back_spared_by_steps(out, left, top, TEXTWIDTH(text), TEXTHEIGHT(text), spared_colour);
        return;
    }
    // The steps' charges summed, and charged at the end.
    uint64_t ns = 0;
    bool holds_it = false;             // `save` holds the image put back, which the box now reads as
    KEPT_IMAGE* background = nullptr;  // a slot whose pixels are the box's now
    if (earlier != nullptr) {
        const uint8_t* in = static_cast<const uint8_t*>(earlier);
        const int put_width = (in[0] | (in[1] << 8)) + 1, put_height = (in[2] | (in[3] << 8)) + 1;
        KEPT_IMAGE* kept = box_on_screen(earlier_x, earlier_y, put_width, put_height)
                               ? kept_image_of(in, put_width, put_height)
                               : nullptr;
        if (kept == nullptr) {
            PUTIMAGE(earlier_x, earlier_y, earlier, NORMALPUT);  // charged on its own, first as ever
        } else {
            copy_kept_rows(*kept, earlier_x, earlier_y, put_width, put_height, in);
            CONSOLE_CELLS_OVERDRAWN(earlier_y, earlier_y + put_height - 1);
            ns += WORK_NANOSECONDS(WORK::IMAGE_CALL) +
                  WORK_NANOSECONDS(WORK::IMAGE_PIXEL, static_cast<uint64_t>(put_width) * put_height);
            MACHINE_CHANGED();
            remember_put_back(earlier_x, earlier_y, put_width, put_height, kept->packed.data(), kept->size);
            holds_it = in == out;  // and its bytes are the kept ones
            // The same box again (a figure of as many digits): its pixels are the kept ones.
            if (holds_it && earlier_x == x1 && earlier_y == y1 && put_width == width && put_height == height)
                background = kept;
        }
    }
    bool read = false;
    ns += WORK_NANOSECONDS(WORK::IMAGE_CALL) +
          WORK_NANOSECONDS(WORK::IMAGE_PIXEL, get_image(x1, y1, x2, y2, out, holds_it, &read));
    if (read) background = &kept_slot(out);  // a small box on the screen, read: kept
    if (glyphs != 0) {
        uint8_t* const at = &pixel(x1, y1);
        // The pixels to spare, as the image just saved holds them.
        std::array<uint32_t, 8> spared_rows;
        uint32_t spared_count = 0;
        if (background != nullptr) {
            KEPT_IMAGE& slot = *background;
            if (slot.spared_colour != spared_colour || slot.spared_glyphs != glyphs) {
                slot.spared_count = 0;
                for (int gy = 0; gy < 8; ++gy) {
                    const uint8_t* row = slot.pixels.data() + gy * KEPT_WIDTH;
                    slot.spared_rows[gy] = pixels_of_colour(row, glyphs, spared_colour, true);
                    slot.spared_count += bits_set(slot.spared_rows[gy]);
                }
                slot.spared_colour = static_cast<int8_t>(spared_colour);
                slot.spared_glyphs = static_cast<uint8_t>(glyphs);
            }
            spared_rows = slot.spared_rows;
            spared_count = slot.spared_count;
        } else {
            // Reading 32 pixels a row stays inside the screen but in its last rows.
            const bool whole_rows = y1 + 8 < SCREEN_HEIGHT || x1 + 32 <= SCREEN_WIDTH;
            for (int gy = 0; gy < 8; ++gy) {
                spared_rows[gy] = pixels_of_colour(at + gy * SCREEN_WIDTH, glyphs, spared_colour, whole_rows);
                spared_count += bits_set(spared_rows[gy]);
            }
        }
        draw_text_by_rows(at, text, state.colour);
        CONSOLE_CELLS_OVERDRAWN(y1, y1 + 7);  // the spared pixels lie in these rows too
        if (spared_count != 0) put_back_spared(at, spared_rows, spared_colour);
        ns += WORK_NANOSECONDS(WORK::GRAPH_TEXT_CALL) +
              WORK_NANOSECONDS(WORK::GRAPH_TEXT_PIXEL, 64 * static_cast<uint64_t>(glyphs)) +
              WORK_NANOSECONDS(WORK::PIXEL, spared_count);
        MACHINE_CHANGED();
    }
    MACHINE_CHARGE_NANOSECONDS(ns);
}

}  // namespace

void TEXT_OVER_SAVED_BOX(const void* earlier, int16_t earlier_x, int16_t earlier_y, int16_t x1, int16_t y1,
                         int16_t x2, int16_t y2, void* save, std::string_view text, uint16_t spared) {
    if (!graphics_on()) return;
    if (earlier == save && earlier_x == x1 && earlier_y == y1 &&
        figure_in_place(static_cast<uint8_t*>(save), x1, y1, x2, y2, text, static_cast<uint8_t>(spared & 0x0F)))
        [[likely]] return;
    text_over_saved_box_otherwise(earlier, earlier_x, earlier_y, x1, y1, x2, y2, save, text, spared);
}
