// MACHINE_RESET brings back every layer's own state with the machine's: each
// layer hands its reset to the machine, which includes nothing of theirs.
#include "platform/libraries/crt.h"
#include "platform/libraries/dos.h"
#include "platform/libraries/graph.h"
#include "platform/libraries/stroke_fonts.h"
#include "tests/support/platform_fixture.h"

namespace {

using MACHINE_RESET_TEST = PLATFORM_TEST;

TEST_F(MACHINE_RESET_TEST, EachLayerIsBackAtPowerOn) {
    TEXTATTR = 0x1E;
    FILEMODE = 0;
    DOSERROR = 18;
    START_GRAPHICS();
    SETCOLOR(4);
    ASSERT_EQ(REGISTERBGIFONT(&TRIPLEX_FONT), TRIPLEXFONT);
    SETTEXTSTYLE(DEFAULTFONT, HORIZDIR, 3);
    ASSERT_EQ(TEXTWIDTH("ab"), 48);

    MACHINE_RESET();

    EXPECT_EQ(TEXTATTR, 0x07) << "the console's";
    EXPECT_EQ(FILEMODE, 2) << "the DOS services'";
    EXPECT_EQ(DOSERROR, 0) << "the DOS services'";
    EXPECT_FALSE(MACHINE.GRAPHICS_ON);
    EXPECT_EQ(GETGRAPHMODE(), GRNOINITGRAPH);
    EXPECT_EQ(TEXTWIDTH("ab"), 16) << "the graphics library's text style";
    EXPECT_FALSE(STROKE_REGISTERED(TRIPLEXFONT)) << "the stroked fonts' registrations";
    START_GRAPHICS();
    EXPECT_EQ(GETCOLOR(), 15) << "the graphics library's colour";
}

}  // namespace
