// A map refresh draws what a check of every region in turn draws: the same
// regions refilled, the same figures taken off and put on, in the same order,
// with the same machine time charged (a figure's change in one step). The check
// is written out here region by region, each figure's box read from the screen
// as it is drawn.
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "display/figures.h"
#include "display_fixture.h"
#include "platform/libraries/graph.h"

namespace {

void REFERENCE_ADD_MAP_FIGURE(int16_t r) {
    REGION_SAVE_REC& save = SAVE_AREA[r];
    const int16_t armies = REGIONS[r].ARMIES;
    if (save.VALUE == armies) return;
    REMOVE_MAP_FIGURE(r);
    if (armies == 0) return;
    const std::string text = std::to_string(armies);
    const int16_t width = static_cast<int16_t>(TEXTWIDTH(text)), height = static_cast<int16_t>(TEXTHEIGHT(text));
    const int16_t x = static_cast<int16_t>(POS[r][1] - width / 2), y = static_cast<int16_t>(POS[r][2] - height / 2);
    save.X = static_cast<uint16_t>(x);
    save.Y = static_cast<uint16_t>(y);
    save.VALUE = armies;
    SETCOLOR(NUM_COLS[OWNER_COLOUR(REGIONS[r].PLAYER)]);
    GETIMAGE(x, y, static_cast<int16_t>(x + width), static_cast<int16_t>(y + height), save.DATA.data());
    if (save.REGION_COLOUR == HIDDEN_COLOUR) return;
    // The black pixels of the text's cells (off the screen counts as black) come back black.
    std::vector<std::pair<int16_t, int16_t>> black;
    for (int16_t py = y; py < y + height; ++py)
        for (int16_t px = x; px < x + width; ++px)
            if (px < 0 || px >= SCREEN_WIDTH || py < 0 || py >= SCREEN_HEIGHT ||
                MACHINE.FRAMEBUFFER[py * SCREEN_WIDTH + px] == OUTLINE_COLOUR)
                black.emplace_back(px, py);
    OUTTEXTXY(x, y, text);
    for (auto [px, py] : black) PUTPIXEL(px, py, OUTLINE_COLOUR);
}

void REFERENCE_COLOUR_MAP_REGIONS() {
    for (int16_t I = 1; I <= MAX_REG; ++I) {
        const uint16_t required = DISPLAY_REGION_DETAILS(I) ? OWNER_COLOUR(REGIONS[I].PLAYER) : HIDDEN_COLOUR;
        if (required != SAVE_AREA[I].REGION_COLOUR) {
            REMOVE_MAP_FIGURE(I);
            COLOUR_REGION(I, required);
            SAVE_AREA[I].REGION_COLOUR = required;
        }
        REFERENCE_ADD_MAP_FIGURE(I);
    }
}

// Notes the machine at every charge the backend hears of, which a window paces
// itself by and shows the screen at: the operations and their order show in it.
class CHARGE_LOG final : public BACKEND {
public:
    struct MOMENT {
        uint64_t CLOCK_US;
        uint32_t CLOCK_NS;
        uint64_t SCREEN;  // a hash of the framebuffer
    };
    std::vector<MOMENT> MOMENTS;
    // A figure changes in one library step that charges what its calls one by
    // one charged: the moments a window hears of may be fewer, but each is one
    // the calls one by one passed through, with the same screen, and the last is
    // theirs.
    static bool SAME_OR_FEWER(const std::vector<MOMENT>& moments, const std::vector<MOMENT>& reference) {
        std::size_t at = 0;
        for (const MOMENT& m : moments) {
            while (at < reference.size() && (reference[at].CLOCK_US != m.CLOCK_US || reference[at].CLOCK_NS != m.CLOCK_NS ||
                                             reference[at].SCREEN != m.SCREEN))
                ++at;
            if (at == reference.size()) return false;
        }
        return !moments.empty() && !reference.empty() && moments.back().CLOCK_US == reference.back().CLOCK_US &&
               moments.back().CLOCK_NS == reference.back().CLOCK_NS;
    }
    void PUMP(bool) override {}
    void DELAY(unsigned) override {}
    void CLOCK_ADVANCED() override {
        const std::string_view screen(reinterpret_cast<const char*>(MACHINE.FRAMEBUFFER.data()), MACHINE.FRAMEBUFFER.size());
        const uint64_t hash = std::hash<std::string_view>{}(screen);
        MOMENTS.push_back({MACHINE.CLOCK_US, MACHINE.CLOCK_NS, hash});
    }
};

class RefreshTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        USE_BUILT_MAP();
        DEAL(10);
        SET_BACKEND(&log);
    }
    void TearDown() override {
        SET_BACKEND(nullptr);
        DisplayTest::TearDown();
    }

    // A turn's worth of changes: armies up and down (across the figures'
    // widths), conquests, regions emptied, and at the hidden levels the front
    // line and the human's regions moving.
    void CHANGE_SOME_REGIONS() {
        const int changes = static_cast<int>(random() % 6);
        for (int k = 0; k < changes; ++k) {
            const int16_t r = static_cast<int16_t>(1 + random() % MAX_REG);
            switch (random() % 5) {
                case 0: REGIONS[r].ARMIES = static_cast<int16_t>(1 + random() % 9); break;
                case 1: REGIONS[r].ARMIES = static_cast<int16_t>(10 + random() % 990); break;
                case 2: REGIONS[r].PLAYER = static_cast<int16_t>(1 + random() % GAME.NUM_PLAYERS); break;
                case 3: REGIONS[r] = {0, 0}; break;
                default: REG_DANGER[r] = REG_DANGER[r] == FRONT_LINE ? 0 : FRONT_LINE; break;
            }
            if (REGIONS[r].PLAYER != 0 && REGIONS[r].ARMIES == 0) REGIONS[r].ARMIES = 1;
            if (REGIONS[r].ARMIES != 0 && REGIONS[r].PLAYER == 0) REGIONS[r].PLAYER = 1;
        }
        if (random() % 8 == 0) GAME.HUMAN_PLAYER = static_cast<int16_t>(random() % 3);
    }

    CHARGE_LOG log;
    std::mt19937 random{42};
};

TEST_F(RefreshTest, ARefreshDrawsWhatARegionByRegionCheckDraws) {
    for (int16_t level : {1, 3}) {
        SCOPED_TRACE(level);
        GAME.LEVEL = level;
        GAME.HUMAN_PLAYER = 1;
        GAME.PREV_HUMAN = 1;
        REDRAW_MAP();
        const auto before = std::make_unique<MACHINE_STATE>(), reference = std::make_unique<MACHINE_STATE>();
        const auto saved_before = std::make_unique<SAVE_AREA_ARRAY>(), saved_reference = std::make_unique<SAVE_AREA_ARRAY>();
        int drawn = 0, fewer = 0;
        for (int refresh = 0; refresh < 150; ++refresh) {
            CHANGE_SOME_REGIONS();
            *before = MACHINE;
            *saved_before = SAVE_AREA;

            log.MOMENTS.clear();
            log.CLOCK_ADVANCED();  // where both start
            REFERENCE_COLOUR_MAP_REGIONS();
            *reference = MACHINE;
            *saved_reference = SAVE_AREA;
            const std::vector<CHARGE_LOG::MOMENT> reference_moments = log.MOMENTS;
            drawn += reference_moments.size() > 1;

            MACHINE = *before;
            SAVE_AREA = *saved_before;
            log.MOMENTS.clear();
            log.CLOCK_ADVANCED();
            COLOUR_MAP_REGIONS();
            ASSERT_TRUE(MACHINE.FRAMEBUFFER == reference->FRAMEBUFFER) << "refresh " << refresh;
            ASSERT_EQ(std::memcmp(&SAVE_AREA, saved_reference.get(), sizeof SAVE_AREA), 0) << "refresh " << refresh;
            ASSERT_TRUE(CHARGE_LOG::SAME_OR_FEWER(log.MOMENTS, reference_moments)) << "refresh " << refresh;
            fewer += log.MOMENTS.size() < reference_moments.size();
        }
        EXPECT_GT(drawn, 100);  // most refreshes had something to draw
        EXPECT_GT(fewer, 0);    // and figures changed in one step
    }
}

// A refresh at the easy levels looks only at regions whose record changed: a
// figure taken off, a region number shown or a figure put on by anything else
// must still be put right by the next refresh, as a check of every region does.
TEST_F(RefreshTest, ARefreshPutsRightWhatWasDrawnOutsideARefresh) {
    GAME.LEVEL = 1;
    REDRAW_MAP();
    struct CASE {
        const char* WHAT;
        void (*TOUCH)();
    };
    const CASE cases[] = {
        {"region numbers shown", [] { SHOW_MAP_REGIONS(); }},
        {"figures taken off", [] { for (int16_t r = 1; r <= MAX_REG; r += 3) REMOVE_MAP_FIGURE(r); }},
        {"a figure put on with other armies", [] {
             const int16_t armies = REGIONS[7].ARMIES;
             REGIONS[7].ARMIES = static_cast<int16_t>(armies + 100);
             ADD_MAP_FIGURE(7);
             REGIONS[7].ARMIES = armies;
         }},
    };
    const auto before = std::make_unique<MACHINE_STATE>(), reference = std::make_unique<MACHINE_STATE>();
    const auto saved_before = std::make_unique<SAVE_AREA_ARRAY>(), saved_reference = std::make_unique<SAVE_AREA_ARRAY>();
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.WHAT);
        COLOUR_MAP_REGIONS();  // all up to date
        c.TOUCH();
        *before = MACHINE;
        *saved_before = SAVE_AREA;
        REFERENCE_COLOUR_MAP_REGIONS();
        *reference = MACHINE;
        *saved_reference = SAVE_AREA;
        ASSERT_FALSE(reference->FRAMEBUFFER == before->FRAMEBUFFER) << "the touch left something to put right";

        MACHINE = *before;
        SAVE_AREA = *saved_before;
        COLOUR_MAP_REGIONS();
        EXPECT_TRUE(MACHINE.FRAMEBUFFER == reference->FRAMEBUFFER);
        EXPECT_EQ(std::memcmp(&SAVE_AREA, saved_reference.get(), sizeof SAVE_AREA), 0);
    }
}

}  // namespace
