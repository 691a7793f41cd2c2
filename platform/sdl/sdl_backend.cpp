// Placeholder until the window backend is built.
#include "platform/sdl/sdl_backend.h"

std::unique_ptr<BACKEND> MAKE_WINDOW_BACKEND(const WINDOW_OPTIONS&, std::string& error) {
    error = "the window backend is not built yet";
    return nullptr;
}
