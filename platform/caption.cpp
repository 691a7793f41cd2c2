#include "platform/caption.h"

#include "platform/machine.h"

namespace {
std::string caption{DEFAULT_CAPTION};
}

void SET_CAPTION(std::string_view text) {
    if (caption == text) return;
    caption.assign(text);  // in the room the last one had
    CURRENT_BACKEND().CAPTION_CHANGED();
}

const std::string& CURRENT_CAPTION() { return caption; }
