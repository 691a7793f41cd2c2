// velmoria: starts the machine with the backend chosen on the command line and
// runs the game's program body. Options never change the game's rules.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "program/program.h"
#include "game/trace.h"
#include "platform/headless/headless.h"
#include "platform/machine.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/system.h"

namespace {

void usage(std::FILE* out) {
    std::fputs(
        "usage: velmoria [--headless --script FILE [--final-text FILE] [--final-png FILE]]\n"
        "                [--seed N] [--trace FILE] [--speed N] [--fullscreen]\n", out);
}

[[noreturn]] void bad_argument(const std::string& message) {
    std::fprintf(stderr, "velmoria: %s (try --help)\n", message.c_str());
    std::exit(2);
}

bool parse_number(const char* text, long long low, long long high, long long& value) {
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    HEADLESS_OPTIONS headless_options;
    WINDOW_OPTIONS window_options;
    std::optional<uint32_t> seed;
    std::string trace_path;

    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) bad_argument(std::string(name) + " needs a value");
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return 0;
        } else if (arg == "--headless") {
            headless = true;
        } else if (arg == "--script") {
            headless_options.SCRIPT_PATH = value("--script");
        } else if (arg == "--final-text") {
            headless_options.FINAL_TEXT = value("--final-text");
        } else if (arg == "--final-png") {
            headless_options.FINAL_PNG = value("--final-png");
        } else if (arg == "--seed") {
            long long v;
            if (!parse_number(value("--seed"), 0, 4294967295LL, v)) bad_argument("--seed takes a number from 0 to 4294967295");
            seed = static_cast<uint32_t>(v);
        } else if (arg == "--trace") {
            trace_path = value("--trace");
        } else if (arg == "--speed") {
            long long v;
            if (!parse_number(value("--speed"), 0, 100, v)) bad_argument("--speed takes a number from 0 (unthrottled) to 100");
            window_options.SPEED = static_cast<int>(v);
        } else if (arg == "--fullscreen") {
            window_options.FULLSCREEN = true;
        } else {
            bad_argument("unknown option " + arg);
        }
    }
    if (headless && headless_options.SCRIPT_PATH.empty()) bad_argument("--headless needs --script FILE");
    if (!headless && !headless_options.SCRIPT_PATH.empty()) bad_argument("--script goes with --headless");

    SET_FIXED_SEED(seed);
    if (!trace_path.empty() && !TRACE_OPEN(trace_path)) {
        std::fprintf(stderr, "velmoria: cannot write the trace file %s\n", trace_path.c_str());
        return 2;
    }

    std::unique_ptr<BACKEND> backend;
    std::string error;
    if (headless) {
        backend = MAKE_HEADLESS_BACKEND(headless_options, error);
        if (!backend) {
            std::fprintf(stderr, "velmoria: %s\n", error.c_str());
            return HEADLESS_SCRIPT_ERROR;
        }
    } else {
        backend = MAKE_WINDOW_BACKEND(window_options, error);
        if (!backend) {
            std::fprintf(stderr, "velmoria: cannot open a window (%s); try --headless --script FILE\n",
                         error.c_str());
            return 1;
        }
    }
    MACHINE_RESET();
    SET_BACKEND(backend.get());
    INSTALL_RUNTIME_ERROR_TRAPS();
    START_UNITS();
    PROGRAM_BODY();
}
