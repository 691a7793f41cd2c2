// make_icons OUTPUT [PREVIEW.png]: draws the icon pictures with our graphics
// layer and writes each one, exactly as the layer's GETIMAGE gives it, as a
// record of the icon file. With PREVIEW, also draws the map screen's icon bar
// from the file just written and saves it, three times enlarged, as a PNG.
// The file's layout is described in docs/icon-file.md.
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "display/icons.h"
#include "platform/libraries/graph.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"

namespace {

// Every picture is a raised button: a white top and left edge, a dark grey
// bottom and right edge, and a 23 x 18 face for the drawing.
constexpr int16_t FACE_WIDTH = ICON_X - 1;
constexpr int16_t FACE_HEIGHT = ICON_Y - 1;
// Wherever a picture has '.', this colour stays visible, so a '7' in a picture would look the same
// as a '.'.
constexpr uint16_t FACE_COLOUR = 7;
constexpr uint16_t LIGHT_EDGE = 15;
constexpr uint16_t DARK_EDGE = 8;

// One drawing as text, one character for each face pixel. DRAW_PICTURE checks the characters when
// the tool runs, not when it is compiled, so a typing slip shows up as a failed run.
struct PICTURE {
    // Names the picture in main's error message and has no part in the drawing.
    const char* COMMAND;
    // All 18 rows must be given: a missing one would be a null pointer, which DRAW_PICTURE cannot
    // turn into a string, while one too many does not compile.
    std::array<const char*, FACE_HEIGHT> ROWS;
};

// The pictures of bar icons 1..14, in icon order. '.' is the button's face; a
// hexadecimal digit is the colour of that number. Colour 4 is never used: the
// region probe borrows palette entry 4 and would recolour any red in the bar.
const std::array<PICTURE, BAR_ICONS> PICTURES = {{
    {"automove", {
         ".......................",
         "..............0........",
         "..............00.......",
         "..............0A0......",
         "..0000000000000AA0.....",
         "..0AAAAAAAAAAAAAAA0....",
         "..0AAAAAAAAAAAAAAA0....",
         "..0000000000000AA0.....",
         "..............0A0......",
         "..............00.......",
         "..............0........",
         ".......................",
         ".....0..0.0.000.000....",
         "....0.0.0.0..0..0.0....",
         "....000.0.0..0..0.0....",
         "....0.0.0.0..0..0.0....",
         "....0.0.000..0..000....",
         ".......................",
     }},
    {"manual move", {
         ".......................",
         ".......................",
         ".......................",
         ".....000000............",
         "....0FFFFFF000000000...",
         "...0FFFFFFFFFFFFFFFF0..",
         "..0FFFFFFF0000000000...",
         ".0FFFFFFF0FFFF0........",
         ".0FFFFFFFF0000.........",
         ".0FFFFFFF0FFFF0........",
         ".0FFFFFFFF0000.........",
         ".0FFFFFFF0FFF0.........",
         "..0FFFFFFF000..........",
         "...0000000.............",
         ".......................",
         ".......................",
         ".......................",
         ".......................",
     }},
    {"no move", {
         "..........CCC..........",
         ".......CCCCCCCCC.......",
         "......CCCC...CCCC......",
         ".....CCC.......CCC.....",
         "....CCCC.....0..CCC....",
         "....CC.CC...080..CC....",
         "...CC...CC..0880..CC...",
         "...CC0000CC008880.CC...",
         "...CC88888CC888880CC...",
         "...CC888888CC88880CC...",
         "...CC0000000CC880.CC...",
         "...CC.......0CC0..CC...",
         "....CC......08CC.CC....",
         "....CCC......0.CCCC....",
         ".....CCC.......CCC.....",
         "......CCCC...CCCC......",
         ".......CCCCCCCCC.......",
         "..........CCC..........",
     }},
    {"attack", {
         ".....0...........0.....",
         "....0F0.........0F0....",
         ".....0F0.......0F0.....",
         "......0F0.....0F0......",
         ".......0F0...0F0.......",
         "........0F0.0F0........",
         ".........0F0F0.........",
         "..........0F0..........",
         ".....0...0F0F0...0.....",
         "....0E0.0F0.0F0.0E0....",
         ".....0E0F0...0F0E0.....",
         "......0E0.....0E0......",
         ".....060E0...0E060.....",
         "....060.0E0.0E0.060....",
         "...060...0...0...060...",
         "..0E0.............0E0..",
         "...0...............0...",
         ".......................",
     }},
    {"trade cards", {
         ".......................",
         "...........0000000000..",
         "...........0FFFFFFFF0..",
         "......000000FFCFFFFF0..",
         "......0FFFF0FCFCFFFF0..",
         ".000000F2FF0FCCCFFFF0..",
         ".0FFFF0F2FF0FCFCFFFF0..",
         ".0F9990F2FF0FCFCFFFF0..",
         ".0F9FF0F2FF0FFFFFFFF0..",
         ".0F9990F2220FFFFFFFF0..",
         ".0FFF90FFFF0FFFFFFFF0..",
         ".0F9990FFFF0FFFFFFFF0..",
         ".0FFFF0FFFF0FFFFFFFF0..",
         ".0FFFF0FFFF0000000000..",
         ".0FFFF0FFFFFFFF0.......",
         ".0FFFF0000000000.......",
         ".0FFFFFFFF0............",
         ".0000000000............",
     }},
    {"simulation", {
         ".......................",
         "..0000000000000000000..",
         "..0888888888888888880..",
         "..0811111111111111180..",
         "..081112211111EE11180..",
         "..08112222111EEE11180..",
         "..08111221B111E111180..",
         "..08111111BB111CC1180..",
         "..08111AA1BB11CCC1180..",
         "..0811AAA111111C11180..",
         "..0811111111111111180..",
         "..0888888888888888880..",
         "..0000000000000000000..",
         "........0888880........",
         "......00088888000......",
         ".....0888888888880.....",
         ".....0888888888880.....",
         "......00000000000......",
     }},
    {"options", {
         "......000..............",
         ".....09990.............",
         ".....09990.............",
         "..0000999000000000000..",
         ".088889998888888888880.",
         "..0000999000000000000..",
         ".....09990...0EEE0.....",
         "......000....0EEE0.....",
         "..000000000000EEE0000..",
         ".0888888888888EEE88880.",
         "..000000000000EEE0000..",
         "........0AAA00EEE0.....",
         "........0AAA0.000......",
         "..0000000AAA000000000..",
         ".08888888AAA8888888880.",
         "..0000000AAA000000000..",
         "........0AAA0..........",
         ".........000...........",
     }},
    {"world information", {
         "........0000000........",
         ".......09AA99990.......",
         ".....00AAAA999A900.....",
         "....0AAAAAA99AAAA90....",
         "....0AAAAA99AAAAAA0....",
         "...0AAAAA999AAAAAAA0...",
         "...09AAA9999AAAAAAA0...",
         "..0999AAA9999AAAAA990..",
         "..09999AAA9999AAA9990..",
         "..099999AA9999AA99990..",
         "..099999AA99999A99990..",
         "...099999A999999AA90...",
         "...0999999999999AAA0...",
         "....0999999999999A0....",
         "....09999AA99999990....",
         ".....0099999999900.....",
         ".......099999990.......",
         "........0000000........",
     }},
    {"history", {
         "...00000000000000000...",
         "..0666666666666666660..",
         "..0666666666666666660..",
         "...00EEEEEEEEEEEEE00...",
         "....0EEEEEEEEEEEEE0....",
         "....0EE000000000EE0....",
         "....0EEEEEEEEEEEEE0....",
         "....0EE0000000EEEE0....",
         "....0EEEEEEEEEEEEE0....",
         "....0EE000000000EE0....",
         "....0EEEEEEEEEEEEE0....",
         "....0EE000000EEEEE0....",
         "....0EEEEEEEEEEEEE0....",
         "....0EE00000000EEE0....",
         "...00EEEEEEEEEEEEE00...",
         "..0666666666666666660..",
         "..0666666666666666660..",
         "...00000000000000000...",
     }},
    {"save", {
         "...0000000000000000....",
         "..01111FFFFFFFFF1110...",
         "..01111FFFFF11FF11110..",
         "..01111FFFFF11FF11110..",
         "..01111FFFFF11FF11110..",
         "..01111FFFFF11FF11110..",
         "..01111FFFFFFFFF11110..",
         "..0111111111111111110..",
         "..0111111111111111110..",
         "..011FFFFFFFFFFFFF110..",
         "..011FFFFFFFFFFFFF110..",
         "..011FF999999999FF110..",
         "..011FFFFFFFFFFFFF110..",
         "..011FF999999999FF110..",
         "..011FFFFFFFFFFFFF110..",
         "..011FFFFFFFFFFFFF110..",
         "..011FFFFFFFFFFFFF110..",
         "...00000000000000000...",
     }},
    {"load", {
         "..........0A0..........",
         ".........0AAA0.........",
         "........0AAAAA0........",
         ".......0AAAAAAA0.......",
         "........00AAA00........",
         "..00000000AAA0.........",
         ".066666666AAA0.........",
         ".066666666AAA00000000..",
         ".066666666666666666660.",
         ".066666666666666666660.",
         ".066EEEEEEEEEEEEEEEEE0.",
         ".06EEEEEEEEEEEEEEEEE60.",
         ".06EEEEEEEEEEEEEEEEE60.",
         ".0EEEEEEEEEEEEEEEEEE60.",
         ".0EEEEEEEEEEEEEEEEE660.",
         ".0EEEEEEEEEEEEEEEEE660.",
         ".066666666666666666660.",
         "..0000000000000000000..",
     }},
    {"quit", {
         "..000000000............",
         ".06688888880...........",
         ".06666888880...........",
         ".06666668880...........",
         ".06666668880...0.......",
         ".06666668880..0C0......",
         ".06666668880000CC0.....",
         ".06666668CCCCCCCCC0....",
         ".066666E8CCCCCCCCCC0...",
         ".06666668CCCCCCCCC0....",
         ".06666668880000CC0.....",
         ".06666668880..0C0......",
         ".06666668880...0.......",
         ".06666668880...........",
         ".06666668880...........",
         ".06666888880...........",
         ".06688888880...........",
         "..000000000............",
     }},
    {"yes", {
         ".......................",
         "..................00...",
         ".................0AA0..",
         "................0AAA0..",
         "...............0AAA0...",
         "..............0AAA0....",
         ".............0AAA0.....",
         "....00......0AAA0......",
         "...0AA0....0AAA0.......",
         "...0AAA0..0AAA0........",
         "....0AAA00AAA0.........",
         ".....0AAAAAA0..........",
         "......0AAAA0...........",
         ".......0AA0............",
         "........00.............",
         ".......................",
         ".......................",
         ".......................",
     }},
    {"no", {
         ".......................",
         "....000.........000....",
         "...0CCC0.......0CCC0...",
         "....0CCC0.....0CCC0....",
         ".....0CCC0...0CCC0.....",
         "......0CCC0.0CCC0......",
         ".......0CCC0CCC0.......",
         "........0CCCCC0........",
         ".........0CCC0.........",
         "........0CCCCC0........",
         ".......0CCC0CCC0.......",
         "......0CCC0.0CCC0......",
         ".....0CCC0...0CCC0.....",
         "....0CCC0.....0CCC0....",
         "...0CCC0.......0CCC0...",
         "....000.........000....",
         ".......................",
         ".......................",
     }},
}};

// Paints a whole button at the top left corner of the screen. Every slot is drawn at this same
// place, so the fill must cover all 25 x 20 pixels, or parts of the previous picture would get
// into the next record.
void DRAW_BUTTON() {
    for (int16_t y = 0; y <= ICON_Y; ++y)
        for (int16_t x = 0; x <= ICON_X; ++x) PUTPIXEL(x, y, FACE_COLOUR);
    // LINE draws in the current colour, unlike PUTPIXEL, which is given its own, so each pair of
    // edges needs its SETCOLOR first.
    SETCOLOR(LIGHT_EDGE);
    LINE(0, 0, ICON_X, 0);
    LINE(0, 0, 0, ICON_Y);
    SETCOLOR(DARK_EDGE);
    // The dark edges start at 1, so they never overwrite the light ones: the corners (24, 0) and
    // (0, 19) stay white and only (24, 19) is dark.
    LINE(1, ICON_Y, ICON_X, ICON_Y);
    LINE(ICON_X, 1, ICON_X, ICON_Y);
}

// Draws the button and then the picture's pixels over its face. It returns false at the first bad
// row or character and leaves the half-drawn button on the screen; main then stops before that
// slot is captured.
bool DRAW_PICTURE(const PICTURE& picture) {
    DRAW_BUTTON();
    for (int16_t y = 0; y < FACE_HEIGHT; ++y) {
        const std::string row = picture.ROWS[y];
        // The loop below reads exactly 23 characters, so a shorter row would be read past its end
        // and a longer one would silently lose its right side.
        if (row.size() != static_cast<std::size_t>(FACE_WIDTH)) return false;
        for (int16_t x = 0; x < FACE_WIDTH; ++x) {
            const char c = row[x];
            if (c == '.') continue;
            int colour;
            // Only digits and capital letters count: '9' gives 9 and 'C' gives 'C' - 'A' + 10 =
            // 12. A lower-case letter or a space makes the picture malformed.
            if (c >= '0' && c <= '9') colour = c - '0';
            else if (c >= 'A' && c <= 'F') colour = c - 'A' + 10;
            else return false;
            // Makes the rule about colour 4 a check, so a new picture cannot break it unnoticed.
            // Light red, 'C', is colour 12 and passes.
            if (colour == 4) return false;
            // The shift by one steps over the light edges: the first character of the first row
            // lands on (1, 1) and the last of the last row on (23, 18), just inside the dark
            // edges.
            PUTPIXEL(static_cast<int16_t>(x + 1), static_cast<int16_t>(y + 1), static_cast<uint16_t>(colour));
        }
    }
    return true;
}

// The spare slots 15..25 are never shown on the bar: a plain button with the
// slot's number.
void DRAW_SPARE(int16_t slot) {
    // The full repaint also wipes the previous slot's number, which would otherwise show through
    // this one.
    DRAW_BUTTON();
    const std::string number = std::to_string(slot);
    SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, 1);
    SETCOLOR(DARK_EDGE);
    // Centres the number across the 25 pixels of the button. Two digits of the 8 x 8 default font
    // are 16 wide, so they start at (25 - 16) / 2 = 4; from row 6 they leave six rows free above
    // and six below.
    OUTTEXTXY(static_cast<int16_t>((ICON_X + 1 - static_cast<int16_t>(TEXTWIDTH(number))) / 2), 6, number);
}

// Reads the icons back from the file instead of using the pictures in memory, so the preview shows
// what was really written. The file must therefore be complete and closed before this is called.
bool WRITE_PREVIEW(const std::string& icon_file, const std::string& png) {
    // The last spare button is still in the top left corner and has to go before the bar is drawn
    // there.
    CLEARDEVICE();
    SETCOLOR(15);
    // Both rectangles reach far below the part that is saved; only their upper lines and the tops
    // of their sides appear in the preview.
    RECTANGLE(0, 0, 639, 297);
    RECTANGLE(0, 28, 639, 295);
    LINE(0, 30, 639, 30);
    LOAD_ICONS(icon_file);
    for (int16_t n = 1; n <= BAR_ICONS; ++n) {
        // Icon 1 stands at ICON_OFFSET and each later one ICON_SPACING further right, so icon 3 is
        // at 2 * ICON_SPACING + ICON_OFFSET. Each icon gets its place before it is shown.
        INIT_ICON(static_cast<int16_t>((n - 1) * ICON_SPACING + ICON_OFFSET), ICON_TOP, n);
        SHOW_ICON(n);
    }
    MARK_ICON();
    // 31 rows take in rows 0..30, down to the line drawn at row 30. On a screen 640 wide the
    // enlarged bar is 1920 x 93 pixels.
    constexpr int SCALE = 3, HEIGHT = 31;
    std::vector<uint32_t> screen, bar(static_cast<std::size_t>(SCREEN_WIDTH * SCALE * HEIGHT * SCALE));
    // Takes the picture of the screen, so all drawing must be finished by now.
    RENDER_SCREEN(screen);
    // Enlarges by repeating pixels without blending: the integer division makes columns 3, 4 and 5
    // of the bar all read column 1 of the screen, and rows likewise.
    for (int y = 0; y < HEIGHT * SCALE; ++y)
        for (int x = 0; x < SCREEN_WIDTH * SCALE; ++x)
            bar[static_cast<std::size_t>(y * SCREEN_WIDTH * SCALE + x)] =
                screen[static_cast<std::size_t>((y / SCALE) * SCREEN_WIDTH + x / SCALE)];
    return WRITE_PNG(png, bar, SCREEN_WIDTH * SCALE, HEIGHT * SCALE);
}

}  // namespace

// Builds all records in memory and opens the output only when every picture has been drawn, so a
// malformed picture leaves an existing icon file untouched. Wrong usage gives exit code 2, any
// other failure 1.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fputs("usage: make_icons OUTPUT.ico [PREVIEW.png]\n", stderr);
        return 2;
    }
    MACHINE_RESET();
    // EGAHI is the 640 x 350 mode with 16 colours, which is why one hexadecimal digit is enough
    // for a pixel.
    int16_t driver = EGA, mode = EGAHI;
    INITGRAPH(driver, mode, "");
    // The outcome of INITGRAPH is asked for separately, and it must be known before anything is
    // drawn or measured.
    if (GRAPHRESULT() != GROK) {
        std::fputs("make_icons: the graphics mode cannot be started\n", stderr);
        return 1;
    }

    // The extra record lets a slot number serve directly as an index: slot n starts at byte n *
    // ICON_RECORD_SIZE. The zero fill also gives any bytes a picture leaves unused in its record a
    // fixed value.
    std::vector<uint8_t> file(static_cast<std::size_t>(ICON_RECORD_SIZE) * (NUM_ICONS + 1), 0);  // record 0 stays empty
    // GETIMAGE is given no buffer size, so the fit is checked first: a larger image would run into
    // the next record, and the last one past the end of the vector. One check is enough because
    // every slot captures the same rectangle.
    if (IMAGESIZE(0, 0, ICON_X, ICON_Y) > ICON_RECORD_SIZE) {
        std::fputs("make_icons: a picture does not fit its record\n", stderr);
        return 1;
    }
    for (int16_t slot = 1; slot <= NUM_ICONS; ++slot) {
        if (slot <= BAR_ICONS) {
            // Slots count from 1 and the array from 0, so slot 1 takes the "automove" picture at
            // index 0 and slot 14 the "no" picture at index 13.
            if (!DRAW_PICTURE(PICTURES[static_cast<std::size_t>(slot - 1)])) {
                std::fprintf(stderr, "make_icons: the picture for %s is malformed\n",
                             PICTURES[static_cast<std::size_t>(slot - 1)].COMMAND);
                return 1;
            }
        } else {
            DRAW_SPARE(slot);
        }
        // Captures the whole button, edges included, before the next slot is drawn over it.
        GETIMAGE(0, 0, ICON_X, ICON_Y, &file[static_cast<std::size_t>(ICON_RECORD_SIZE) * slot]);
    }

    // Binary mode matters: in text mode some platforms change bytes that look like line ends,
    // which would shift every record after them.
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    // The result is kept rather than acted on at once, so that the file is closed after a short
    // write too.
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose stands first so that it runs in either case. Its own result counts as well, since
    // buffered bytes may reach the disk only now and fail there.
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    // Comes after the close because the preview opens the file by its name. If it fails, the exit
    // code is 1 although the icon file itself is already written.
    if (argc == 3 && !WRITE_PREVIEW(argv[1], argv[2])) {
        std::fprintf(stderr, "make_icons: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
