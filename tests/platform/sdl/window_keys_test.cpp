// The keyboard model of the window: which key press gives which PC key code.
#include <gtest/gtest.h>

#ifdef VELMORIA_HAVE_SDL
#include "platform/sdl/window_keys.h"

namespace {

struct KEY_CASE {
    SDL_Scancode SCANCODE;
    uint16_t MODIFIERS;
    uint8_t CHARACTER;
    uint8_t SCAN;
};

}  // namespace

TEST(WindowKeys, KeysThatTypeNoTextGiveTheirBiosCodes) {
    const KEY_CASE cases[] = {
        {SDL_SCANCODE_RETURN,    KMOD_NONE,  13, 0x1C},
        {SDL_SCANCODE_KP_ENTER,  KMOD_NONE,  13, 0x1C},
        {SDL_SCANCODE_ESCAPE,    KMOD_NONE,  27, 0x01},
        {SDL_SCANCODE_BACKSPACE, KMOD_NONE,   8, 0x0E},
        {SDL_SCANCODE_TAB,       KMOD_NONE,   9, 0x0F},
        {SDL_SCANCODE_TAB,       KMOD_LSHIFT, 0, 0x0F},
        {SDL_SCANCODE_F1,        KMOD_NONE,   0, 0x3B},
        {SDL_SCANCODE_F5,        KMOD_NONE,   0, 0x3F},
        {SDL_SCANCODE_F10,       KMOD_NONE,   0, 0x44},
        {SDL_SCANCODE_UP,        KMOD_NONE,   0, 0x48},
        {SDL_SCANCODE_DOWN,      KMOD_NONE,   0, 0x50},
        {SDL_SCANCODE_LEFT,      KMOD_NONE,   0, 0x4B},
        {SDL_SCANCODE_RIGHT,     KMOD_NONE,   0, 0x4D},
        {SDL_SCANCODE_HOME,      KMOD_NONE,   0, 0x47},
        {SDL_SCANCODE_END,       KMOD_NONE,   0, 0x4F},
        {SDL_SCANCODE_PAGEUP,    KMOD_NONE,   0, 0x49},
        {SDL_SCANCODE_PAGEDOWN,  KMOD_NONE,   0, 0x51},
        {SDL_SCANCODE_INSERT,    KMOD_NONE,   0, 0x52},
        {SDL_SCANCODE_DELETE,    KMOD_NONE,   0, 0x53},
        {SDL_SCANCODE_UP,        KMOD_NUM,    0, 0x48},  // Num Lock does not touch the grey keys
        // The keypad with Num Lock off is a second set of cursor keys.
        {SDL_SCANCODE_KP_8,      KMOD_NONE,   0, 0x48},
        {SDL_SCANCODE_KP_2,      KMOD_NONE,   0, 0x50},
        {SDL_SCANCODE_KP_4,      KMOD_NONE,   0, 0x4B},
        {SDL_SCANCODE_KP_6,      KMOD_NONE,   0, 0x4D},
        {SDL_SCANCODE_KP_7,      KMOD_NONE,   0, 0x47},
        {SDL_SCANCODE_KP_1,      KMOD_NONE,   0, 0x4F},
        {SDL_SCANCODE_KP_9,      KMOD_NONE,   0, 0x49},
        {SDL_SCANCODE_KP_3,      KMOD_NONE,   0, 0x51},
        {SDL_SCANCODE_KP_0,      KMOD_NONE,   0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, KMOD_NONE,   0, 0x53},
    };
    for (const KEY_CASE& c : cases) {
        auto key = DOS_KEY_FOR(c.SCANCODE, c.MODIFIERS);
        ASSERT_TRUE(key.has_value()) << SDL_GetScancodeName(c.SCANCODE);
        EXPECT_EQ(key->CHARACTER, c.CHARACTER) << SDL_GetScancodeName(c.SCANCODE);
        EXPECT_EQ(key->SCAN, c.SCAN) << SDL_GetScancodeName(c.SCANCODE);
    }
}

TEST(WindowKeys, KeysWhoseCharactersArriveAsTextGiveNothingOnTheirOwn) {
    // Letters, digits, punctuation, the space bar and the keypad with Num Lock on
    // come as text, in the keyboard layout in use; a code for the key press as
    // well would type them twice.
    for (SDL_Scancode s : {SDL_SCANCODE_A, SDL_SCANCODE_Z, SDL_SCANCODE_1, SDL_SCANCODE_SPACE,
                           SDL_SCANCODE_MINUS, SDL_SCANCODE_SLASH, SDL_SCANCODE_KP_PLUS})
        EXPECT_FALSE(DOS_KEY_FOR(s, KMOD_NONE).has_value()) << SDL_GetScancodeName(s);
    for (SDL_Scancode s : {SDL_SCANCODE_KP_8, SDL_SCANCODE_KP_0, SDL_SCANCODE_KP_PERIOD})
        EXPECT_FALSE(DOS_KEY_FOR(s, KMOD_NUM).has_value()) << SDL_GetScancodeName(s);
    // Keys the PC keyboard of the period did not have, or that only shift.
    for (SDL_Scancode s : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_LGUI,
                           SDL_SCANCODE_F13, SDL_SCANCODE_APPLICATION})
        EXPECT_FALSE(DOS_KEY_FOR(s, KMOD_NONE).has_value()) << SDL_GetScancodeName(s);
}

TEST(WindowKeys, TypedTextBecomesCodePage437CharactersWithTheirKeys) {
    auto keys = DOS_KEYS_FOR_TEXT("aZ7 ?");
    ASSERT_EQ(keys.size(), 5u);
    const uint8_t chars[] = {'a', 'Z', '7', ' ', '?'};
    const uint8_t scans[] = {0x1E, 0x2C, 0x08, 0x39, 0x35};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].CHARACTER, chars[i]) << i;
        EXPECT_EQ(keys[i].SCAN, scans[i]) << i;
    }
    // Characters of other layouts, as code page 437 holds them.
    auto accents = DOS_KEYS_FOR_TEXT("\xC3\xA9\xC3\xBC\xC3\x9F");  // é ü ß
    ASSERT_EQ(accents.size(), 3u);
    EXPECT_EQ(accents[0].CHARACTER, 130);
    EXPECT_EQ(accents[1].CHARACTER, 129);
    EXPECT_EQ(accents[2].CHARACTER, 225);
    auto foreign = DOS_KEYS_FOR_TEXT("\xE2\x82\xAC");  // the euro sign has no code page 437 form
    ASSERT_EQ(foreign.size(), 1u);
    EXPECT_EQ(foreign[0].CHARACTER, '?');
}

TEST(WindowKeys, WindowCommandsAreAltEnterF10F11AndF12) {
    EXPECT_EQ(WINDOW_COMMAND_FOR(SDL_SCANCODE_RETURN, KMOD_LALT), WINDOW_COMMAND::TOGGLE_FULLSCREEN);
    EXPECT_EQ(WINDOW_COMMAND_FOR(SDL_SCANCODE_RETURN, KMOD_RALT), WINDOW_COMMAND::TOGGLE_FULLSCREEN);
    EXPECT_EQ(WINDOW_COMMAND_FOR(SDL_SCANCODE_KP_ENTER, KMOD_LALT), WINDOW_COMMAND::TOGGLE_FULLSCREEN);
    EXPECT_EQ(WINDOW_COMMAND_FOR(SDL_SCANCODE_F12, KMOD_NONE), WINDOW_COMMAND::SCREENSHOT);
    EXPECT_EQ(WINDOW_COMMAND_FOR(SDL_SCANCODE_F11, KMOD_NONE), WINDOW_COMMAND::NEXT_PACE);
    EXPECT_EQ(WINDOW_COMMAND_FOR(SDL_SCANCODE_RETURN, KMOD_NONE), WINDOW_COMMAND::NONE);
    EXPECT_EQ(WINDOW_COMMAND_FOR(SDL_SCANCODE_RETURN, KMOD_LCTRL), WINDOW_COMMAND::NONE);
    EXPECT_EQ(WINDOW_COMMAND_FOR(SDL_SCANCODE_F10, KMOD_NONE), WINDOW_COMMAND::SETTINGS);
    // The game uses no function key; with a modifier F10 is still the game's.
    EXPECT_EQ(WINDOW_COMMAND_FOR(SDL_SCANCODE_F10, KMOD_LSHIFT), WINDOW_COMMAND::NONE);
    // None of the window's keys has a code of its own for the game either.
    EXPECT_FALSE(DOS_KEY_FOR(SDL_SCANCODE_F11, KMOD_NONE).has_value());
    EXPECT_FALSE(DOS_KEY_FOR(SDL_SCANCODE_F12, KMOD_NONE).has_value());
}
#endif
