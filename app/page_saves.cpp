#include "app/page_saves.h"

#include <algorithm>

#include "game/game_file.h"

std::string SAVE_IMPORT_PROBLEM(std::span<const uint8_t> bytes) {
    // What follows the record is kept by a save and never read by a load.
    if (bytes.size() < SAVE_RECORD_SIZE)
        return "is " + std::to_string(bytes.size()) + " bytes long; a saved game has " +
               std::to_string(SAVE_RECORD_SIZE);
    SAVE_BYTES record;
    std::copy_n(bytes.begin(), SAVE_RECORD_SIZE, record.begin());
    SAVE_DATA_REC save;
    if (!DECODE_SAVE_RECORD(record, save) || !SAVE_RECORD_VALID(save))
        return "holds no game that can be played (a damaged file, or no saved game)";
    return "";
}
