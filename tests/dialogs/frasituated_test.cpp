// The basic, description, comment, lock and advanced frames on two doors and a placeable
// built here: the values they share shown, the differing ones blank or grey, OK with nothing
// touched keeping each object's own values, one change reaching every object; the one-object
// load and save; the lock rules; the advanced frame's open states, faction and variables.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dialogs/frasituatedadvanced.h"
#include "dialogs/frasituatedbasic.h"
#include "dialogs/frasituateddesc.h"
#include "dialogs/frasituatedlock.h"
#include "dialogs/frasituatedscripts.h"
#include "module/scriptvariables.h"
#include "plat/rtl/sysutils.h"
#include "services/locedit.h"
#include "situatedframesfixture.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"

namespace {

using namespace plat::ui;
using krtest::SituatedFramesTest;

// Loads doors and placeables into editing frames, works the controls through the driver and checks
// what the frames write back. A frame is used in two ways: LoadFromObject and SaveToObject carry
// one object's values whole, while AddObject for several objects and then ApplyToObjects writes
// back changes to all of them. Objects supplies three objects that agree in some fields and differ
// in others. Snapshot copies them before an apply and ExpectUnchanged compares them afterwards.
// PlaceableFrames builds the six frames together for the tests that cover them as a set.
CExoLocString Loc(const char* text) {
    CExoLocString s;
    s.AddString(0, CExoString(text));
    return s;
}

// Two doors and a placeable: equal in some fields, different in others.
struct Objects {
    TKRDoor doorA, doorB;
    TKRPlaceable chest{TKRContainer::kBlueprintForm};
    // The order fixes the numbering used everywhere else: doorA is 0, doorB 1 and chest 2. The
    // pointers refer to members of this struct, so it must stay in place while a frame holds them.
    std::vector<TKRSituated*> All() { return {&doorA, &doorB, &chest}; }
    Objects() {
        // The counter n makes the differences. Hit points become 10, 12 and 14 and the open DCs
        // 10, 20 and 30, while the tag differs on doorB alone, the plot flag on chest alone, and
        // the description, lock, faction and heartbeat script on doorA alone.
        int n = 0;
        for (TKRSituated* o : All()) {
            o->LocName = Loc("Gate");
            o->Tag = CExoString(n == 1 ? "GATE_B" : "GATE");
            o->HP = static_cast<int16_t>(10 + 2 * n);
            o->Fort = 7;
            o->Plot = n == 2 ? 1 : 0;
            o->Description = Loc(n == 0 ? "Old" : "New");
            o->Comment = CExoString("note");
            o->Locked = n == 0 ? 1 : 0;
            o->Lockable = 1;
            o->OpenLockDC = static_cast<uint8_t>(10 * (n + 1));
            o->CloseLockDC = 5;
            o->KeyName = CExoString("KEY");
            o->TemplateResRef = CResRef("kr_gate");
            o->Faction = n == 0 ? 2u : 3u;
            o->Conversation = CResRef("kr_talk");
            o->Interruptable = n == 1 ? 0 : 1;
            o->Scripts[7] = CResRef("s_open");
            o->Scripts[4] = CResRef(n == 0 ? "s_heart" : "");
            ++n;
        }
    }
};

// Every field the frames cover, as a copy to compare with later.
std::vector<std::unique_ptr<TKRSituated>> Snapshot(Objects& objects) {
    std::vector<std::unique_ptr<TKRSituated>> copies;
    for (TKRSituated* o : objects.All()) {
        // The copy is a plain TKRSituated, so fields that belong only to doors or placeables are
        // not in it; tests that care about those check them separately.
        auto copy = std::make_unique<TKRSituated>();
        copy->CopyFrom(*o);
        copies.push_back(std::move(copy));
    }
    return copies;
}

// Compares by position, so the snapshot must come from the same Objects, whose order does not
// change.
void ExpectUnchanged(Objects& objects, const std::vector<std::unique_ptr<TKRSituated>>& before) {
    const auto all = objects.All();
    for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(all[i]->Compare(*before[i])) << "object " << i;
}

// The six frames of the placeable dialog on `host`, set up the way the dialog sets them up.
struct PlaceableFrames {
    // The host is both owner and parent of the frames. The struct holds plain pointers and frees
    // nothing, so it may be a temporary while the frames live on.
    explicit PlaceableFrames(TForm* host)
        : basic(New<TfraSituatedBasic>(host, host, "fraBasic")),
          desc(New<TfraSituatedDesc>(host, host, "fraDesc")),
          comments(New<TfraSituatedComments>(host, host, "fraComments")),
          lock(New<TfraSituatedLock>(host, host, "fraLock")),
          scripts(New<TfraSituatedScripts>(host, host, "fraScripts")),
          advanced(New<TfraSituatedAdvanced>(host, host, "fraAdvanced")) {
        basic->Initialize();
        lock->Initialize();
        advanced->Initialize();
        scripts->SetObjectKind(1);
    }
    // Tests unpack these six members by position, so a change of order here must be repeated in
    // each structured binding.
    TfraSituatedBasic* basic;
    TfraSituatedDesc* desc;
    TfraSituatedComments* comments;
    TfraSituatedLock* lock;
    TfraSituatedScripts* scripts;
    TfraSituatedAdvanced* advanced;
};

class SituatedFrames : public SituatedFramesTest {};

TEST_F(SituatedFrames, BasicFrameShowsCommonValuesAndWritesOnlyChanges) {
    Objects objects;
    auto* frame = New<TfraSituatedBasic>(Host(), Host(), "fraBasic");
    frame->SetAlign(alClient);
    frame->Initialize();
    // A null object must be ignored: the count checked below is 3, not 4.
    frame->AddObject(nullptr);
    for (TKRSituated* o : objects.All()) frame->AddObject(o);
    Host()->Show();
    EXPECT_EQ(frame->Objects().size(), 3u);
    EXPECT_EQ(Text(frame->eName->Text()), "Gate");
    // Blank because doorB has another tag; the hit points are blank for the same reason, with 10,
    // 12 and 14.
    EXPECT_EQ(Text(frame->eTag->Text()), "");
    EXPECT_EQ(Text(frame->eHP->Text()), "");
    EXPECT_EQ(Text(frame->eFort->Text()), "7");
    EXPECT_EQ(frame->xbPlot->State(), cbGrayed);
    EXPECT_EQ(Text(frame->lLocName->Caption()), "Name");
    EXPECT_FALSE(frame->eHardness->Visible());

    // Passing through the blank hit points and leaving them writes nothing.
    const auto before = Snapshot(objects);
    // Entering and leaving a box runs its focus handling, which must not turn a blank into a
    // number that ApplyToObjects would then write.
    driver.Focus(frame->eHP);
    driver.Focus(frame->eFort);
    EXPECT_EQ(Text(frame->eHP->Text()), "");
    frame->ApplyToObjects();
    ExpectUnchanged(objects, before);

    // One change reaches every object, and nothing else moves.
    driver.Focus(frame->eHP);
    // The letter is dropped while typing, which leaves "15".
    driver.Type(frame->eHP, u"1x5");
    EXPECT_EQ(Text(frame->eHP->Text()), "15");
    // Leaves the box before applying, so the new number is treated as finished input.
    driver.Focus(frame->eFort);
    frame->ApplyToObjects();
    for (TKRSituated* o : objects.All()) {
        EXPECT_EQ(o->HP, 15);
        EXPECT_EQ(o->Fort, 7);
    }
    EXPECT_STREQ(objects.doorB.Tag.Text(), "GATE_B");
    EXPECT_EQ(objects.chest.Plot, 1);
    EXPECT_EQ(objects.doorA.Plot, 0);

    // Clamped on leaving: hit points 1 to 10000, saves 0 to 250.
    driver.Focus(frame->eHP);
    frame->eHP->SelectAll();
    // Pasted in one go, so an out-of-range number stands in the box until the focus moves on and
    // the limit is applied.
    driver.Paste(frame->eHP, u"99999");
    driver.Focus(frame->eWill);
    EXPECT_EQ(Text(frame->eHP->Text()), "10000");
    frame->eWill->SelectAll();
    driver.Paste(frame->eWill, u"300");
    driver.Focus(frame->eFort);
    EXPECT_EQ(Text(frame->eWill->Text()), "250");
    // A tag keeps word characters, at most 32.
    driver.Focus(frame->eTag);
    // The space and the hyphen are dropped, leaving the five characters "abc_d"; of the 40 pasted
    // x, 27 fit before the limit of 32.
    driver.Paste(frame->eTag, u"a b-c_d" + std::u16string(40, u'x'));
    EXPECT_EQ(Text(frame->eTag->Text()), "abc_d" + std::string(27, 'x'));
}

TEST_F(SituatedFrames, PlotGreyWritesNothingAndAClickWritesAll) {
    Objects objects;
    auto* frame = New<TfraSituatedBasic>(Host(), Host(), "fraBasic");
    frame->Initialize();
    for (TKRSituated* o : objects.All()) frame->AddObject(o);
    Host()->Show();
    // Applied while the box is still grey, so the chest keeps its plot flag of 1 and the doors
    // their 0.
    frame->ApplyToObjects();
    EXPECT_EQ(objects.doorA.Plot, 0);
    EXPECT_EQ(objects.chest.Plot, 1);
    driver.Click(frame->xbPlot);  // grey -> unchecked
    EXPECT_EQ(frame->xbPlot->State(), cbUnchecked);
    frame->ApplyToObjects();
    for (TKRSituated* o : objects.All()) EXPECT_EQ(o->Plot, 0);
}

TEST_F(SituatedFrames, TextFramesShowSharedTextsOnly) {
    Objects objects;
    auto* desc = New<TfraSituatedDesc>(Host(), Host(), "fraDesc");
    auto* comments = New<TfraSituatedComments>(Host(), Host(), "fraComments");
    desc->SetAlign(alTop);
    comments->SetAlign(alClient);
    desc->Initialize();
    comments->Initialize();
    for (TKRSituated* o : objects.All()) {
        desc->AddObject(o);
        comments->AddObject(o);
    }
    Host()->Show();
    // Blank because doorA says "Old" and the other two say "New".
    EXPECT_EQ(Text(desc->mDescription->Text()), "");
    EXPECT_EQ(Text(comments->mComments->Lines()[0]), "note");
    const auto before = Snapshot(objects);
    desc->ApplyToObjects();
    comments->ApplyToObjects();
    ExpectUnchanged(objects, before);
    driver.Focus(comments->mComments);
    // Changes the shared comment by one character, which makes it differ from every stored one and
    // so get written to all three.
    driver.Type(comments->mComments, u"!");
    driver.Focus(desc->mDescription);
    driver.Type(desc->mDescription, u"Shared");
    desc->ApplyToObjects();
    comments->ApplyToObjects();
    for (TKRSituated* o : objects.All()) {
        EXPECT_STREQ(o->Comment.Text(), "note!");
        CExoString text;
        // Reads back slot 0, the same one that Loc fills.
        EXPECT_TRUE(o->Description.GetString(0, text));
        EXPECT_STREQ(text.Text(), "Shared");
    }
}

TEST_F(SituatedFrames, LockFrameGreyBoxesAndChangedDCs) {
    Objects objects;
    auto* frame = New<TfraSituatedLock>(Host(), Host(), "fraLock");
    frame->Initialize();
    for (TKRSituated* o : objects.All()) frame->AddObject(o);
    Host()->Show();
    EXPECT_EQ(frame->xbLocked->State(), cbGrayed);
    EXPECT_EQ(frame->xbLockable->State(), cbChecked);
    // The open DCs differ, and this box shows 0 for that instead of a blank. The unchanged check
    // below proves that this 0 is not written.
    EXPECT_EQ(Text(frame->eOpenLockDC->Text()), "0");
    EXPECT_EQ(Text(frame->eCloseLockDC->Text()), "5");
    const auto before = Snapshot(objects);
    frame->ApplyToObjects();
    ExpectUnchanged(objects, before);
    // Grey -> unchecked -> checked locks all three.
    driver.Click(frame->xbLocked);
    driver.Click(frame->xbLocked);
    frame->ApplyToObjects();
    for (TKRSituated* o : objects.All()) {
        EXPECT_EQ(o->Locked, 1);
        // The locks were changed but the open DCs were not, so each object keeps its own 10, 20 or
        // 30.
        EXPECT_EQ(o->OpenLockDC, o == &objects.doorA ? 10 : o == &objects.doorB ? 20 : 30);
    }
}

TEST_F(SituatedFrames, UpdateLockControlsFollowsItsRules) {
    struct Case {
        // The state stored in the door before loading; key below is its key name, and an empty one
        // means no key.
        bool locked, lockable, autoRemove, keyRequired;
        const char* key;
        // Expected afterwards.
        bool lockableChecked, lockableEnabled, keyEnabled, autoRemoveEnabled, keyRequiredEnabled, openDC, closeDC;
    };
    // The rows fit these rules. The key box and "key required" need a locked or relockable door,
    // and auto-remove also needs a key name. The open DC needs a locked or relockable door without
    // "key required", and the close DC a relockable one without it. For example, a locked door
    // with no key name has the key box and open DC enabled, but auto-remove and close DC disabled.
    const Case cases[] = {
        {false, false, false, false, "", false, true, false, false, false, false, false},
        {true, false, false, false, "", false, true, true, false, true, true, false},
        {true, false, false, false, "K", false, true, true, true, true, true, false},
        {false, true, false, false, "K", true, true, true, true, true, true, true},
        {false, true, false, true, "K", true, true, true, true, true, false, false},
        // Both key boxes: "Can be relocked" is unchecked and disabled, and the key follows.
        {false, true, true, true, "K", false, false, false, false, false, false, false},
        {true, true, true, true, "K", false, false, true, true, true, false, false},
        {false, false, true, false, "K", false, true, false, false, false, false, false},
    };
    auto* frame = New<TfraSituatedLock>(Host(), Host(), "fraLock");
    frame->Initialize();
    for (const Case& c : cases) {
        // Builds a label from the inputs: a locked door with key "K" and nothing else set reads
        // "case L---K".
        SCOPED_TRACE(std::string("case ") + (c.locked ? "L" : "-") + (c.lockable ? "R" : "-") + (c.autoRemove ? "A" : "-") +
                     (c.keyRequired ? "K" : "-") + c.key);
        // A new door for each row, while the frame is reused, so every load must also undo what
        // the previous row disabled.
        TKRDoor door;
        door.Locked = c.locked;
        door.Lockable = c.lockable;
        door.AutoRemoveKey = c.autoRemove;
        door.KeyRequired = c.keyRequired;
        door.KeyName = CExoString(c.key);
        frame->LoadFromObject(&door);
        // Can differ from the stored flag: with both key boxes set, a door loaded as relockable
        // comes up unchecked.
        EXPECT_EQ(frame->xbLockable->Checked(), c.lockableChecked);
        EXPECT_EQ(frame->xbLockable->Enabled(), c.lockableEnabled);
        EXPECT_EQ(frame->eKeyName->Enabled(), c.keyEnabled);
        EXPECT_EQ(frame->lKeyName->Enabled(), c.keyEnabled);
        // The background follows the enabled state, so a disabled key box also looks disabled.
        EXPECT_EQ(frame->eKeyName->Color(), c.keyEnabled ? clWindow : clBtnFace);
        EXPECT_EQ(frame->xbAutoRemoveKey->Enabled(), c.autoRemoveEnabled);
        EXPECT_EQ(frame->xbKeyRequired->Enabled(), c.keyRequiredEnabled);
        EXPECT_EQ(frame->eOpenLockDC->Enabled(), c.openDC);
        EXPECT_EQ(frame->udOpenLockDC->Enabled(), c.openDC);
        EXPECT_EQ(frame->eCloseLockDC->Enabled(), c.closeDC);
        // Disabling changes no other value.
        EXPECT_EQ(frame->xbAutoRemoveKey->Checked(), c.autoRemove);
        EXPECT_EQ(frame->xbKeyRequired->Checked(), c.keyRequired);
    }
}

TEST_F(SituatedFrames, ABadDCTextFallsBackToThatBoxsOwnNumber) {
    auto* frame = New<TfraSituatedLock>(Host(), Host(), "fraLock");
    frame->Initialize();
    TKRDoor door;
    door.Locked = 1;
    door.Lockable = 1;
    door.OpenLockDC = 12;
    door.CloseLockDC = 34;
    frame->LoadFromObject(&door);
    Host()->Show();
    driver.Focus(frame->eCloseLockDC);  // remembers 34
    driver.Focus(frame->eOpenLockDC);   // remembers 12
    frame->eOpenLockDC->SelectAll();
    // Not a number at all, so there is nothing to clamp and the box returns to the 12 it
    // remembered. Had the two boxes shared one remembered number, the 34 from the other box could
    // turn up here.
    driver.Paste(frame->eOpenLockDC, u"abc");
    driver.Focus(frame->eKeyName);
    EXPECT_EQ(Text(frame->eOpenLockDC->Text()), "12");
    frame->eCloseLockDC->SelectAll();
    driver.Focus(frame->eCloseLockDC);
    frame->eCloseLockDC->SelectAll();
    // This is a number but too large, so it is clamped to 250 instead of falling back to 34.
    driver.Paste(frame->eCloseLockDC, u"999");
    // Return must complete the input without the focus leaving the box.
    driver.Key(frame->eCloseLockDC, VK_RETURN);
    EXPECT_EQ(Text(frame->eCloseLockDC->Text()), "250");
    frame->SaveToObject(&door);
    EXPECT_EQ(door.OpenLockDC, 12);
    EXPECT_EQ(door.CloseLockDC, 250);
}

TEST_F(SituatedFrames, EveryFrameLoadsAndSavesOneObjectWhole) {
    // The open states are read from the model of the chest, which needs the engine running.
    StartEngine();
    TKRPlaceable source{TKRContainer::kBlueprintForm};
    source.Appearance = 0;  // m_chest
    source.LocName = Loc("Chest");
    source.Tag = CExoString("CHEST_1");
    source.HP = 44;
    source.Hardness = 9;
    source.Fort = 3;
    source.Ref = 4;
    source.Will = 6;
    source.Plot = 1;
    source.Description = Loc("A chest");
    source.Comment = CExoString("why");
    source.Locked = 1;
    source.Lockable = 1;
    source.KeyRequired = 1;
    source.KeyName = CExoString("CHEST_KEY");
    source.OpenLockDC = 22;
    source.CloseLockDC = 11;
    source.TemplateResRef = CResRef("kr_chest");
    source.Conversation = CResRef("kr_talk");
    source.Faction = 3;
    source.Interruptable = 0;
    source.AnimationState = 2;
    source.PortraitId = 6;
    // Numbered names make a mix-up of two slots visible in the comparison. Slots 3 and 9 stay
    // empty.
    for (int i = 0; i < TKRSituated::kScriptCount; ++i)
        if (i != 3 && i != 9) source.Scripts[i] = CResRef(("s_" + std::to_string(i)).c_str());
    source.OnUsed = CResRef("s_used");
    source.OnInvDisturbed = CResRef("s_dist");
    source.VarTable->GetList().push_back(new TKRScriptVariable("nCount", 3));

    // Bound by position to the members of PlaceableFrames. The temporary ends here, but the frames
    // belong to the host and stay.
    auto [basic, desc, comments, lock, scripts, advanced] = PlaceableFrames(Host());
    advanced->AddObject(&source);  // the open states of the chest's model
    advanced->LoadFromObject(&source);
    basic->LoadFromObject(&source);
    desc->LoadFromObject(&source);
    comments->LoadFromObject(&source);
    lock->LoadFromObject(&source);
    scripts->LoadFromObject(&source);
    EXPECT_EQ(Text(advanced->ePortrait->Text()), "po_chest_");
    EXPECT_EQ(advanced->imgPortrait->Picture().Width(), 64);

    TKRPlaceable target{TKRContainer::kBlueprintForm};
    // Copied by hand, so that the comparison turns on the values the frames save and not on these
    // two.
    target.Appearance = source.Appearance;
    target.CurrentHP = source.CurrentHP;
    basic->SaveToObject(&target);
    desc->SaveToObject(&target);
    comments->SaveToObject(&target);
    lock->SaveToObject(&target);
    scripts->SaveToObject(&target);
    advanced->SaveToObject(&target);
    target.PortraitId = source.PortraitId;  // Compare leaves the portrait out; checked below
    // Names the base class version, which compares just the shared part; the placeable's own
    // OnUsed is checked separately below.
    EXPECT_TRUE(target.TKRSituated::Compare(source));
    EXPECT_EQ(advanced->PortraitId(), 6);
    EXPECT_STREQ(target.OnUsed.CopyToString().Text(), "s_used");
    // The variable must arrive in the target as well as stay in the frame.
    EXPECT_EQ(target.VarTable->Count(), 1);
}

TEST_F(SituatedFrames, OKWithNothingTouchedKeepsEveryObjectsOwnValues) {
    StartEngine();
    Objects objects;
    // Differences in every frame's fields beyond those the fixture gives.
    objects.doorB.Ref = 3;
    objects.chest.Will = 2;
    objects.doorB.Comment = CExoString("other");
    objects.chest.KeyRequired = 1;
    objects.doorA.KeyName = CExoString("OTHER_KEY");
    objects.doorB.Conversation = CResRef("kr_other");
    objects.chest.PortraitId = 6;
    objects.doorB.AnimationState = 1;
    objects.doorA.TemplateResRef = CResRef("kr_gate_a");
    objects.doorA.OnFailToOpen = CResRef("s_fail");
    objects.chest.OnUsed = CResRef("s_used");
    objects.doorB.VarTable->GetList().push_back(new TKRScriptVariable("nB", 2));
    auto [basic, desc, comments, lock, scripts, advanced] = PlaceableFrames(Host());
    // Every frame gets the same three objects, and all differences are in place before the first
    // AddObject, as that is when the shared values are worked out.
    for (TKRSituated* o : objects.All()) {
        basic->AddObject(o);
        advanced->AddObject(o);
        scripts->AddObject(o);
        desc->AddObject(o);
        lock->AddObject(o);
        comments->AddObject(o);
    }
    EXPECT_EQ(Text(scripts->Box(TfraSituatedScripts::kOnOpen)->Text()), "s_open");
    // Blank because doorA alone has a heartbeat script, while the open script is the same on all
    // three.
    EXPECT_EQ(Text(scripts->Box(TfraSituatedScripts::kOnHeartbeat)->Text()), "");
    EXPECT_EQ(Text(advanced->ePortrait->Text()), "");
    // The stored states differ, so no state is selected.
    EXPECT_EQ(advanced->SelectedOpenState(), -1);
    EXPECT_EQ(Text(lock->eKeyName->Text()), "");
    const auto before = Snapshot(objects);
    basic->ApplyToObjects();
    advanced->ApplyToObjects();
    scripts->ApplyToObjects();
    desc->ApplyToObjects();
    lock->ApplyToObjects();
    comments->ApplyToObjects();
    ExpectUnchanged(objects, before);
    // The snapshots hold no door or placeable fields, so these two scripts are checked by name.
    EXPECT_STREQ(objects.doorA.OnFailToOpen.CopyToString().Text(), "s_fail");
    EXPECT_STREQ(objects.chest.OnUsed.CopyToString().Text(), "s_used");
    EXPECT_EQ(objects.doorB.VarTable->Count(), 1);
}

class AdvancedFrame : public SituatedFramesTest {};

TEST_F(AdvancedFrame, OpenStatesComeFromTheModelAndItsSupermodels) {
    StartEngine();
    auto* frame = New<TfraSituatedAdvanced>(Host(), Host(), "fraAdvanced");
    frame->Initialize();
    // Returns each item's text with the state number kept in its object slot. The slot holds the
    // integer itself cast to a pointer, so it must not be dereferenced.
    auto items = [&] {
        std::vector<std::pair<std::string, int>> out;
        for (int i = 0; i < frame->cbOpenState->Items().Count(); ++i)
            out.emplace_back(Text(frame->cbOpenState->Items()[i]),
                             static_cast<int>(reinterpret_cast<intptr_t>(frame->cbOpenState->Items().GetObject(i))));
        return out;
    };
    // "open" is in the model and its supermodel: two items; "Open" and "walk" give none.
    frame->FillOpenStatesFromModel(CExoString("m_chest"));
    EXPECT_EQ(items(), (std::vector<std::pair<std::string, int>>{{"Closed", 2}, {"Destroyed", 3}, {"Open", 1}, {"Open", 1}}));
    frame->FillOpenStatesFromModel(CExoString("m_plain"));
    EXPECT_TRUE(items().empty());
    frame->FillOpenStatesFromModel(CExoString("m_missing"));
    EXPECT_TRUE(items().empty());
    frame->FillOpenStatesFromModel(CExoString("m_loop"));
    EXPECT_EQ(items(), (std::vector<std::pair<std::string, int>>{{"Activated", 4}}));
    // The temporary engine objects are gone.
    EXPECT_EQ(GobRegistry::Objects().count, 0);
    // From a placeables row: the remembered state, else 0, else 4, else the first.
    frame->FillOpenStates(0);
    // Makes 3 the remembered state. Refilling from the same row must select it again rather than
    // start over.
    frame->SelectOpenState(3);
    frame->FillOpenStates(0);
    EXPECT_EQ(frame->SelectedOpenState(), 3);
    // This row selects 4, so neither the remembered 3 nor 0 can be among its states.
    frame->FillOpenStates(2);
    EXPECT_EQ(frame->SelectedOpenState(), 4);
    // No state to select in this row, which reads as -1.
    frame->FillOpenStates(3);
    EXPECT_EQ(frame->SelectedOpenState(), -1);

    TKRDoor door;
    auto* doorFrame = New<TfraSituatedAdvanced>(Host(), Host(), "fraDoor");
    doorFrame->Initialize();
    doorFrame->AddObject(&door);
    EXPECT_EQ(doorFrame->cbOpenState->Items().Count(), 3);
    EXPECT_TRUE(doorFrame->cbOpenState->Enabled());
    TKRPlaceable plain{TKRContainer::kBlueprintForm};
    // This row gives no open states, so the box is empty and must be disabled, unlike the door's
    // with its three.
    plain.Appearance = 1;
    auto* plainFrame = New<TfraSituatedAdvanced>(Host(), Host(), "fraPlain");
    plainFrame->AddObject(&plain);
    EXPECT_EQ(plainFrame->cbOpenState->Items().Count(), 0);
    EXPECT_FALSE(plainFrame->cbOpenState->Enabled());
}

TEST_F(AdvancedFrame, FactionsKeepAStoredFactionTheListCannotShow) {
    auto* frame = New<TfraSituatedAdvanced>(Host(), Host(), "fraAdvanced");
    frame->Initialize();
    // The five default factions; the first is never offered.
    ASSERT_EQ(frame->cbFaction->Items().Count(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(reinterpret_cast<intptr_t>(frame->cbFaction->Items().GetObject(i)), i + 1);
    // Three values without an item: 0 is the faction never offered, 77 matches no default faction,
    // and 0xFFFFFFFF has the same bits as a signed -1, the index for no selection.
    for (uint32_t stored : {0u, 77u, 0xFFFFFFFFu}) {
        TKRDoor door;
        door.Faction = stored;
        frame->LoadFromObject(&door);
        EXPECT_EQ(frame->cbFaction->ItemIndex(), -1);
        // Saving with nothing selected must write the stored number back and not one derived from
        // the index -1.
        frame->SaveToObject(&door);
        EXPECT_EQ(door.Faction, stored);
    }
    TKRDoor door;
    door.Faction = 0;
    frame->LoadFromObject(&door);
    Host()->Show();
    // Item 1 carries faction 2, since the list starts at faction 1. A real choice replaces the
    // kept value.
    driver.Pick(frame->cbFaction, 1);
    frame->SaveToObject(&door);
    EXPECT_EQ(door.Faction, 2u);
    // A grey no-interrupt box saves 0.
    frame->xbInterrupt->SetAllowGrayed(true);
    frame->xbInterrupt->SetState(cbGrayed);
    frame->SaveToObject(&door);
    EXPECT_EQ(door.Interruptable, 0);
}

TEST_F(AdvancedFrame, SeveralObjectsShareValuesAndVariablesOnlyWithOne) {
    Objects objects;
    objects.doorA.VarTable->GetList().push_back(new TKRScriptVariable("nA", 1));
    auto* frame = New<TfraSituatedAdvanced>(Host(), Host(), "fraAdvanced");
    frame->Initialize();
    // Added alone first, to see the variables shown for one object before the second one hides
    // them.
    frame->AddObject(&objects.doorA);
    EXPECT_TRUE(frame->bVariables->Visible());
    EXPECT_EQ(frame->Variables().Count(), 1);
    frame->AddObject(&objects.doorB);
    frame->AddObject(&objects.chest);
    EXPECT_FALSE(frame->bVariables->Visible());
    EXPECT_FALSE(frame->lVariables->Visible());
    // The frame drops its own copy of the variables, while doorA must still have its one after
    // both applies.
    EXPECT_EQ(frame->Variables().Count(), 0);
    EXPECT_EQ(Text(frame->eTemplate->Text()), "kr_gate");
    EXPECT_EQ(Text(frame->cbConversation->Text()), "kr_talk");
    EXPECT_EQ(frame->cbFaction->ItemIndex(), -1);
    EXPECT_EQ(frame->xbInterrupt->State(), cbGrayed);
    const auto before = Snapshot(objects);
    frame->ApplyToObjects();
    ExpectUnchanged(objects, before);
    Host()->Show();
    // Item 0 stands for faction 1, which none of the objects had, so the check shows that all
    // three were written.
    driver.Pick(frame->cbFaction, 0);
    frame->ApplyToObjects();
    for (TKRSituated* o : objects.All()) EXPECT_EQ(o->Faction, 1u);
    EXPECT_EQ(objects.doorA.VarTable->Count(), 1);
    // The interrupt box is still grey in this second apply, so doorB keeps its own 0.
    EXPECT_EQ(objects.doorB.Interruptable, 0);
}

}  // namespace
