#include "platform/frontend/caption.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace {
std::string caption{DEFAULT_CAPTION};
// What the caption is made from when a maker set it (else null), and whether
// it is still to be made.
CAPTION_MAKER made_by = nullptr;
uint64_t made_from = 0;
bool to_be_made = false;

void make_caption() {
    if (!to_be_made) return;
    made_by(made_from, caption);  // in the room the last one had
    to_be_made = false;
}
}  // namespace

void SET_CAPTION(std::string_view text) {
    make_caption();
    made_by = nullptr;
    if (caption == text) return;
    caption.assign(text);  // in the room the last one had
    CURRENT_BACKEND().CAPTION_CHANGED();
}

void SET_CAPTION_MADE(CAPTION_MAKER make, uint64_t key) {
    if (made_by == make && made_from == key) return;  // the same caption
    if (made_by != make) {
        // After a caption of text or of another maker: compared as text, once.
        make_caption();
        std::string text;
        make(key, text);
        made_by = make;
        made_from = key;
        to_be_made = false;
        if (caption == text) return;
        caption = std::move(text);
    } else {
        made_from = key;
        to_be_made = true;
    }
    CURRENT_BACKEND().CAPTION_CHANGED();
}

const std::string& CURRENT_CAPTION() {
    make_caption();
    return caption;
}

std::string ASCII_CAPTION(std::string_view text) {
    std::string ascii;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ascii += text[i++];
            continue;
        }
        std::size_t length = 1;  // a stray continuation byte stands alone
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        const std::string_view character = text.substr(i, length);
        ascii += character == "\u2013" || character == "\u2014" ? '-' : '?';
        i += std::min(length, text.size() - i);
    }
    return ascii;
}
