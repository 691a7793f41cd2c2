#pragma once
// A game of the turn cycle's tests: the built-in world with nobody holding
// anything, a simulation that ends at 30 regions. Players without regions have
// turns that do nothing, which lets the rotation and the round's end be watched
// without any computer player deciding anything.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/turn_cycle.h"
#include "game/world_data.h"
#include "platform/machine/machine.h"

class TURN_CYCLE_TEST : public ::testing::Test {
protected:
    void SetUp() override {
        MACHINE_RESET();
        WORLD_DATA_INIT();
        GAME = GAME_DATA_REC{};
        REGIONS = REG_REC_ARRAY{};
        PLAYERS = PLAYER_REC_ARRAY{};
        QUIT = false;
        PLAYER_ATTACK = false;
        GAME.PLAYER_ATTRIBS = DEFAULT_PLAYER_ATTRIBS;
        GAME.END_CONDITION = 30;
        SIMULATION(true);
    }

    static void SIMULATION(bool on) {
        GAME.SIMULATION_MODE = on;
        if (on) GAME.HUMAN_PLAYER = 0;
    }
    static void GIVE_REGIONS(int16_t player, int16_t count) {
        PLAYERS[player].REGS = count;
        PLAYERS[player].ARMIES = count;
    }
};
