/*
 * Prepares the texts and the clean-up for tests of the area view's windows. SetUp builds on the
 * area engine fixture and then points the global talk table at a small table of captions, keyed by
 * the text numbers. TearDown undoes this in reverse: it lets the queued messages run, checks that
 * no form is open, drops the table and then takes the engine down.
 */
#include "viewwindowfixture.h"

#include "services/tlkstrings.h"

namespace krtest {

void ViewWindowTest::SetUp() {
    AreaEngineTest::SetUp();
    if (HasFatalFailure()) return;
    g_pTlkTable = OpenTalkTable({{67, "Cancel"},
                                 {5197, "OK"},
                                 {6585, "Creatures"},
                                 {6798, "Waypoints"},
                                 {7139, "Models:"},
                                 {7205, "Keep"},
                                 {7206, "Keeps the changes"},
                                 {7207, "Discard"},
                                 {7208, "Discards the changes"},
                                 {7255, "Defaults"},
                                 {7355, "Done"},
                                 {7367, "Encounters"},
                                 {7368, "Items"},
                                 {7369, "Placeables"},
                                 {7371, "Triggers"},
                                 {7888, "Change Color..."},
                                 {7909, "Tile Properties"},
                                 {7910, "Main Light 1"},
                                 {7911, "Main Light 2"},
                                 {7914, "Animation Loop 1"},
                                 {7915, "Animation Loop 2"},
                                 {7916, "Animation Loop 3"},
                                 {7917, "Source Light 1"},
                                 {7918, "Source Light 2"},
                                 {7972, "Area Statistics"},
                                 {7973, "Textures:"},
                                 {7974, "Pick a colour"},
                                 {7975, "Loop it"},
                                 {63838, "Error"},
                                 {67129, "%d KB"},
                                 {67425, "That object is gone."}});
}

void ViewWindowTest::TearDown() {
    // Queued messages run first, so that a form whose release is still waiting is not counted as
    // left open.
    driver.ProcessMessages();
    plat::testkit::CheckNoFormsLeftOpen();
    g_pTlkTable = nullptr;
    AreaEngineTest::TearDown();
}

int LightSwatchColor(int row) {
    const int red = static_cast<int>(static_cast<float>(row) / 32.0f * 255.0f);
    // Red sits in the low byte, green in the next and blue in the third. Row 16 gives 16 / 32 *
    // 255 = 127.5, cut to 127, so the colour is 127 + 16128 + 12517376 = 12533631.
    return red + 63 * 256 + 191 * 65536;
}

}  // namespace krtest
