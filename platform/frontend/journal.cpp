// The journal: listens to the machine's input and the random source's seeds
// and writes each as a line of a headless script the moment it arrives.
#include "platform/frontend/journal.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/libraries/system.h"
#include "platform/machine/keys.h"
#include "platform/machine/machine.h"

#ifndef VELMORIA_VERSION
// A build that does not define the macro still compiles, and its journals then name their version
// as "unknown".
#define VELMORIA_VERSION "unknown"
#endif

// The extern declaration in the header gives this constant external linkage; const alone would
// keep it to this file.
const std::string_view JOURNAL_PROGRAM_VERSION = VELMORIA_VERSION;

namespace {

// Null while no journal is being written; write_line drops its line then, so the listeners need no
// check of their own.
std::FILE* journal = nullptr;
// The starting value stands for no read at all, so even an input at read 0 gets its `at` line.
uint64_t last_at = UINT64_MAX;  // the read of the last `at` line written
// The mouse as the journal last wrote it, to write only what changed.
int16_t mouse_x = 0, mouse_y = 0;
bool mouse_left = false, mouse_right = false;

// One whole line, flushed: a kill leaves the journal readable up to it.
void write_line(const std::string& line) {
    if (!journal) return;
    if (std::fputs(line.c_str(), journal) < 0 || std::fputc('\n', journal) < 0 || std::fflush(journal) != 0) {
        std::fprintf(stderr, "velmoria: cannot write the journal any further; the rest of the session is not recorded\n");
        // Closing and clearing the handle here makes every later line a no-op, and lets
        // JOURNAL_START see that its opening lines failed.
        std::fclose(journal);
        journal = nullptr;
    }
}

// Inputs of the same read go under one `at` line.
void write_moment() {
    // Two keys taken at read 57 give one "at 57" with two `key` lines under it.
    if (MACHINE.INPUT_READS == last_at) return;
    last_at = MACHINE.INPUT_READS;
    write_line("at " + std::to_string(last_at));
}

void button_line(const char* button, bool was, bool now) {
    if (was != now) write_line(std::string(now ? "press " : "release ") + button);
}

// The moment goes first, since the lines below it belong to that read. For the mouse, the position
// is written ahead of the buttons, so a press stands after the move that led to it.
void on_input(INPUT_KIND kind, uint16_t key_word) {
    write_moment();
    if (kind == INPUT_KIND::KEY) {
        write_line("key " + JOURNAL_KEY_NAME(key_word));
        return;
    }
    if (MACHINE.MOUSE_X != mouse_x || MACHINE.MOUSE_Y != mouse_y)
        write_line("mouse " + std::to_string(MACHINE.MOUSE_X) + " " + std::to_string(MACHINE.MOUSE_Y));
    button_line("left", mouse_left, MACHINE.MOUSE_LEFT);
    button_line("right", mouse_right, MACHINE.MOUSE_RIGHT);
    mouse_x = MACHINE.MOUSE_X;
    mouse_y = MACHINE.MOUSE_Y;
    mouse_left = MACHINE.MOUSE_LEFT;
    mouse_right = MACHINE.MOUSE_RIGHT;
}

// Gets no `at` line of its own, so it stands under whatever was written last.
void on_seed(uint32_t seed) { write_line("clock-seed " + std::to_string(seed)); }

// If the journal was already stopped, the closing comment is dropped and the second stop does
// nothing.
void at_exit() {
    write_line("# the session ended here");
    JOURNAL_STOP();
}

}  // namespace

bool JOURNAL_START(const std::string& path, bool use_mouse, bool comfort, std::string& error, uint16_t challengers) {
    JOURNAL_STOP();
    journal = std::fopen(path.c_str(), "w");
    if (!journal) {
        error = "cannot write the journal " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    write_line("journal velmoria " + std::string(JOURNAL_PROGRAM_VERSION));
    write_line("# Every input the session took, at the input read it arrived at; replay with");
    write_line("# velmoria --headless --script FILE, or in the window with velmoria --replay FILE.");
    if (auto seed = FIXED_SEED()) write_line("seed " + std::to_string(*seed));
    write_line(use_mouse ? "use-mouse yes" : "use-mouse no");
    write_line(comfort ? "comfort yes" : "comfort no");
    if (challengers != 0) {
        std::string players;
        // Bits 1 to 15 are read: 0x000A gives "challengers 1,3".
        for (int p = 1; p < 16; ++p)
            if (challengers & (1U << p)) players += (players.empty() ? "" : ",") + std::to_string(p);
        write_line("challengers " + players);
    }
    // One check covers all the opening lines, because write_line clears the handle at the first
    // failure.
    if (!journal) {
        error = "cannot write the journal " + path;
        return false;
    }
    // Each journal starts from the machine's present mouse state, so its first mouse lines tell
    // only what changed since then.
    last_at = UINT64_MAX;
    mouse_x = MACHINE.MOUSE_X;
    mouse_y = MACHINE.MOUSE_Y;
    mouse_left = MACHINE.MOUSE_LEFT;
    mouse_right = MACHINE.MOUSE_RIGHT;
    SET_INPUT_LISTENER(on_input);
    SET_SEED_LISTENER(on_seed);
    // The exit handler is registered once per process, however many journals are started.
    static bool exit_hook = false;
    if (!exit_hook) std::atexit(at_exit);
    exit_hook = true;
    return true;
}

void JOURNAL_NOTE_CLOSE() {
    if (!journal) return;
    write_moment();
    write_line("close");
}

void JOURNAL_STOP() {
    // Harmless without a journal, which is why JOURNAL_START can call it first.
    SET_INPUT_LISTENER(nullptr);
    SET_SEED_LISTENER(nullptr);
    if (journal) std::fclose(journal);
    journal = nullptr;
}

// The low byte is the character and the high byte the scan code: 0x1E61 is character 0x61, "a",
// with scan code 0x1E.
std::string JOURNAL_KEY_NAME(uint16_t key_word) {
    const KEY_CODE key{static_cast<uint8_t>(key_word & 0xFF), static_cast<uint8_t>(key_word >> 8)};
    if (auto name = NAME_OF_KEY(key)) return std::string(*name);
    if (key.CHARACTER > 32 && key.CHARACTER < 127) {
        KEY_CODE typed = KEY_FOR_CHARACTER(key.CHARACTER);
        // The bare character is used only if looking it up gives the same scan code; the same
        // character from another key falls through to the hex form.
        if (typed.SCAN == key.SCAN) return std::string(1, static_cast<char>(key.CHARACTER));
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%04X", static_cast<unsigned>(key_word));
    return hex;
}
