// The real program, run headless and played by the mouse alone: a new game of
// two players on World 1990 with the human as player 1, from the initial
// placement through two turns of play to quitting by the icons.
//
// The script is built in stages. Each stage plays the whole script so far on a
// fixed seed, so every run replays the same game, and ends where the program
// next waits; the test reads the message line, the map picture and the turn
// trace to decide where to click next, as a player reading the screen would.
#include <png.h>

#include <algorithm>
#include <regex>

#include "tests/support/program_run.h"

#include "display/icons.h"
#include "display/map_screen.h"
#include "game/world_data.h"
#include "platform/machine/machine.h"
#include "platform/machine/snapshot.h"

namespace {

constexpr int SCRIPT_DONE = 3;  // the script was used up while the program waited
constexpr int HUMAN = 1, COMPUTER = 2;

std::string TRIMMED(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    std::size_t a = s.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a);
}

// The screen of a PNG snapshot as EGA colour numbers of the default palette.
std::vector<uint8_t> COLOURS_OF(const std::string& png) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgb;
    if (png_image_begin_read_from_file(&image, png.c_str()) == 0) return {};
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return {};
    std::vector<uint8_t> colours(image.width * image.height, 255);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const uint32_t c = (uint32_t{rgb[3 * i]} << 16) | (uint32_t{rgb[3 * i + 1]} << 8) | rgb[3 * i + 2];
        for (uint8_t n = 0; n < 16; ++n)
            if (n != PROBE_COLOUR && EGA_RGB(DEFAULT_PALETTE[n]) == c) {
                colours[i] = n;
                break;
            }
    }
    return colours;
}

// One line of the turn trace: turn, player, then owner and armies of every region.
struct TRACE_LINE {
    int TURN = 0, PLAYER = 0;
    std::vector<int> OWNER, ARMIES;  // 1-based by region
};

class MouseEndToEnd : public PROGRAM_RUN {
protected:
    std::string script;
    int snaps = 0;

    void SetUp() override {
        PROGRAM_RUN::SetUp();
        INSTALL_BUILT_IN_WORLD();
    }

    // Plays the script so far on the fixed seed and returns the message line
    // it stops at.
    std::string STAGE() {
        const int status = PLAY(script, "--seed 1990 --final-png '" + PATH("final.png") + "' --trace '" +
                                            PATH("trace.txt") + "'");
        EXPECT_EQ(status, SCRIPT_DONE) << OUTPUT();
        return ROW25(PATH("final.txt"));
    }
    std::vector<TRACE_LINE> TRACE() const {
        std::vector<TRACE_LINE> trace;
        for (const std::string& line : LINES(READ(PATH("trace.txt")))) {
            std::istringstream in(line);
            TRACE_LINE t;
            in >> t.TURN >> t.PLAYER;
            t.OWNER.assign(MAX_REG + 1, 0);
            t.ARMIES.assign(MAX_REG + 1, 0);
            for (int r = 1; r <= MAX_REG; ++r) in >> t.OWNER[r] >> t.ARMIES[r];
            if (in) trace.push_back(t);
        }
        return trace;
    }

    // --- Script lines
    void CLICK(int x, int y) { script += "wait\nclick left " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
    void RIGHT_CLICK(int x, int y) { script += "wait\nclick right " + std::to_string(x) + " " + std::to_string(y) + "\n"; }
    void REGION(int r) { CLICK(POS[r][1], POS[r][2]); }
    void ICON(int n) { CLICK(40 * n + 17, 15); }
    // The quit icon in a region prompt: the prompt sees the button down, then
    // the bar's own read of the mouse must see it down too.
    void HELD_ICON(int n) {
        script += "wait\nmouse " + std::to_string(40 * n + 17) + " 15\npress left\npause 1\nrelease left\n";
    }
    void TYPE(const std::string& text) { script += "wait\ntype " + text + "\nkey Enter\n"; }
    // A snapshot of the text screen once the program waits; returns its file.
    std::string SNAP() {
        const std::string file = PATH("snap" + std::to_string(++snaps) + ".txt");
        script += "wait\nsnap-text " + file + "\n";
        return file;
    }
    static std::string ROW25(const std::string& snap) {
        const std::vector<std::string> screen = LINES(READ(snap));
        return screen.size() == 25 ? TRIMMED(screen[24]) : std::string("(no screen)");
    }

    // Answers the placement prompts of this turn on `region` until another
    // prompt shows or the turn is over; returns the armies placed.
    int PLACE_ALL_ON(int region, std::string& prompt) {
        static const std::regex allocate(R"((\d+) Army\(s\) to allocate\. Select Region)");
        const std::size_t turns = TRACE().size();
        int placed = 0;
        std::smatch m;
        while (TRACE().size() == turns && std::regex_match(prompt, m, allocate)) {
            const int n = std::stoi(m[1]);
            for (int i = 0; i < n; ++i) REGION(region);
            placed += n;
            prompt = STAGE();
        }
        return placed;
    }
};

TEST_F(MouseEndToEnd, ATurnAndMoreByMouseAlone) {
    // --- The setup form: World 1990, two players, the mouse in use.
    script += "wait\ntype 1\nwait\nkey Enter\ntype 2\nkey Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter\n";
    const std::string form = SNAP();
    script += "wait\ntype y\n";
    std::string prompt = STAGE();
    EXPECT_NE(READ(form).find("Use Mouse (Y/N) : Y"), std::string::npos) << READ(form);
    ASSERT_EQ(prompt, "Initial player setup : 1 Army to allocate, select Region :");

    // --- The dealt map as the player sees it: which regions are his.
    const std::vector<uint8_t> screen = COLOURS_OF(PATH("final.png"));
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
    EXPECT_EQ(screen[3 * SCREEN_WIDTH + 43], 14) << "the marker sits on icon 1";
    std::vector<int> owner(MAX_REG + 1, 0);
    for (int r = 1; r <= MAX_REG; ++r) {
        // The fill around the figure: the digits are white or dark grey.
        int votes[3] = {0, 0, 0};
        for (int dy = -4; dy <= 4; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const uint8_t c = screen[(POS[r][2] + dy) * SCREEN_WIDTH + POS[r][1] + dx];
                if (c == PLAYER_COLS[HUMAN]) ++votes[HUMAN];
                if (c == PLAYER_COLS[COMPUTER]) ++votes[COMPUTER];
            }
        owner[r] = votes[HUMAN] > votes[COMPUTER] ? HUMAN : COMPUTER;
    }
    ASSERT_EQ(std::count(owner.begin(), owner.end(), HUMAN), 21);

    // Placement: 44 armies on P, a region with a foe next to it, and 10 on Q,
    // a region next to another of his own.
    int P = 0, Q = 0;
    for (int r = 1; r <= MAX_REG; ++r)
        for (int l = 1; l <= NUM_LINKS[r]; ++l)
            if (P == 0 && owner[r] == HUMAN && owner[LINKS[r][l]] == COMPUTER) P = r;
    for (int r = 1; r <= MAX_REG; ++r)
        for (int l = 1; l <= NUM_LINKS[r]; ++l)
            if (Q == 0 && r != P && LINKS[r][l] != P && owner[r] == HUMAN && owner[LINKS[r][l]] == HUMAN) Q = r;
    ASSERT_NE(P, 0);
    ASSERT_NE(Q, 0);

    // --- Initial placement: clicks on the sea and on the computer's regions
    // are ignored; then his 54 armies.
    CLICK(5, 200);
    for (int r = 1; r <= MAX_REG; ++r)
        if (owner[r] == COMPUTER) {
            REGION(r);
            break;
        }
    const std::string still_asking = SNAP();
    for (int i = 0; i < 54; ++i) REGION(i < 44 ? P : Q);
    prompt = STAGE();
    EXPECT_EQ(ROW25(still_asking), "Initial player setup : 1 Army to allocate, select Region :");

    // The computer moved first. Its turn is in the trace: the human attacks from
    // his strongest front region S onto its weakest foe T, and moves armies
    // from A onto its neighbour B.
    std::vector<TRACE_LINE> trace = TRACE();
    ASSERT_EQ(trace.size(), 1u);
    ASSERT_EQ(trace[0].PLAYER, COMPUTER);
    TRACE_LINE now = trace[0];
    int S = 0, T = 0, A = 0, B = 0;
    for (int r = 1; r <= MAX_REG; ++r)
        for (int l = 1; l <= NUM_LINKS[r]; ++l) {
            const int n = LINKS[r][l];
            if (now.OWNER[r] != HUMAN || now.OWNER[n] != COMPUTER) continue;
            if (S == 0 || now.ARMIES[r] > now.ARMIES[S] || (r == S && now.ARMIES[n] < now.ARMIES[T])) S = r, T = n;
        }
    for (int r = 1; r <= MAX_REG && A == 0; ++r)
        for (int l = 1; l <= NUM_LINKS[r] && A == 0; ++l) {
            const int n = LINKS[r][l];
            if (r != S && n != S && now.OWNER[r] == HUMAN && now.OWNER[n] == HUMAN && now.ARMIES[r] > 3) A = r, B = n;
        }
    ASSERT_NE(S, 0);
    ASSERT_NE(A, 0);
    const int bonus = PLACE_ALL_ON(S, prompt);  // armies due at the start of the turn, if any
    ASSERT_EQ(prompt, "Select action for player 1");
    const int force = std::min(30, now.ARMIES[S] + bonus - 1);
    ASSERT_GT(force, 0);

    // --- An attack chosen by clicking the attack icon, the source and the target.
    ICON(4);
    const std::string attack_from = SNAP();
    REGION(T);  // not his own: ignored
    REGION(S);
    const std::string attack_on = SNAP();
    REGION(A);  // his own: ignored
    REGION(T);
    TYPE(std::to_string(force));
    prompt = STAGE();
    EXPECT_EQ(ROW25(attack_from), "Select region to attack from");
    EXPECT_EQ(ROW25(attack_on), "Select region to attack");
    const bool conquered = prompt == "Automatically Move Victorious Armies (Y/N) ?";
    if (conquered) ICON(13);  // yes, by icon

    // --- The right button repeats the marked command (attack); the quit icon
    // leaves its region prompt.
    RIGHT_CLICK(320, 200);
    const std::string repeated = SNAP();
    HELD_ICON(QUIT_ICON);
    const std::string left_prompt = SNAP();

    // --- The history icon shows the attack; a click goes back to the map.
    ICON(9);
    const std::string history = SNAP();
    CLICK(320, 200);

    // --- Quit, answered No by icon.
    ICON(QUIT_ICON);
    const std::string quit_question = SNAP();
    ICON(14);
    const std::string after_no = SNAP();

    // --- Manual move: 3 armies from A to B, then the quit icon ends the move.
    ICON(2);
    const std::string move_from = SNAP();
    REGION(A);
    const std::string move_to = SNAP();
    REGION(B);
    TYPE("3");
    const std::string move_again = SNAP();
    HELD_ICON(QUIT_ICON);
    prompt = STAGE();

    EXPECT_EQ(ROW25(repeated), "Select region to attack from");
    EXPECT_EQ(ROW25(left_prompt), "Select action for player 1");
    const std::string history_text = READ(history);
    EXPECT_NE(history_text.find(REG_NAMES[S].str() + " attacked " + REG_NAMES[T].str() + " with a force of " +
                                std::to_string(force) + ", and " + (conquered ? "won." : "lost.")),
              std::string::npos)
        << history_text;
    EXPECT_EQ(ROW25(quit_question), "QUIT : Are you sure  (Y/N) ?");
    EXPECT_EQ(ROW25(after_no), "Select action for player 1");
    EXPECT_EQ(ROW25(move_from), "10 Army(s). Select source Region, or EXIT");
    EXPECT_EQ(ROW25(move_to), "Select destination Region or EXIT");
    EXPECT_EQ(ROW25(move_again), "7 Army(s). Select source Region, or EXIT");

    // The trace of the human's turn: the attack came from S, the move went from A to B.
    trace = TRACE();
    ASSERT_EQ(trace.size(), 3u);
    const TRACE_LINE& turn = trace[1];
    EXPECT_EQ(turn.PLAYER, HUMAN);
    EXPECT_EQ(turn.OWNER[T], conquered ? HUMAN : COMPUTER);
    EXPECT_LT(turn.ARMIES[S], now.ARMIES[S] + bonus);
    EXPECT_EQ(turn.ARMIES[A], now.ARMIES[A] - 3);
    EXPECT_EQ(turn.ARMIES[B], now.ARMIES[B] + 3);
    EXPECT_EQ(trace[2].PLAYER, COMPUTER);

    // --- The second turn: No move, so the regular reinforcements are placed by clicks.
    now = trace[2];
    int home = 0;
    for (int r = 1; r <= MAX_REG && home == 0; ++r)
        if (now.OWNER[r] == HUMAN) home = r;
    ASSERT_NE(home, 0);
    const int second_bonus = PLACE_ALL_ON(home, prompt);
    ASSERT_EQ(prompt, "Select action for player 1");
    ICON(3);
    prompt = STAGE();
    const int reinforcements = PLACE_ALL_ON(home, prompt);
    EXPECT_GT(reinforcements, 0);
    trace = TRACE();
    ASSERT_EQ(trace.size(), 5u);
    EXPECT_EQ(trace[3].PLAYER, HUMAN);
    EXPECT_EQ(trace[3].ARMIES[home], now.ARMIES[home] + second_bonus + reinforcements);
    PLACE_ALL_ON(home, prompt);
    ASSERT_EQ(prompt, "Select action for player 1");

    // --- Quit by icon, answered Yes by icon; the menu's 0 ends the program.
    ICON(QUIT_ICON);
    ICON(13);
    const std::string menu = SNAP();
    script += "type 0\n";
    EXPECT_EQ(PLAY(script, "--seed 1990"), 0) << OUTPUT();
    EXPECT_NE(READ(menu).find("VELMORIA : MAIN MENU"), std::string::npos) << READ(menu);
}

using IconFileEndToEnd = PROGRAM_RUN;

TEST_F(IconFileEndToEnd, WithoutTheIconFileTheMapScreenEndsTheProgramWithItsMessageAndCodeOne) {
    // The data files, but the icon file, in a directory of their own.
    const std::filesystem::path run = dir / "run";
    std::filesystem::create_directory(run);
    for (const auto& entry : std::filesystem::directory_iterator(VELMORIA_RUN_DIR)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name != BAR_ICON_FILE && name != "velmoria")
            std::filesystem::copy_file(entry.path(), run / name);
    }
    std::ofstream(PATH("script.txt")) << "wait\nkey Space\nwait\ntype 1\nwait\nkey Enter\ntype 2\n"
                                         "key Enter Enter Enter Enter Enter Enter Enter Enter Enter Enter\nwait\ntype y\nwait\nkey Space\n";
    // The data folder is that directory too, so that the icon file is nowhere.
    const std::string command = "cd '" + run.string() + "' && '" VELMORIA_PROGRAM "' --data . --headless --script '" +
                                PATH("script.txt") + "' --trace '" + PATH("trace.txt") + "' >'" + PATH("out.txt") +
                                "' 2>&1";
    const int raw = std::system(command.c_str());
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1) << OUTPUT();
    EXPECT_NE(OUTPUT().find("Missing or corrupt icon file : 2"), std::string::npos) << OUTPUT();
    // The run ended as the new game's map screen was built: no turn was played.
    EXPECT_TRUE(READ(PATH("trace.txt")).empty());
}

}  // namespace
