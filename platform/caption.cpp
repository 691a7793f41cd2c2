#include "platform/caption.h"

#include "platform/machine.h"

namespace {
std::string caption{DEFAULT_CAPTION};
}

void SET_CAPTION(std::string_view text) {
    if (caption == text) return;
    caption = std::string(text);
    CURRENT_BACKEND().CAPTION_CHANGED();
}

const std::string& CURRENT_CAPTION() { return caption; }
