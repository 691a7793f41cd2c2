#include "display/figures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "display/comfort.h"
#include "display/map_screen.h"
#include "display/message_line.h"
#include "display/mouse.h"
#include "display/pointer.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"

// The figure text between the steps of one drawing: a number of at most six
// characters ("-32768"), kept in place, since a figure is drawn several times a turn.
static char S_TEXT[8];
static std::string_view S;

static void SET_FIGURE(int16_t value) {
    S = std::string_view(S_TEXT, static_cast<std::size_t>(std::to_chars(S_TEXT, S_TEXT + sizeof S_TEXT, value).ptr - S_TEXT));
}

//                                                  -   1   2   3   4   5   6   7   8   9  10
const ARRAY_1<int16_t, ABS_MAX_PLAYER> X_POS  = {0,  2, 18, 34, 50, 66,  2, 18, 34, 50, 66};
const ARRAY_1<int16_t, ABS_MAX_PLAYER> Y_POS2 = {0, 23, 23, 23, 23, 23, 24, 24, 24, 24, 24};

void REMOVE_MAP_FIGURE(int16_t r) {
    REGION_SAVE_REC& save = SAVE_AREA[r];
    if (save.VALUE == 0) return;
    SCREEN_RECORD_TOUCHED(r);
    PUTIMAGE(static_cast<int16_t>(save.X), static_cast<int16_t>(save.Y), save.DATA.data(), NORMALPUT);
    save.VALUE = 0;
}

// Draws S centred on the region's first seed point, saving what lies beneath it;
// the figure shown before is taken off first. A hidden region keeps its box and
// value but shows no number.
//
// A box of three digits can reach over a region's outline, and where seed points
// lie close two boxes meet with no room for an outline between them. A figure
// drawn over an outline would open it, and the next fill of either region would
// run out through the gap (over the sea and on into every region it reaches), and
// a probe with it. So a figure never covers the outline: every pixel of the text's
// cells that was black in the image saved beneath it is put back black (the
// colour the one step spares), and every region stays closed whatever numbers
// the map shows.
static inline void DRAW_FIGURE(int16_t r, int16_t value) {
    REGION_SAVE_REC& save = SAVE_AREA[r];
    SCREEN_RECORD_TOUCHED(r);
    const int16_t width = static_cast<int16_t>(TEXTWIDTH(S));
    const int16_t height = static_cast<int16_t>(TEXTHEIGHT(S));
    const int16_t x = static_cast<int16_t>(POS[r][1] - width / 2);
    const int16_t y = static_cast<int16_t>(POS[r][2] - height / 2);
    // The box is worked out in full-width numbers: a seed point far off the
    // screen would otherwise wrap round to a box wider than the save area.
    const long box_x2 = long{x} + width, box_y2 = long{y} + height;
    if (box_x2 > INT16_MAX || box_y2 > INT16_MAX ||
        IMAGESIZE(x, y, static_cast<int16_t>(box_x2), static_cast<int16_t>(box_y2)) > save.DATA.size()) {
        REMOVE_MAP_FIGURE(r);
        save.VALUE = 0;  // no figure drawn, none to take off
        return;
    }
    const bool shown = save.VALUE != 0;
    const int16_t earlier_x = static_cast<int16_t>(save.X), earlier_y = static_cast<int16_t>(save.Y);
    save.X = static_cast<uint16_t>(x);
    save.Y = static_cast<uint16_t>(y);
    save.VALUE = value;
    const uint16_t fill = OWNER_COLOUR(REGIONS[r].PLAYER);
    SETCOLOR(FIGURE_COLOUR(fill, NUM_COLS[fill]));
    TEXT_OVER_SAVED_BOX(shown ? save.DATA.data() : nullptr, earlier_x, earlier_y, x, y, static_cast<int16_t>(x + width),
                        static_cast<int16_t>(y + height), save.DATA.data(),
                        save.REGION_COLOUR == HIDDEN_COLOUR ? std::string_view() : S, OUTLINE_COLOUR);
}

void ADD_MAP_FIGURE(int16_t r) {
    const int16_t armies = REGIONS[r].ARMIES;
    if (SAVE_AREA[r].VALUE == armies) return;
    // No armies goes with no owner. VALUE 0 means "no figure drawn", so a "0" drawn
    // here could never be taken off again: such a region shows no figure.
    if (armies == 0) {
        REMOVE_MAP_FIGURE(r);
        return;
    }
    SET_FIGURE(armies);
    DRAW_FIGURE(r, armies);
}

// Comfort mode's wider figures overlap their neighbours, and each saves what
// lies beneath it, the neighbours' figures included: they are taken off in the
// reverse of the order they were drawn in, each putting back what it covered,
// before the others are drawn.
static void TAKE_OFF_ALL_FIGURES() {
    for (int16_t r = MAX_REG; r >= 1; --r) REMOVE_MAP_FIGURE(r);
}

static bool REGION_NUMBERS_WITH_ARMIES_SHOWN() {
    for (int16_t r = 1; r <= MAX_REG; ++r)
        if (SAVE_AREA[r].VALUE < 0) return true;
    return false;
}

void UPDATE_MAP_FIGURES() {
    if (USING_MOUSE) HIDE_MOUSE();
    if (COMFORT_MODE && REGION_NUMBERS_WITH_ARMIES_SHOWN()) TAKE_OFF_ALL_FIGURES();
    for (int16_t r = 1; r <= MAX_REG; ++r) ADD_MAP_FIGURE(r);
    if (USING_MOUSE) SHOW_MOUSE();
}

// Comfort mode: the region's number with its armies, "21:20", so that a
// region can be chosen by number without losing sight of the armies. Its VALUE
// is the region's number negated, which no army count is.
static void SET_REGION_AND_ARMIES(int16_t I) {
    char* end = std::to_chars(S_TEXT, S_TEXT + 2, I).ptr;
    *end++ = ':';
    end = std::to_chars(end, S_TEXT + sizeof S_TEXT, std::clamp<int16_t>(REGIONS[I].ARMIES, 0, 999)).ptr;
    S = std::string_view(S_TEXT, static_cast<std::size_t>(end - S_TEXT));
}

void SHOW_REGION(int16_t I) {
    const bool with_armies = COMFORT_MODE && REGIONS[I].ARMIES > 0;
    const int16_t value = with_armies ? static_cast<int16_t>(-I) : I;
    if (SAVE_AREA[I].VALUE == value) return;
    REMOVE_POINTER(static_cast<int16_t>(SAVE_AREA[I].X), static_cast<int16_t>(SAVE_AREA[I].Y));
    if (with_armies) SET_REGION_AND_ARMIES(I);
    else SET_FIGURE(I);
    DRAW_FIGURE(I, value);
    REPLACE_POINTER();
}

void SHOW_MAP_REGIONS() {
    if (COMFORT_MODE) {
        if (USING_MOUSE) HIDE_MOUSE();
        TAKE_OFF_ALL_FIGURES();
        if (USING_MOUSE) SHOW_MOUSE();
    }
    for (int16_t I = 1; I <= MAX_REG; ++I) SHOW_REGION(I);
}

void DISPLAY_REGIONS() { COLOUR_MAP_REGIONS(); }

// `value` right-aligned in `width` characters from `out`, as WRITE_NUM writes it;
// returns the end. The counts of a field nearly always fit their width.
static char* PUT_FIELD_NUMBER(char* out, int32_t value, int width) {
    if (value >= 0 && width <= 4 && value < (width == 1 ? 10 : width == 2 ? 100 : width == 3 ? 1000 : 10000)) {
        char* end = out + width;
        char* p = end;
        do {
            *--p = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value != 0);
        while (p != out) *--p = ' ';
        return end;
    }
    char digits[11];  // "-2147483648"
    const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    for (int pad = count; pad < width; ++pad) *out++ = ' ';
    std::memcpy(out, digits, static_cast<std::size_t>(count));
    return out + count;
}

// The status field's layout, in its cells from the player's place: a row of
// dashes for a player without regions; else "r", the regions in two figures,
// " a" and the armies in four over the blank, and the cards from the eleventh
// cell on.
constexpr std::string_view NO_REGIONS_FIELD = "---------------", BLANK_FIELD = "               ";
constexpr std::size_t FIELD_CELLS = BLANK_FIELD.size(), CARDS_FROM = 10;
static_assert(NO_REGIONS_FIELD.size() == FIELD_CELLS);
// Where the armies' four figures start, after "r", the regions' two and " a".
constexpr std::size_t ARMIES_AT = 5;

// The counts from `out` on; returns their end. "r", the regions' figures (two
// at least), " a", the armies' figures (four at least): at most 20 characters.
static char* PUT_FIELD_COUNTS(char* out, const PLAYER_REC& player) {
    *out++ = 'r';
    out = PUT_FIELD_NUMBER(out, player.REGS, 2);
    *out++ = ' ';
    *out++ = 'a';
    return PUT_FIELD_NUMBER(out, player.ARMIES, 4);
}

// Each card the field of player I shows, in the order of the cards' types:
// only the human player sees which cards he holds; the others' are counted
// ("*" each). Stops at the first card that `take` refuses (returns false), and
// says whether all were taken.
template <typename TAKE>
static bool FOR_EACH_CARD_SHOWN(int16_t I, TAKE take) {
    const PLAYER_REC& player = PLAYERS[I];
    for (int16_t J = 1; J <= 3; ++J) {
        const std::string_view card =
            I == GAME.HUMAN_PLAYER ? std::string_view(CARD_TYPE[J].CHARS, CARD_TYPE[J].LEN) : std::string_view("*");
        for (int16_t k = 0; k < player.CARD_ARRAY[J]; ++k)
            if (!take(card)) return false;
    }
    return true;
}

// A field as its writes leave it: the blank, the counts over its start and the
// cards from its eleventh cell on; how many characters those writes write, and
// where the last of them leaves the cursor. Each player's last one is kept with
// what it was made from, since most fields are written again as they stand.
struct FIELD_TEXT {
    bool MADE = false, FITS = false;  // FITS: not too long to put together here
    int32_t ARMIES = 0;
    int16_t REGS = 0;
    std::array<uint8_t, 3> CARDS{};
    bool HUMAN = false;
    char CELLS[80];  // a row of the screen at most
    std::size_t SHOWN = 0, WRITTEN = 0, CURSOR_AFTER = 0;
};
static std::array<FIELD_TEXT, ABS_MAX_PLAYER + 1> FIELD_TEXTS;

static void MAKE_FIELD_TEXT(int16_t I, FIELD_TEXT& field) {
    const PLAYER_REC& player = PLAYERS[I];
    char* const cells = field.CELLS;
    field.FITS = true;
    field.WRITTEN = field.SHOWN = field.CURSOR_AFTER = FIELD_CELLS;
    if (player.REGS == 0) {
        std::memcpy(cells, NO_REGIONS_FIELD.data(), FIELD_CELLS);
        return;
    }
    std::memcpy(cells, BLANK_FIELD.data(), FIELD_CELLS);
    const std::size_t counts = static_cast<std::size_t>(PUT_FIELD_COUNTS(cells, player) - cells);
    field.WRITTEN += counts;
    field.SHOWN = std::max(field.SHOWN, counts);
    std::size_t at = CARDS_FROM;
    field.FITS = FOR_EACH_CARD_SHOWN(I, [&](std::string_view card) {
        if (card.size() > sizeof field.CELLS - at) return false;
        std::memcpy(cells + at, card.data(), card.size());
        at += card.size();
        return true;
    });
    if (!field.FITS) return;
    // The cursor is put at the cards even when there are none.
    field.WRITTEN += at - CARDS_FROM;
    field.SHOWN = std::max(field.SHOWN, at);
    field.CURSOR_AFTER = at;
}

// Whether both the field's armies and the player's now are written at
// ARMIES_AT in four figures, as the regions' two figures and some regions (not
// "---") leave them.
static bool ARMIES_IN_PLACE(const FIELD_TEXT& field, const PLAYER_REC& player) {
    auto four_figures = [](int32_t armies) { return armies >= 0 && armies <= 9999; };
    return player.REGS > 0 && player.REGS <= 99 && four_figures(field.ARMIES) && four_figures(player.ARMIES);
}

// The field in one step: put together as its writes would leave the cells, and
// the console charges those writes and paints what changed at once (most fields
// are written again as they stand, before and after a card trade that did not
// happen, and the rest differ in a figure or two). False when the field is too
// long to put together or the console cannot take it so: it is then written
// text by text.
static bool WRITE_FIELD_AT_ONCE(int16_t I) {
    const PLAYER_REC& player = PLAYERS[I];
    FIELD_TEXT& field = FIELD_TEXTS[static_cast<std::size_t>(I)];
    const std::array<uint8_t, 3> cards = {player.CARD_ARRAY[1], player.CARD_ARRAY[2], player.CARD_ARRAY[3]};
    const bool human = I == GAME.HUMAN_PLAYER;
    const bool same_but_armies = field.MADE && field.REGS == player.REGS && field.CARDS == cards && field.HUMAN == human;
    if (same_but_armies && field.ARMIES != player.ARMIES && field.FITS && ARMIES_IN_PLACE(field, player)) {
        // Most changes are armies placed or lost: four figures at the same place.
        PUT_FIELD_NUMBER(field.CELLS + ARMIES_AT, player.ARMIES, 4);
        field.ARMIES = player.ARMIES;
    } else if (!same_but_armies || field.ARMIES != player.ARMIES) {
        MAKE_FIELD_TEXT(I, field);
        field.MADE = true;
        field.ARMIES = player.ARMIES;
        field.REGS = player.REGS;
        field.CARDS = cards;
        field.HUMAN = human;
    }
    return field.FITS &&
           CONSOLE_WRITE_FIELD(std::string_view(field.CELLS, field.SHOWN), field.WRITTEN, field.CURSOR_AFTER);
}

void DISPLAY_PLAYER_STATS(int16_t I) {
    // Levels 2 and 4 keep the other players' strength to themselves.
    if (GAME.LEVEL % 2 != 1) return;
    const PLAYER_REC& player = PLAYERS[I];
    MARK_STATUS_FIELD(I);
    // High contrast: the players' colours on black, where dark blue is seen.
    TEXTBACKGROUND(COMFORT_MODE && HIGH_CONTRAST ? 0 : 1);
    GOTOXY(X_POS[I], Y_POS2[I]);
    TEXT_COLOUR(PLAYER_COLS[I]);
    if (WRITE_FIELD_AT_ONCE(I)) {
        TEXTBACKGROUND(0);
        TEXT_COLOUR(15);
        return;
    }
    // The field is blanked and written again after every change of any player's
    // counts: painted only where it then shows something new.
    CONSOLE_HOLD_PAINTING();
    if (player.REGS == 0) {
        WRITE(NO_REGIONS_FIELD);
    } else {
        WRITE(BLANK_FIELD);
        GOTOXY(X_POS[I], Y_POS2[I]);
        char counts[32];
        WRITE(std::string_view(counts, static_cast<std::size_t>(PUT_FIELD_COUNTS(counts, player) - counts)));
        GOTOXY(static_cast<int16_t>(X_POS[I] + CARDS_FROM), Y_POS2[I]);
        char cards[64];
        std::size_t held = 0;
        FOR_EACH_CARD_SHOWN(I, [&](std::string_view card) {
            for (char c : card) {
                if (held == sizeof cards) {  // written out when full, so that any number shows
                    WRITE(std::string_view(cards, held));
                    held = 0;
                }
                cards[held++] = c;
            }
            return true;
        });
        if (held != 0) WRITE(std::string_view(cards, held));
    }
    TEXTBACKGROUND(0);
    TEXT_COLOUR(15);
    CONSOLE_RELEASE_PAINTING();
}

void DISPLAY_ALL_STATS() {
    for (int16_t I = 1; I <= GAME.NUM_PLAYERS; ++I) DISPLAY_PLAYER_STATS(I);
}
