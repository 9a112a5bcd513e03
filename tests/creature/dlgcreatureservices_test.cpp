// The creature dialog's services on the sample game without a main window: script sets with
// missing keys and hostile values, the script lists refreshed only where already filled, live
// colours that arrive while an earlier pick is still being drawn, and templates that are not
// applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "creature/dlgcreatureedit.h"
#include "creatureformfixture.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "veyra/scene/gob.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;

// Positions in cbScript. The ini keys OnHeartbeat, OnPerception and OnConversation fill boxes 0, 1
// and 7.
constexpr int kHeartbeat = 0, kPerception = 1, kDialogue = 7, kRested = 9, kUserDefined = 11, kBlocked = 12;

// An engine object that runs a hook whenever it is recoloured.
struct HookedGob : Gob {
    HookedGob() : Gob("hooked") {}
    // The count and the copied rows are stored before the hook runs, so a hook that looks at
    // Recolours already sees the draw it interrupts.
    int ReplaceTexture(const char* oldName, const char* newName, int count, const uint16_t* rows) override {
        ++Recolours;
        Last.assign(rows, rows + count);
        (void)oldName, (void)newName;
        if (Hook) Hook();
        return 1;
    }
    int Recolours = 0;
    std::vector<uint16_t> Last;
    std::function<void()> Hook;
};

// Each test gets its own dialog, built after the base set-up and deleted before the base
// tear-down, so the fixture's game is there for the dialog's whole life.
class CreatureServices : public krtest::CreatureFormTest {
protected:
    void SetUp() override {
        CreatureFormTest::SetUp();
        dialog = new TdlgCreatureEdit(nullptr, false, false, nullptr, nullptr);
    }
    void TearDown() override {
        delete dialog;
        // The handler hangs on the application, which outlives the dialog, so it is cleared before
        // the next test.
        Application->OnIdle = nullptr;
        CreatureFormTest::TearDown();
    }
    std::string WriteSet(const std::string& name, const std::string& content) {
        const std::string path = work + "/" + name;
        // Binary mode keeps the bytes as given, and the temporary stream closes at the end of this
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return plat::sys::FromHost(path);
    }
    std::string Box(int i) const { return ToAnsi(dialog->cbScript[i]->Text()); }
    TdlgCreatureEdit* dialog = nullptr;
};

TEST_F(CreatureServices, AScriptSetFillsOnlyItsKeysAndOnlyInResRefForm) {
    // A known text in every box tells a box that was left alone from one that was emptied.
    for (int i = 0; i < TCreatureForm::kScriptCount; ++i) dialog->cbScript[i]->SetText(u"before");
    const std::string set = WriteSet("hostile.ini",
                                     "[ResRefs]\n"
                                     "OnHeartbeat=..\\..\\evil/path name\n"
                                     "OnPerception=a_very_long_script_name_indeed\n"
                                     "OnConversation=kr_talk\n");
    ASSERT_TRUE(dialog->LoadScriptSet(set));
    // Dots, slashes, backslashes and the space are dropped, while the letters around them stay.
    // The next name is cut to its first 16 characters.
    EXPECT_EQ(Box(kHeartbeat), "evilpathname");
    EXPECT_EQ(Box(kPerception), "a_very_long_scri");
    EXPECT_EQ(Box(kDialogue), "kr_talk");
    EXPECT_EQ(Box(kRested), "before") << "a missing key leaves its box";
    // Saved and loaded again, the thirteen boxes come back as they were.
    dialog->cbScript[kUserDefined]->SetText(u"kr_user");
    const std::string saved = WriteSet("saved.ini", "");
    dialog->SaveScriptSet(saved);
    std::string shown[TCreatureForm::kScriptCount];
    // The texts are noted and the boxes blanked, so a match after loading can only come from the
    // saved file.
    for (int i = 0; i < TCreatureForm::kScriptCount; ++i) {
        shown[i] = Box(i);
        dialog->cbScript[i]->SetText(u"");
    }
    ASSERT_TRUE(dialog->LoadScriptSet(saved));
    for (int i = 0; i < TCreatureForm::kScriptCount; ++i) EXPECT_EQ(Box(i), shown[i]) << i;
    // A binary file and a missing one change nothing.
    std::string binary(4096, '\0');
    // 37 is odd, so each run of 256 bytes holds every byte value once, zeros and line breaks
    // included.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>(i * 37);
    // The result tells whether there was a file to read, not whether a key was found: true here,
    // false for the missing file.
    EXPECT_TRUE(dialog->LoadScriptSet(WriteSet("binary.ini", binary)));
    EXPECT_FALSE(dialog->LoadScriptSet(plat::sys::FromHost(work + "/missing.ini")));
    for (int i = 0; i < TCreatureForm::kScriptCount; ++i) EXPECT_EQ(Box(i), shown[i]) << i;
}

TEST_F(CreatureServices, RefreshedListsAreOnlyTheFilledOnesAndKeepTheirTexts) {
    // A single entry is enough to mark a list as filled. The perception box gets none and must
    // stay empty.
    dialog->cbScript[kBlocked]->Items().Add(u"old");
    dialog->cbScript[kBlocked]->SetText(u"typed");
    dialog->cbScript[kHeartbeat]->Items().Add(u"old");
    plat::rtl::TStringList names;
    names.Add(u"kr_one");
    names.Add(u"kr_two");
    dialog->RefreshScriptLists(names);
    // Two entries, not three: the new names replace the old one instead of joining it.
    EXPECT_EQ(dialog->cbScript[kBlocked]->Items().Count(), 2);
    EXPECT_EQ(ToAnsi(dialog->cbScript[kBlocked]->Text()), "typed");
    EXPECT_EQ(dialog->cbScript[kHeartbeat]->Items().Count(), 2);
    EXPECT_EQ(dialog->cbScript[kPerception]->Items().Count(), 0);
}

TEST_F(CreatureServices, PicksRecolourLiveAlsoWhenOneArrivesDuringAnother) {
    HookedGob object;
    Gob* built = dialog->FCreatureObject;
    dialog->FCreatureObject = &object;
    dialog->Form.FColors[0] = 4;
    // The same value draws nothing.
    dialog->SetPartColor(0, 4);
    EXPECT_EQ(object.Recolours, 0);
    // A pick that arrives while the first is drawn is drawn right after it, once.
    bool nested = false;
    // The hook runs again for the second draw, and the flag makes it return there without another
    // pick.
    object.Hook = [&] {
        if (nested) return;
        nested = true;
        dialog->OnColorPicked(1, 9);
        // OnColorPicked has already returned here with the count still at 1, so the second pick
        // was only noted for later.
        EXPECT_EQ(object.Recolours, 1) << "no drawing inside a drawing";
    };
    dialog->OnColorPicked(0, 7);
    EXPECT_EQ(object.Recolours, 2);
    ASSERT_EQ(object.Last.size(), 10u);
    EXPECT_EQ(object.Last[0], 7);
    // Last holds the second draw, which carries both picks. Channel 0 gives 0 * 256 + 7 = 7 and
    // channel 1 gives 1 * 256 + 9 = 265.
    EXPECT_EQ(object.Last[1], 256 + 9);
    // Channels outside the four are ignored.
    dialog->OnColorPicked(4, 1);
    EXPECT_EQ(object.Recolours, 2);
    // The object lives on this test's stack, so the dialog gets its own one back before TearDown
    // deletes it.
    dialog->FCreatureObject = built;
}

TEST_F(CreatureServices, TemplatesBelowRowOneAndTheCancelButtonApplyNothing) {
    auto blueprint = Blueprint("kr_wayfarer");
    ASSERT_TRUE(blueprint);
    dialog->EditObject(blueprint.release());
    dialog->bChooseTemplatesClick(nullptr);
    ASSERT_EQ(dialog->lbTemplates->Items().Count(), 3);
    EXPECT_EQ(dialog->pcProperties->ActivePage(), dialog->tsTemplate);
    const int abilities = dialog->Form.Abilities[0];
    // Row 0 and no selection (-1) are both refused, and the template page stays open after either.
    dialog->lbTemplates->SetItemIndex(0);
    dialog->ApplySelectedTemplate();
    dialog->lbTemplates->SetItemIndex(-1);
    dialog->ApplySelectedTemplate();
    EXPECT_TRUE(dialog->Form.FTemplateIds.empty());
    EXPECT_EQ(dialog->Form.Abilities[0], abilities);
    EXPECT_EQ(dialog->pcProperties->ActivePage(), dialog->tsTemplate);
    // Cancelling goes back to the advanced page and hides the template tab again.
    dialog->bCancelTemplatesClick(nullptr);
    EXPECT_EQ(dialog->pcProperties->ActivePage(), dialog->tsAdvanced);
    EXPECT_FALSE(dialog->tsTemplate->TabVisible());
}

}  // namespace
