// The door and placeable frames on a test form in the running main window, on the sample
// module's copy of the sample door and chest: a portrait picked through the picker, an event
// script browsed and opened in the script editor, a script set loaded, and OK writing only
// what changed; the open states of the chest's model. Under Xvfb the picker and the form are
// saved as pictures (SituatedFramesUnderXvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "build/resopen.h"
#include "dialogs/dlgportrait.h"
#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frasituateddesc.h"
#include "dialogs/frasituatedlock.h"
#include "dialogs/frasituatedscripts.h"
#include "dialogs/frmtrap.h"
#include "dialogs/propertyset.h"
#include "editor/dlgscripteditor.h"
#include "modulefixture.h"
#include "objects/doortemplate.h"
#include "objects/placeabletemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "plat/ui/comctrls.h"
#include "services/krtoptions.h"
#include "sedit/sedit.h"

namespace {

using namespace plat::ui;
using plat::rtl::ToAnsi;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;
using R = TfraSituatedScripts::Row;

// The frames on the pages of one form, as the door and placeable dialogs will hold them.
struct SituatedTestForm {
    // The form owns the sheets, buttons and frames, so freeing it frees them all. This struct has
    // no destructor; each test calls form->Free() itself.
    TForm* form;
    TPageControl* pages;
    TfraSituatedBasic* basic;
    TfraSituatedLock* lock;
    TfrmTrap* trap;
    TfraSituatedScripts* scripts;
    TfraSituatedAdvanced* advanced;
    TfraSituatedDesc* desc;
    TfraSituatedComments* comments;
    TButton* bOK;

    // Builds the pages, puts one frame on each and then initializes them. The lambdas stored in
    // the controls capture this, so the struct must not be copied or moved, and it has to live as
    // long as the form can be clicked.
    explicit SituatedTestForm(TComponent* owner) {
        form = new TForm(owner);
        form->SetName("frmSituatedTest");
        form->SetCaption(u"Situated frames");
        form->SetClientWidth(520);
        form->SetClientHeight(560);
        TPanel* buttons = New<TPanel>(form, form, "pButtons");
        buttons->SetAlign(alBottom);
        buttons->SetHeight(41);
        buttons->SetCaption(u"");
        buttons->SetBevelOuter(bvNone);
        bOK = New<TButton>(form, buttons, "bOK");
        bOK->SetCaption(u"OK");
        // A click on OK both runs Apply and ends ShowModal with mrOk, so the objects already hold
        // the new values when ShowModal returns.
        bOK->SetModalResult(mrOk);
        bOK->OnClick = [this](TObject*) { Apply(); };
        pages = New<TPageControl>(form, form, "pcProperties");
        pages->SetAlign(alClient);
        // Pages are numbered in the order they are made here: 0 Basic, 1 Lock, 2 Trap, 3 Events, 4
        // Advanced, 5 Description, 6 Comments. The tests pick them by these numbers through Page,
        // so a page put in between shifts the ones after it.
        auto page = [this](const char16_t* caption) {
            auto* sheet = new TTabSheet(form);
            sheet->SetPageControl(pages);
            sheet->SetCaption(caption);
            return sheet;
        };
        auto place = [](TControl* frame, TTabSheet* sheet) {
            frame->SetParent(sheet);
            frame->SetAlign(alClient);
        };
        TTabSheet* basicPage = page(u"Basic");
        basic = new TfraSituatedBasic(form);
        place(basic, basicPage);
        lock = new TfraSituatedLock(form);
        place(lock, page(u"Lock"));
        // The callback names scripts, which is assigned only two statements further down. That
        // works because the member is read through this when the callback runs, but it must not be
        // called before the scripts frame exists.
        trap = new TfrmTrap(form, [this](plat::rtl::TStrings& names) { scripts->RefreshScriptLists(names); });
        place(trap, page(u"Trap"));
        scripts = new TfraSituatedScripts(form);
        place(scripts, page(u"Events"));
        advanced = new TfraSituatedAdvanced(form);
        place(advanced, page(u"Advanced"));
        desc = new TfraSituatedDesc(form);
        place(desc, page(u"Description"));
        comments = new TfraSituatedComments(form);
        place(comments, page(u"Comments"));
        pages->SetActivePage(basicPage);
        // Runs after every frame has its parent and the page control is complete. The trap and
        // scripts frames get no such call.
        basic->Initialize();
        lock->Initialize();
        advanced->Initialize();
        desc->Initialize();
        comments->Initialize();
    }
    // Hands one object to every frame but the trap frame. Calling it again adds a further object
    // to the same frames, which then edit them together.
    void Add(TKRSituated* object) {
        // Set before the scripts frame gets the object. A door added after a placeable does not
        // set the kind back, so a chest followed by a door is still shown as kind 1.
        if (object->AsPlaceable()) scripts->SetObjectKind(1);
        basic->AddObject(object);
        advanced->AddObject(object);
        scripts->AddObject(object);
        desc->AddObject(object);
        lock->AddObject(object);
        comments->AddObject(object);
    }
    // Writes the pages back in the order Add filled them. The trap frame is left out here as well.
    void Apply() {
        basic->ApplyToObjects();
        advanced->ApplyToObjects();
        scripts->ApplyToObjects();
        desc->ApplyToObjects();
        lock->ApplyToObjects();
        comments->ApplyToObjects();
    }
    TTabSheet* Page(int index) const { return pages->Pages(index); }
};

class SituatedFramesInFrame : public krtest::ModuleFrameTest {
protected:
    void SetUp() override {
        ModuleFrameTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the module would be opened on a half-built fixture.
        if (HasFatalFailure()) return;
        StartShownWithSampleModule();
        KRTOptions->AutoCompile = 0;
        // The templates come out of the sample module, so they can be loaded only once it is open.
        ASSERT_TRUE(door.Load("kr_door_tsample", -1));
        ASSERT_TRUE(chest.Load("kr_chest001", -1));
    }
    void TearDown() override {
        // Closing a modified module would ask about saving, and no script is there to answer.
        if (frame) frame->SetModified(0);
        ModuleFrameTest::TearDown();
    }
    static std::string Text(const UString& text) { return ToAnsi(text); }

    // The frames get pointers to these two and write into them, so they have to outlive the form.
    // The tests free the form before the fixture goes.
    TKRDoorTemplate door;
    TKRPlaceableTemplate chest;
};

TEST_F(SituatedFramesInFrame, ADesignerEditsTheSampleDoorAndChestTogether) {
    // Snapshots taken before any frame sees the objects; the final comparison is made against
    // them.
    TKRSituated beforeDoor, beforeChest;
    beforeDoor.CopyFrom(door);
    beforeChest.CopyFrom(chest);
    SituatedTestForm test(frame);
    test.Add(&chest);
    test.Add(&door);
    // The open states come from the chest's model, plc_chest01, the first object added.
    std::vector<int> states;
    // Each item keeps its state number in the slot meant for an object pointer, so the pointer's
    // value itself is the number and must not be dereferenced.
    for (int i = 0; i < test.advanced->cbOpenState->Items().Count(); ++i)
        states.push_back(static_cast<int>(reinterpret_cast<intptr_t>(test.advanced->cbOpenState->Items().GetObject(i))));
    // Sorted because only the set of states matters here, not the order in which the box lists
    // them.
    std::sort(states.begin(), states.end());
    EXPECT_EQ(states, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_GT(test.advanced->cbFaction->Items().Count(), 0);
    EXPECT_EQ(Text(test.basic->eName->Text()), "");  // the names differ

    ModalScript script;
    script.Form("frmSituatedTest", Match::Any(), [&](TForm&, Driver& d) {
        // A portrait picked through the picker: the placeable portraits first, then a character's.
        d.SelectTab(test.pages, test.Page(4));
        // Registered inside the running handler, just before the click that opens the picker. That
        // click returns only when the picker has closed, so the text and picture checks after it
        // see the chosen portrait.
        script.Form("dlgPortrait", Match::Exact(Tlk(7442)), [&](TForm& form, Driver& p) {
            auto& picker = static_cast<TdlgPortrait&>(form);
            EXPECT_TRUE(picker.rbInanimate->Checked());
            ASSERT_EQ(picker.lvPortraits->Items().Count(), 1);
            EXPECT_EQ(Text(picker.lvPortraits->Items()[0]->Caption()), "plc_stone_");
            p.Click(picker.rbCreature);
            // An ASSERT, since the first item is read right after it. The list has been refilled
            // by the click on rbCreature and no longer holds plc_stone_.
            ASSERT_GE(picker.lvPortraits->Items().Count(), 3);
            p.SelectItem(picker.lvPortraits->Items()[0]);
            EXPECT_EQ(picker.imgPortrait->Width(), 256);  // a character with a huge image
            p.Click(picker.bOK);
        });
        d.Click(test.advanced->bPortrait);
        EXPECT_EQ(Text(test.advanced->ePortrait->Text()), "po_hu_m_01_");
        // The page shows the portrait at 64 wide, while the picker showed the same one at 256.
        EXPECT_EQ(test.advanced->imgPortrait->Picture().Width(), 64);

        // An event script browsed through the resource browser, then opened in the editor.
        d.SelectTab(test.pages, test.Page(3));
        script.Form("TdlgResOpen", Match::Any(), [](TForm& form, Driver& b) {
            auto& browser = static_cast<TdlgResOpen&>(form);
            browser.cbResRef->SetText(u"visit_greet");
            b.Click(browser.bOK);
        });
        // Entering the box fills its list; the browse and the editor refresh it.
        d.Focus(test.scripts->Box(R::kOnOpen));
        ASSERT_GT(test.scripts->Box(R::kOnOpen)->Items().Count(), 0);
        // Only the box that was entered has a list; the others stay empty until they get the
        // focus.
        EXPECT_EQ(test.scripts->Box(R::kOnClosed)->Items().Count(), 0);
        d.Click(test.scripts->RowAt(R::kOnOpen).browse);
        EXPECT_EQ(Text(test.scripts->Box(R::kOnOpen)->Text()), "visit_greet");
        script.Form("TdlgScriptEditor", Match::Any(), [](TForm& form, Driver& e) {
            auto& editor = static_cast<TdlgScriptEditor&>(form);
            EXPECT_EQ(ToAnsi(editor.File(0)->Sheet->Caption()), "visit_greet");
            // The inserted line changes the script, so that the save has something to write, and
            // the name in the box must survive it.
            editor.CurrentEditor()->SetCaretXY({0, 0});
            editor.CurrentEditor()->EditReplaceSelection(u"// opened from the chest\n");
            editor.actSave->Execute();
            e.Click(editor.bOK);
        });
        d.Click(test.scripts->RowAt(R::kOnOpen).edit);
        EXPECT_EQ(Text(test.scripts->Box(R::kOnOpen)->Text()), "visit_greet");
        EXPECT_GT(test.scripts->Box(R::kOnOpen)->Items().IndexOf(u"visit_greet"), -1);
        // The refresh after the editor closes touches only lists that were filled before, so this
        // one is still empty.
        EXPECT_EQ(test.scripts->Box(R::kOnClosed)->Items().Count(), 0);

        // The installation's door script set: its close script reaches both objects.
        script.File(Match::Any(), Win(std::string(KR_SAMPLEGAME_DIR) + "/bin/linux/scripttemplates/door_sample.ini"));
        d.Click(test.scripts->bLoadScriptSet);
        EXPECT_EQ(Text(test.scripts->Box(R::kOnClosed)->Text()), "kr_door_close");
        // The set replaces what is already in a row: this box held visit_greet until now.
        EXPECT_EQ(Text(test.scripts->Box(R::kOnOpen)->Text()), "kr_door_open");
        d.Click(test.bOK);
    });
    EXPECT_EQ(test.form->ShowModal(), mrOk);
    script.VerifyAllUsed();
    for (TKRSituated* object : std::initializer_list<TKRSituated*>{&door, &chest}) {
        // Both objects get the one portrait and the same scripts, although they started with
        // different values. Index 7 is the open script and index 0 the close script.
        EXPECT_EQ(object->PortraitId, 1);
        EXPECT_STREQ(object->Scripts[7].CopyToString().Text(), "kr_door_open");
        EXPECT_STREQ(object->Scripts[0].CopyToString().Text(), "kr_door_close");
    }
    // Everything else kept each object's own values.
    for (auto [object, before] : {std::pair<TKRSituated*, TKRSituated*>{&door, &beforeDoor}, {&chest, &beforeChest}}) {
        // The three values that were meant to change are put back from the snapshot, so that
        // Compare fails on any other difference. The names are an example: they differ, so the
        // name box was empty, and OK must not have written that empty text into either object.
        object->PortraitId = before->PortraitId;
        object->Scripts[7] = before->Scripts[7];
        object->Scripts[0] = before->Scripts[0];
        EXPECT_TRUE(object->Compare(*before));
    }
    // The set fills the rows hidden for a placeable too, and its fail-to-open script reaches the door.
    EXPECT_STREQ(door.OnFailToOpen.CopyToString().Text(), "kr_door_locked");
    test.form->Free();
}

// The picker and the form as real windows; run under Xvfb by SituatedFramesUnderXvfb.
TEST_F(SituatedFramesInFrame, SituatedFramesScreen) {
    if (!std::getenv("KRT_SCREENSHOT_DIR")) GTEST_SKIP() << "pictures are taken under Xvfb";
    SituatedTestForm test(frame);
    test.Add(&chest);
    ModalScript script;
    script.Form("frmSituatedTest", Match::Any(), [&](TForm&, Driver& d) {
        d.ProcessMessages();
        d.Screenshot(test.form, "situated basic page");
        d.SelectTab(test.pages, test.Page(2));
        // Add does not feed the trap frame, so the test fills it by hand from the chest before the
        // picture is taken.
        test.trap->Clear();
        test.trap->SelectTrapType(chest.TrapType);
        test.trap->EnableControls(true);
        d.ProcessMessages();
        d.Screenshot(test.form, "situated trap page");
        d.SelectTab(test.pages, test.Page(3));
        d.ProcessMessages();
        d.Screenshot(test.form, "situated events page");
        d.SelectTab(test.pages, test.Page(4));
        d.ProcessMessages();
        d.Screenshot(test.form, "situated advanced page");
        script.Form("dlgPortrait", Match::Any(), [&](TForm& form, Driver& p) {
            auto& picker = static_cast<TdlgPortrait&>(form);
            p.Click(picker.rbCreature);
            // A plain condition instead of an assertion: with an empty list the picker is still
            // photographed and then closed by Cancel.
            if (picker.lvPortraits->Items().Count() > 0) p.SelectItem(picker.lvPortraits->Items()[0]);
            p.ProcessMessages();
            p.Screenshot(&picker, "portrait picker");
            p.Click(picker.bCancel);
        });
        d.Click(test.advanced->bPortrait);
        // Ends the ShowModal below. The picker was cancelled, so no portrait was chosen on the
        // way.
        d.Click(test.bOK);
    });
    test.form->ShowModal();
    test.form->Free();
}

}  // namespace
