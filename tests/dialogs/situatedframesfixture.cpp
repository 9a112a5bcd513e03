/*
 * Builds a small game installation in temporary folders and points the global talk table, rule
 * tables and options at objects the fixture owns. SetUp writes the talk table first, then the rule
 * tables whose cells refer to its texts by number, then portraits and scripts. The engine is
 * separate: a test that needs models calls StartEngine, and TearDown takes the engine down only if
 * that happened. TearDown clears each global before freeing its object and leaves the base fixture
 * for last.
 */
#include "situatedframesfixture.h"

#include <map>

#include "exobase/c2da.h"
#include "exobase/tlktable.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/uitest.h"
#include "services/tlkstrings.h"
#include "support/mediabuilders.h"
#include "support/modelcleanup.h"
#include "support/tlkwriter.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/veyrainterface.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace krtest {

namespace {

// The keys are the numbers that the table cells below carry as text: a trap whose TrapName is
// "100" shows as "Zeta Trap". A new row that should have a name needs its text here as well.
const std::map<uint32_t, std::string> kTexts = {
    {100, "Zeta Trap"},      {101, "Alpha Trap"},   {102, "Mu Trap"}, {103, "Beta Trap"},       {110, "Male"},
    {111, "Female"},         {112, "Both"},         {113, "Other"},         {114, "None"},
    {120, "Dwarf"},          {121, "Elf"},          {126, "Human"},         {127, "Beast"},
    {130, "Chests"},         {131, "Stones"},       {7232, "Heartbeat Event"}, {7434, "OnClick"},
    {7549, "On Area Transition Click"}, {7546, "On Closed"}, {63795, "Default"}, {63796, "Open"},
    {63790, "Closed"},       {63797, "Destroyed"},  {63798, "Activated"},   {63799, "Deactivated"},
    {67263, "Opened one way"}, {67264, "Opened the other way"}, {154, "Name"}, {7520, "Plot"},
};

}  // namespace

void SituatedFramesTest::SetUp() {
    ObjectModelTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
    // about here before `resman` and the folders are used.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
    // The file has to be on disk before OpenFile below looks for it under HD0INSTALL.
    ASSERT_TRUE(WriteTlkPair(temp.HostPathOf("install"), "dialog", TlkFromTexts(kTexts), nullptr));
    talk = std::make_unique<CTlkTable>();
    ASSERT_TRUE(talk->OpenFile(CExoString("HD0INSTALL:dialog")));
    g_pTlkTable = talk.get();
    // Sorted by name the rows run 1, 3, 2, 0.
    WriteTable("traps", TwoDaText({"Label", "TrapName", "SetDC", "DetectDCMod", "DisarmDCMod"},
                                  {{"Z", "100", "15", "2", "3"},
                                   {"A", "101", "20", "4", "5"},
                                   {"M", "102", "0x12", "", "-2"},
                                   {"B", "103", "", "", ""}}));
    WriteTable("gender", TwoDaText({"NAME", "GENDER"}, {{"110", "M"}, {"111", "F"}, {"112", "B"}, {"113", "O"}, {"114", "N"}}));
    // Covers three kinds of row without a usable name: "0", which has no entry in kTexts, "-1",
    // and an empty cell. Race values in the portraits table are row numbers here, so 6 is Human
    // and 4 is HalfElf.
    WriteTable("racialtypes", TwoDaText({"Label", "Name"}, {{"Dwarf", "120"}, {"Elf", "121"}, {"Gnome", "0"},
                                                           {"Halfling", "-1"}, {"HalfElf", ""}, {"HalfOrc", ""},
                                                           {"Human", "126"}, {"Beast", "127"}}));
    // The nameless middle row makes list position and row number differ. If it is left out, Stones
    // is second in the list but still row 2, the value stone_ carries as its InanimateType.
    WriteTable("placeabletypes", TwoDaText({"Label", "StrRef"}, {{"Chests", "130"}, {"Hidden", ""}, {"Stones", "131"}}));
    WriteTable("placeables", TwoDaText({"Label", "ModelName"}, {{"Chest", "m_chest"}, {"Plain", "m_plain"},
                                                               {"Loop", "m_loop"}, {"None", ""}}));
    // Rows: 1 dwarf man, 2 elf woman, 3 human man, 4 half-elf... race 1 and 6 for row 4's
    // filter, 5 a plot human, 6 a chest, 7 a stone, 8 a wide small image, 9 no small image.
    WriteTable("portraits", TwoDaText({"BaseResRef", "Sex", "Race", "Plot", "InanimateType"},
                                      {{"", "", "", "", ""},
                                       {"dw_m_", "0", "0", "0", ""},
                                       {"el_f_", "1", "1", "0", ""},
                                       {"hu_m_", "0", "6", "0", ""},
                                       {"he_f_", "1", "4", "0", ""},
                                       {"hu_plot_", "0", "6", "1", ""},
                                       {"chest_", "4", "", "0", "0"},
                                       {"stone_", "4", "", "0", "2"},
                                       {"wide_", "0", "6", "0", ""},
                                       {"gone_", "0", "6", "0", ""}}));
    // Row 9's "gone_" is left out on purpose, so its small image cannot be found.
    for (const char* base : {"dw_m_", "el_f_", "hu_m_", "he_f_", "hu_plot_", "chest_", "stone_"})
        WritePortrait(std::string("po_") + base + "s", 32, 50);
    WritePortrait("po_wide_s", 48, 50);
    // The larger sizes are uneven: hu_m_ has h and l, el_f_ only l, and chest_ has h and m but no
    // l. Adding a file here can change which size a lookup finds.
    WritePortrait("po_hu_m_h", 256, 400);
    WritePortrait("po_hu_m_l", 128, 200);
    WritePortrait("po_el_f_l", 128, 200);
    WritePortrait("po_chest_m", 64, 100);
    WritePortrait("po_chest_h", 256, 400);
    cache = std::make_unique<TTwoDimArrays>();
    cache->GenderTable = new C2DA(CResRef("gender"));
    cache->RacialTypesTable = new C2DA(CResRef("racialtypes"));
    cache->PlaceablesTable = new C2DA(CResRef("placeables"));
    // Loading needs the files written above. The global is set only after all three tables have
    // loaded.
    for (C2DA* table : {cache->GenderTable, cache->RacialTypesTable, cache->PlaceablesTable}) ASSERT_TRUE(table->Load());
    g_pTwoDimArrays = cache.get();
    for (const char* script : {"s_open", "s_close", "s_heart"}) WriteScript(script);
}

void SituatedFramesTest::TearDown() {
    // Host() gives the form no owner, so it is freed here, before the check for forms left open.
    if (host) host->Free();
    host = nullptr;
    driver.ProcessMessages();
    plat::testkit::CheckNoFormsLeftOpen();
    if (bridge) {
        // The loop ends only because deleting an object takes it out of the registry. The count is
        // read afresh each time, so a delete that removes several entries at once does no harm.
        List<Gob*>& objects = GobRegistry::Objects();
        while (objects.count > 0) delete objects[objects.count - 1];
        // Models go after the objects that may use them and before the bridge. The count that
        // follows then shows whether a resource was left open.
        FreeAllCachedModels();
        bridge.reset();
        EXPECT_EQ(VeyResourceOpenCount(), 0);
    }
    KRTOptions = nullptr;
    options.reset();
    g_pTwoDimArrays = nullptr;
    cache.reset();
    g_pTlkTable = nullptr;
    talk.reset();
    ObjectModelTest::TearDown();
}

// Options are in place before the bridge is constructed. "open" stands in both m_chest and its
// supermodel, and again as "Open", so a list of states meets duplicates across models and in
// letter case. m_loop names itself, so a walk up the supermodels has to notice the cycle to end.
void SituatedFramesTest::StartEngine() {
    WriteModel("m_chest_base", {"open", "dead", "walk"});
    WriteModel("m_chest", {"open", "close", "Open"}, "m_chest_base");
    WriteModel("m_plain", {});
    WriteModel("m_loop", {"on"}, "m_loop");
    options = std::make_unique<TKRTOptions>();
    KRTOptions = options.get();
    bridge = std::make_unique<CVeyraInterface>();
}

// Writes the smallest text model: one dummy node, plus a one-second animation for each name. Names
// are written as given and in order, with repeats kept.
void SituatedFramesTest::WriteModel(const std::string& name, const std::vector<std::string>& animations,
                                    const std::string& supermodel) {
    std::string text = "newmodel " + name + "\nsetsupermodel " + name + " " + supermodel + "\nbeginmodelgeom " + name +
                       "\nnode dummy " + name + "\n  parent NULL\nendnode\nendmodelgeom " + name + "\n";
    for (const std::string& animation : animations)
        text += "newanim " + animation + " " + name + "\n  length 1\n  transtime 0\n  animroot " + name +
                "\n  node dummy " + name + "\n    parent NULL\n  endnode\ndoneanim " + animation + " " + name + "\n";
    text += "donemodel " + name + "\n";
    WriteOverrideFile(name + ".mdl", text);
}

void SituatedFramesTest::WritePortrait(const std::string& name, int width, int height) {
    support::TgaSpec image;
    image.width = static_cast<uint16_t>(width);
    image.height = static_cast<uint16_t>(height);
    // Three bytes per pixel, all mid grey: a 32 by 50 portrait takes 4800 bytes.
    image.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0x80);
    const std::vector<uint8_t> bytes = support::BuildTga(image);
    WriteOverrideFile(name + ".tga", std::string(bytes.begin(), bytes.end()));
}

void SituatedFramesTest::WriteScript(const std::string& name) {
    temp.WriteFile("work/" + name + ".kss", "void main() {}\n");
    // The folder was registered before this file existed, so it is scanned again for the script to
    // be found.
    ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));
}

plat::ui::TForm* SituatedFramesTest::Host() {
    // Created on first use and the same form after that. The fixture frees it, so a test must not.
    if (!host) {
        host = new plat::ui::TForm(nullptr);
        host->SetName("frmHost");
        host->SetClientWidth(480);
        host->SetClientHeight(520);
    }
    return host;
}

std::string SituatedFramesTest::Text(const plat::ui::UString& text) { return plat::rtl::ToAnsi(text); }

}  // namespace krtest
