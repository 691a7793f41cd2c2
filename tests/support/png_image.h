#pragma once
// A PNG the program wrote (--final-png, snap-png), read back as RGB pixels.
#include <png.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct IMAGE {
    int WIDTH = 0, HEIGHT = 0;
    std::vector<uint8_t> RGB;
    bool operator==(const IMAGE&) const = default;
    uint32_t AT(int x, int y) const {
        const uint8_t* p = &RGB[3 * (static_cast<std::size_t>(y) * WIDTH + x)];
        return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    // How many pixels of rows top..bottom differ from `other`'s (of the same size).
    int DIFFERENT_IN_ROWS(const IMAGE& other, int top, int bottom) const {
        int count = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = 0; x < WIDTH; ++x) count += AT(x, y) != other.AT(x, y);
        return count;
    }
};

// An empty image when the file cannot be read as a PNG.
inline IMAGE READ_PNG(const std::string& path) {
    IMAGE image;
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
    png.format = PNG_FORMAT_RGB;
    image.RGB.resize(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, image.RGB.data(), 0, nullptr)) {
        image.WIDTH = static_cast<int>(png.width);
        image.HEIGHT = static_cast<int>(png.height);
    }
    png_image_free(&png);
    return image;
}
