// Snapshots of what the screen shows: text lines, RGB pixels and PNG files.
#include "platform/machine/snapshot.h"

// The browser build has no libpng: its screenshots are the browser's own.
#ifndef VELMORIA_NO_PNG
#include <png.h>
#endif

#include <cstdio>

#include "platform/machine/cp437.h"
#include "platform/machine/fonts.h"
#include "platform/machine/machine.h"

namespace {

// Both sources hold a character byte followed by an attribute byte per cell, so TEXT_ROW can read
// either one the same way.
const uint8_t* shown_cells() {
    return MACHINE.GRAPHICS_ON ? MACHINE.GRAPHICS_TEXT.data() : ACTIVE_TEXT_MEMORY();
}

}  // namespace

std::string TEXT_ROW(int row) {
    std::string line;
    // Rows count from 1, and a row outside the screen gives an empty string rather than a line of
    // blanks.
    if (row < 1 || row > TEXT_ROWS) return line;
    const uint8_t* cells = shown_cells() + (row - 1) * TEXT_COLUMNS * 2;
    for (int x = 0; x < TEXT_COLUMNS; ++x) {
        uint8_t c = cells[x * 2];
        // Character 0 becomes a space, so a cleared cell keeps its column and no NUL byte ends up
        // in the text.
        APPEND_UTF8(line, c == 0 ? U' ' : CP437_TO_UNICODE[c]);
    }
    return line;
}

std::string TEXT_SNAPSHOT() {
    std::string text;
    for (int row = 1; row <= TEXT_ROWS; ++row) {
        text += TEXT_ROW(row);
        text += '\n';
    }
    return text;
}

uint32_t EGA_RGB(uint8_t value) {
    // rgbRGB: the upper-case bits give two thirds of a gun, the lower-case one third.
    auto gun = [value](int primary, int secondary) {
        // For example, value 0x14 has bits 4 and 2 set: red gets 0xAA from bit 2, green 0x55 from
        // bit 4 and blue nothing, which makes 0xAA5500.
        return ((value >> primary) & 1) * 0xAAu + ((value >> secondary) & 1) * 0x55u;
    };
    return (gun(2, 5) << 16) | (gun(1, 4) << 8) | gun(0, 3);
}

void RENDER_SCREEN(std::vector<uint32_t>& pixels) {
    pixels.assign(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    uint32_t colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = EGA_RGB(MACHINE.PALETTE[i]);
    if (MACHINE.GRAPHICS_ON) {
        // The mask keeps the index inside the sixteen colours whatever the upper bits of a
        // framebuffer byte hold.
        for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) pixels[i] = colours[MACHINE.FRAMEBUFFER[i] & 0x0F];
        return;
    }
    const uint8_t* cells = ACTIVE_TEXT_MEMORY();
    for (int row = 0; row < TEXT_ROWS; ++row) {
        for (int column = 0; column < TEXT_COLUMNS; ++column) {
            uint8_t c = cells[(row * TEXT_COLUMNS + column) * 2];
            uint8_t attribute = cells[(row * TEXT_COLUMNS + column) * 2 + 1];
            uint32_t fg = colours[attribute & 0x0F], bg = colours[attribute >> 4];  // bit 7: bright background
            for (int y = 0; y < CELL_HEIGHT; ++y) {
                uint8_t bits = FONT_8X14[c][y];
                uint32_t* p = &pixels[(row * CELL_HEIGHT + y) * SCREEN_WIDTH + column * CELL_WIDTH];
                for (int x = 0; x < CELL_WIDTH; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
            }
        }
    }
}

#ifdef VELMORIA_NO_PNG
bool WRITE_PNG(const std::string&, const std::vector<uint32_t>&, int, int) { return false; }
#else
bool WRITE_PNG(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height) {
    // The size is multiplied as size_t, so large dimensions do not overflow int. A longer buffer
    // is accepted and its extra pixels are ignored.
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<std::size_t>(width) * height) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        std::fclose(f);
        return false;
    }
    std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
    // libpng reports a failure by jumping back here, so this branch must release everything opened
    // so far. The row buffer is built before this point so that the early return still destroys
    // it. A partly written file stays on disk.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            row[x * 3] = static_cast<png_byte>(p >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(p);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Buffered data may fail to reach the disk only at the flush, so the result is taken here,
    // while the file is still open. fclose stands first in the return so that the file is closed
    // even after an error.
    bool ok = std::fflush(f) == 0 && !std::ferror(f);
    return std::fclose(f) == 0 && ok;
}
#endif

bool WRITE_PNG_SNAPSHOT(const std::string& path) {
    std::vector<uint32_t> pixels;
    RENDER_SCREEN(pixels);
    return WRITE_PNG(path, pixels, SCREEN_WIDTH, SCREEN_HEIGHT);
}

bool WRITE_TEXT_SNAPSHOT(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::string text = TEXT_SNAPSHOT();
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The flush comes before ok in the test so that it runs even after a short write.
    ok = std::fflush(f) == 0 && ok;
    return std::fclose(f) == 0 && ok;
}
