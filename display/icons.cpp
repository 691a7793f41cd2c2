#include "display/icons.h"

#include <cstdio>

#include "display/mouse.h"
#include "display/pointer.h"
#include "platform/libraries/crt.h"
#include "platform/libraries/graph.h"

ICON_RECORD_ARRAY ICON;
DOS_FILE ICON_FILE;

const char* const BAR_ICON_FILE = "zandrik.ico";
int16_t LAST_ICON_NUM = 1;
const std::array<char, BAR_ICONS + 1> ICON_CONVERSION = {
    '\0',                                   // unused
    ' ', 'M', 'N',                          // automove, manual move, no move
    'A', 'C', 'S', 'O', 'D', 'H', 'F', 'G', // attack, cards, simulation, options, world, history, save, load
    'Q',                                    // quit
    'Y', 'N',                               // yes, no
};

namespace {

bool SLOT_OK(int16_t NUM) { return NUM >= 1 && NUM <= NUM_ICONS; }

void DECODE_ICON_RECORD(const std::array<uint8_t, ICON_RECORD_SIZE>& bytes, ICON_ARRAY& image) {
    image.SIZES[0] = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    image.SIZES[1] = static_cast<uint16_t>(bytes[2] | (bytes[3] << 8));
    for (std::size_t i = 0; i < image.BODY.size(); ++i) image.BODY[i] = bytes[4 + i];
}

// A header claiming more than the record holds (a corrupt file) would make
// the picture run past its record: such a picture is not drawn.
bool PICTURE_FITS(const ICON_ARRAY& image) {
    return image.SIZES[0] <= GETMAXX() && image.SIZES[1] <= GETMAXY() &&
           IMAGESIZE(0, 0, static_cast<int16_t>(image.SIZES[0]), static_cast<int16_t>(image.SIZES[1])) <=
               ICON_RECORD_SIZE;
}

// The marker's rectangle around bar icon L.
void MARKER_RECTANGLE(int16_t L) {
    RECTANGLE(static_cast<int16_t>(ICON_SPACING * L + 3), 3, static_cast<int16_t>(ICON_SPACING * L + 32), 26);
}

}  // namespace

int16_t OPEN_ICON_FILE(const std::string& ICON_FILE_NAME) {
    ASSIGN(ICON_FILE, ICON_FILE_NAME);
    const uint8_t mode = FILEMODE;
    FILEMODE = 0;  // read only: the game never writes its icons
    RESET(ICON_FILE, ICON_RECORD_SIZE);
    FILEMODE = mode;
    return IORESULT();
}

int16_t CLOSE_ICON_FILE() {
    CLOSE(ICON_FILE);
    return IORESULT();
}

void LOAD_ICONS(const std::string& ICON_FILE_NAME) {
    ICON = ICON_RECORD_ARRAY{};
    const int16_t open_error = OPEN_ICON_FILE(ICON_FILE_NAME);
    if (open_error != 0) {
        WRITE("Missing or corrupt icon file : ");
        WRITE_NUM(open_error);
        WRITELN();
        // The exit screen would wipe the message at once: it stays up until a
        // key, goes to stderr as well, and the run ends as a failure.
        std::fflush(stdout);
        std::fprintf(stderr, "velmoria: Missing or corrupt icon file : %d\n", open_error);
        READKEY();
        HALT(1);
    }
    // Record 0 is never read, so each picture sits at the record of its slot.
    for (int16_t I = 1; I <= NUM_ICONS; ++I) {
        std::array<uint8_t, ICON_RECORD_SIZE> bytes{};
        SEEK(ICON_FILE, I);
        READ_RECORD(ICON_FILE, bytes.data());
        const int16_t error = IORESULT();
        if (error != 0) {
            WRITE("error in icon file : ");
            WRITE_NUM(error);
            WRITELN();
            continue;
        }
        DECODE_ICON_RECORD(bytes, ICON[I].IMAGE);
    }
    if (CLOSE_ICON_FILE() != 0) WRITELN("error in closing icon file : ");
}

void INIT_ICON(int16_t X, int16_t Y, int16_t NUM) {
    if (!SLOT_OK(NUM)) return;
    ICON[NUM].X = X;
    ICON[NUM].Y = Y;
    ICON[NUM].STATUS = 0;
}

void SHOW_ICON(int16_t NUM) {
    if (!SLOT_OK(NUM)) return;
    const ICON_ARRAY& image = ICON[NUM].IMAGE;
    std::array<uint8_t, ICON_RECORD_SIZE> bytes{};
    bytes[0] = static_cast<uint8_t>(image.SIZES[0] & 0xFF);
    bytes[1] = static_cast<uint8_t>(image.SIZES[0] >> 8);
    bytes[2] = static_cast<uint8_t>(image.SIZES[1] & 0xFF);
    bytes[3] = static_cast<uint8_t>(image.SIZES[1] >> 8);
    for (std::size_t i = 0; i < image.BODY.size(); ++i) bytes[4 + i] = image.BODY[i];
    if (PICTURE_FITS(image)) PUTIMAGE(ICON[NUM].X, ICON[NUM].Y, bytes.data(), NORMALPUT);
    ICON[NUM].STATUS = 1;
}

uint16_t FIND_ICON(int16_t X, int16_t Y) {
    uint16_t result = 0;
    for (int16_t I = 1; I <= NUM_ICONS; ++I) {
        const ICON_RECORD& icon = ICON[I];
        if (icon.STATUS != 0 && icon.X <= X && X <= icon.X + ICON_X && icon.Y <= Y && Y <= icon.Y + ICON_Y)
            result = static_cast<uint16_t>(I);
    }
    return result;
}

void PLACE_ICONS() {
    LOAD_ICONS(BAR_ICON_FILE);
    for (int16_t n = 1; n <= BAR_ICONS; ++n) {
        INIT_ICON(static_cast<int16_t>((n - 1) * ICON_SPACING + ICON_OFFSET), ICON_TOP, n);
        SHOW_ICON(n);
    }
    MARK_ICON();
    SHOW_MOUSE();
}

void MARK_ICON() {
    if (LAST_ICON_NUM == 0) return;
    SETCOLOR(14);
    MARKER_RECTANGLE(LAST_ICON_NUM);
}

uint16_t SCAN_FOR_ICON() {
    uint16_t result = 0;
    READ_MOUSE(PX, PY, B1, B2);
    if (B1 == 1) result = FIND_ICON(static_cast<int16_t>(PX), static_cast<int16_t>(PY));
    // The right button repeats the marked command wherever the pointer is.
    if (B2 == 1) result = static_cast<uint16_t>(LAST_ICON_NUM);
    if (result >= 1 && result <= LAST_COMMAND_ICON) {
        HIDE_MOUSE();
        SETCOLOR(0);
        MARKER_RECTANGLE(LAST_ICON_NUM);
        LAST_ICON_NUM = static_cast<int16_t>(result);
        MARK_ICON();
        SHOW_MOUSE();
    }
    return result;
}

uint16_t GET_ICON() {
    uint16_t result;
    do {
        result = SCAN_FOR_ICON();
    } while (result < 1 || result > BAR_ICONS);
    return result;
}

void MAP_DISPLAY_INIT() {
    POINTER_HIDDEN = false;
    LAST_ICON_NUM = 1;
    USING_MOUSE = MOUSE_PRESENT;
}
