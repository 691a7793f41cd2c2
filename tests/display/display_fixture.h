#pragma once
// Shared set-up of the map display tests: a fresh machine, the built-in world,
// and helpers to read the screen back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "display/map_screen.h"
#include "display/pointer.h"
#include "game/world_data.h"
#include "platform/machine/machine.h"
#include "tests/support/scratch_dir.h"

inline uint8_t PIXEL_AT(int x, int y) { return MACHINE.FRAMEBUFFER[y * SCREEN_WIDTH + x]; }

// A clean machine in text mode, the built-in world, an empty game, no mouse.
class DisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        MACHINE_RESET();
        INSTALL_BUILT_IN_WORLD();
        GAME = GAME_DATA_REC{};
        GAME.LEVEL = 1;
        REGIONS = REG_REC_ARRAY{};
        PLAYERS = PLAYER_REC_ARRAY{};
        REG_DANGER = REG_INTEGER_ARRAY{};
        USING_MOUSE = false;
        CLEAR_SAVE_AREA();
        dir = MAKE_TEMP_DIR("velmoria_display_");
        // The game reads its map picture from the current directory only.
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
    }
    void TearDown() override {
        std::filesystem::current_path(old_dir);
        std::filesystem::remove_all(dir);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }

    // The built-in world's picture, copied next to the test as the game finds it.
    void USE_BUILT_MAP() {
        std::filesystem::copy_file(std::string(VELMORIA_RUN_DIR) + "/world90.map", dir / "world90.map",
                                   std::filesystem::copy_options::overwrite_existing);
        MAP_FILE_NAME = "world90.map";
    }

    // A game of `players` players dealt round the regions, with armies 1..
    static void DEAL(int16_t players) {
        GAME.NUM_PLAYERS = players;
        for (int16_t r = 1; r <= MAX_REG; ++r) {
            const int16_t p = static_cast<int16_t>((r - 1) % players + 1);
            REGIONS[r] = {static_cast<int16_t>(r % 9 + 1 + (r % 4) * 10), p};
            PLAYERS[p].REGS++;
            PLAYERS[p].ARMIES += REGIONS[r].ARMIES;
        }
    }

    std::filesystem::path dir, old_dir;
};

