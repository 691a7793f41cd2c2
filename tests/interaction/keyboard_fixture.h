#pragma once
// Shared pieces of the keyboard tests: a scratch directory, the typist of
// tests/support/scripted_input.h, and a small game on the built-in world.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "console/scrnout.h"
#include "display/map_screen.h"
#include "display/pointer.h"
#include "game/turn_cycle.h"
#include "interaction/turn_commands.h"
#include "game/world_data.h"
#include "game/world_file.h"
#include "platform/machine/keys.h"
#include "tests/support/game_state.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/scripted_input.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"
#include "platform/libraries/system.h"

inline bool SHOWN(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// A fresh machine and the built-in world with a three-player game on it: the
// regions dealt round (region r to player (r - 1) mod 3 + 1) with 3 armies
// each, player 1 human, every prompt by keyboard.
class KeyboardTest : public ::testing::Test {
protected:
    SCRATCH_DIR scratch;
    TYPIST typist;

    void SetUp() override {
        MACHINE_RESET();
        SET_BACKEND(&typist);
        SET_RANDOM_HOOK({});
        SCRNOUT_INIT();
        WORLD_DATA_INIT();
        GAME_HISTORY = GAME_HISTORY_ARRAY{};
        REGIONS = REG_REC_ARRAY{};
        PLAYERS = PLAYER_REC_ARRAY{};
        CONTS = CONT_BYTE_ARRAY{};
        REG_DANGER = REG_INTEGER_ARRAY{};
        GAME.NUM_PLAYERS = 3;
        GAME.HUMAN_PLAYER = 1;
        GAME.PREV_HUMAN = 1;
        GAME.SIMULATION_MODE = false;
        GAME.RETREAT_ALLOWED = false;
        GAME.END_CONDITION = 42;
        GAME.LEVEL = 1;
        GAME.TURN = 1;
        GAME.MEGAPOWER = 0;
        GAME.MEGA_COUNT = 0;
        GAME.NUM_MOVE_ARMIES = 5;
        CURR_PLAYER = 1;
        PLAYER_ATTACK = false;
        CARD_GIVEN = false;
        DEL_FACTOR = 0;
        WAITS = false;
        QUIT = false;
        USING_MOUSE = false;
        for (int16_t r = 1; r <= MAX_REG; ++r) SET_REGION(r, static_cast<int16_t>((r - 1) % 3 + 1), 3);
    }
    // The map screen of the game, drawn from the map picture the build made.
    void ON_MAP_SCREEN() {
        std::filesystem::copy_file(VELMORIA_RUN_DIR "/world90.map", "world90.map",
                                   std::filesystem::copy_options::overwrite_existing);
        REDRAW_MAP();
    }
    // Every region shows its own number (or, with `armies`, its army count).
    static bool FIGURES_SHOW_REGION_NUMBERS() {
        for (int16_t r = 1; r <= MAX_REG; ++r)
            if (SAVE_AREA[r].VALUE != r) return false;
        return true;
    }
    static bool FIGURES_SHOW_ARMIES() {
        for (int16_t r = 1; r <= MAX_REG; ++r)
            if (SAVE_AREA[r].VALUE != REGIONS[r].ARMIES) return false;
        return true;
    }

    void TearDown() override {
        SET_RANDOM_HOOK({});
        SET_BACKEND(nullptr);
    }
};
