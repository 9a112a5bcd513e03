// The store set-up wizard on the built sample game: its page flow from each kind of selected
// object, the conversation page's rules and questions, Finish from a placed store, creature,
// door and placeable (the placed half with its undo, the open-store script byte for byte and
// compiled, the conversation read back, the attach rules, the faction panel, the contents
// refreshes), and the failures that keep it open. Run offscreen with the suite, and under Xvfb
// (DialogsUnderXvfb), where its pages are saved as pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "dialogs/dialoghost.h"
#include "dialogs/dlgstoresetupwizard.h"
#include "palette/frablueprintselect.h"
#include "palette/paletteloader.h"
#include "module/undomanager.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "objects/storeinstance.h"
#include "objects/waypointinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/displaygrab.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "module/factionsystem.h"
#include "sampledialogfixture.h"
#include "services/tlkstrings.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;
using plat::testkit::ModalScript;

UString U(const std::string& text) { return plat::rtl::ToUString(text); }
// A string reference without text gives an empty string instead of passing a null pointer on to
// the conversion.
UString TlkU(uint32_t strRef) { return U(GetTlkString(strRef).Text() ? GetTlkString(strRef).Text() : ""); }

// The sample's standard and custom palettes of the four kinds the wizard chooses from, in trees
// of a hidden form, as the main window's palette pane would hold them.
class FixturePalettes final : public TPaletteTreeSource {
public:
    // Builds the trees, fills them through real palette loaders and then puts itself in the global
    // palette source, so a wizard made while this object lives finds its blueprints here. It needs
    // the sample game to be open already, because LoadPalette reads that game's palettes.
    FixturePalettes() : form(new TForm(nullptr)) {
        struct Kind {
            uint16_t type;
            int32_t standard, custom;
        };
        // The loaders keep the address of their category list.
        slots.reserve(8);
        // Four kinds, each with a standard and a custom tree, make eight slots, which is exactly
        // the room reserved above. A fifth kind needs a larger reserve: growing the vector would
        // move the category lists while the loaders still point at the old ones.
        for (const Kind& kind : {Kind{2027, 2, 11}, Kind{2042, 4, 13}, Kind{2044, 8, 17}, Kind{2051, 9, 18}}) {
            for (int custom = 0; custom < 2; ++custom) {
                Slot& slot = slots.emplace_back();
                slot.type = kind.type;
                slot.custom = custom != 0;
                // The slot is already in the vector here, so the names run from tvPalette1 to
                // tvPalette8 and stay distinct within the one form.
                const std::string name = "tvPalette" + std::to_string(slots.size());
                slot.tree = New<TTreeView>(form, form, name.c_str());
                slot.loader = std::make_unique<TKRPaletteLoader>();
                // Init ties the loader to its tree and to the category list inside the slot;
                // LoadPalette then fills both, so the order of the two calls matters.
                slot.loader->Init(slot.tree, &slot.categories);
                slot.loader->LoadPalette(custom ? kind.custom : kind.standard, nullptr, false, nullptr);
            }
        }
        // The source that was set before is kept, so the destructor can put it back.
        previous = g_pPaletteTreeSource;
        g_pPaletteTreeSource = this;
    }
    // The order counts. The global pointer is restored first, so nothing can ask a half-destroyed
    // source for a tree. The nodes added by hand go next, then the loaders clear what they loaded,
    // and the form is freed last because the trees living in it are still needed by both earlier
    // steps.
    ~FixturePalettes() override {
        g_pPaletteTreeSource = previous;
        for (auto& extra : extras) DeletePaletteNode(extra);
        for (Slot& slot : slots) slot.loader->Clear();
        form->Free();
    }
    // Looks a tree up by resource type and by standard or custom. A type outside the four loaded
    // kinds gives null.
    TTreeView* PaletteTree(uint16_t type, bool custom) override {
        for (Slot& slot : slots)
            if (slot.type == type && slot.custom == custom) return slot.tree;
        return nullptr;
    }
    bool CustomPageShown() override { return false; }
    bool BlueprintCommandsAvailable() override { return false; }
    bool RunBlueprintWizard(uint16_t) override { return false; }
    int EditBlueprintCopy(TTreeNode*) override { return 0; }

    // A blueprint node naming a resource that does not exist.
    void AddMissing(uint16_t type, const char* resRef) {
        // The data object is handed to the new node, and the node is remembered in extras because
        // no loader knows of it; the destructor removes it.
        auto* data = new PaletteData;
        data->ResourceType = type;
        data->ResRef = CResRef(resRef);
        // A null parent puts the node at the top level of the standard tree, outside any category.
        // The type must be one of the four loaded kinds, since the tree is used without a null
        // check.
        extras.push_back(PaletteTree(type, false)->Items().AddChildObject(nullptr, U(resRef), data));
    }

private:
    // One loaded tree together with what keeps it alive: the loader holds the address of the
    // categories member, so a slot must not move once Init has run.
    struct Slot {
        uint16_t type = 0;
        bool custom = false;
        TTreeView* tree = nullptr;
        std::unique_ptr<TKRPaletteLoader> loader;
        PaletteCategoryList categories;
    };
    // Never shown; it only gives the trees a parent and an owner, and is released with Free in the
    // destructor.
    TForm* form;
    std::vector<Slot> slots;
    std::vector<TTreeNode*> extras;
    TPaletteTreeSource* previous = nullptr;
};

// Stands in for the main window and logs the refresh requests in the order they arrive. That order
// is what the tests compare, since it shows how far the wizard got before it stopped.
class RecordingWizardHost final : public DialogHost {
public:
    TTreeView* CreaturePaletteTree(bool) override { return nullptr; }
    int EditBlueprint(TTreeNode*, bool) override { return mrNone; }
    void RefreshContentsConversations() override { calls.push_back("conversations"); }
    void RefreshContentsScripts() override { calls.push_back("scripts"); }
    std::vector<std::string> calls;
};

// The node of the frame's standard tree naming the resref, its categories opened.
TTreeNode* BlueprintNode(TfraBlueprintSelect* frame, const char* resRef) {
    for (int i = 0; i < frame->tvStandard->Items().Count(); ++i) {
        TTreeNode* node = frame->tvStandard->Items().Item(i);
        // Nodes that carry no palette data are passed over.
        const PaletteData* data = NodeData(node);
        if (data == nullptr || data->ResRef != CResRef(resRef)) continue;
        // Expand(false) opens just the one level, and the walk up the parents repeats it until the
        // whole path to the node is open.
        for (TTreeNode* parent = node->Parent(); parent != nullptr; parent = parent->Parent()) parent->Expand(false);
        return node;
    }
    // Null means the blueprint is not in the tree. WalkToFinish reports this by name before it
    // tries to select the node.
    return nullptr;
}

// Reads in binary mode so that CR LF pairs arrive unchanged for the byte comparison. A file that
// cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A text as a file written in text mode holds it: each line ends in CR LF.
std::string InTextMode(const std::string& text) {
    // Puts a CR before each LF, so "a\nb" becomes "a\r\nb". The input must hold bare LF line ends,
    // because a CR that is already there would be doubled.
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Reads the string in the editing language, the one the wizard's texts are expected in; a missing
// text becomes an empty string.
std::string Text(const CExoLocString& loc) {
    CExoString text;
    loc.GetString(EditingLanguage, text, 0);
    return text.Text() ? text.Text() : "";
}

// The kind of object selected when the wizard starts. It decides which half of the shop is
// missing: a store lacks its shopkeeper, the other three lack the store.
enum class Start { Store, Creature, Door, Placeable };
// Used for the failure traces and also for building file names, so each run of the Finish test
// writes its own conversation and script, such as shop_door and open_door.
const char* Name(Start start) {
    switch (start) {
        case Start::Store: return "store";
        case Start::Creature: return "creature";
        case Start::Door: return "door";
        default: return "placeable";
    }
}

// The script expected for a store tagged KR_STALL with the appraise box ticked, with LF line ends
// and no line end after the last brace. Tests swap in another tag and pass it through InTextMode
// before comparing it with a file.
const std::string kScriptWithAppraise =
    "#include \"kr_i0_plot\"\n"
    "void main()\n{\n    object oStore = GetNearestObjectByTag(\"KR_STALL\");\n"
    "    if (GetObjectType(oStore) == OBJECT_TYPE_STORE)\n    {\n"
    "        gplotAppraiseOpenStore(oStore, GetPCSpeaker());\n"
    "    }\n    else\n    {\n        ActionSpeakStringByStrRef(53090, TALKVOLUME_TALK);\n    }\n}";

// Gives each test a fresh sample game, an undo manager, a faction file, the palettes and an area
// holding one store, one creature, one door and one placeable to start the wizard from.
class StoreSetupWizardTest : public SampleDialogFixture {
protected:
    void SetUp() override {
        // Everything below reads or writes the opened game, so a failure here has to end the
        // set-up at once.
        ASSERT_NO_FATAL_FAILURE(OpenSampleGame(true));
        services.AddFolderAlias("HD0", folder.MakeSubfolder("hd0"));
        undo = std::make_unique<TCommand<TArea>>(nullptr, 10);
        // Set before the objects are added, because the undoable calls below work with the global
        // manager. Tests therefore compare undo counts with a count taken beforehand and do not
        // assume it starts at zero.
        g_pUndoManager = undo.get();
        // The players' faction, the defaults, and a band that is hostile to the players.
        FactionSystem factions;
        factions.AddFaction(5, "Ruffians", -1);
        // Faction 0 is the players. The values 5 here and 0 for faction 1 make those two hostile
        // in the tests below, while 60 for faction 3 and 50 for faction 2 do not.
        factions.SetReputation(0, 5, 5);
        factions.SetReputation(0, 1, 0);
        factions.SetReputation(0, 3, 60);
        factions.SetReputation(0, 2, 50);
        factions.SetReputation(0, 4, 80);
        factions.SetFactionName(1, "Hostile");
        // The name matters: it is the entry the wizard is expected to suggest in place of a
        // hostile faction.
        factions.SetFactionName(3, "Merchant");
        // This object is local to the set-up, so only what is saved to the module can reach the
        // wizard.
        ASSERT_TRUE(factions.Save());
        // Made after the game is open, since the loaders read its palettes, and before any wizard,
        // which looks for the global source.
        palettes = std::make_unique<FixturePalettes>();

        area = std::make_unique<TGITFile>(nullptr, nullptr);
        store = new TKRStoreInstance(nullptr, nullptr);
        store->Tag = CExoString("KR_STALL");
        // The four objects stand at four different places, so a new object put beside the wrong
        // one would show up in the position checks.
        store->Position = Vector(10.0f, 20.0f, 1.0f);
        store->Orientation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f);
        area->AddStoreInstanceUndoable(store, true);
        creature = new TKRCreatureInstance(nullptr, nullptr);
        creature->Tag = CExoString("KR_KEEPER");
        // A faction that is not hostile, so the faction panel stays hidden unless a test assigns
        // another one.
        creature->FactionID = 2;
        creature->Position = Vector(4.0f, 5.0f, 0.0f);
        creature->Orientation = Quaternion(0.7071f, 0.0f, 0.0f, 0.7071f);
        area->AddCreatureInstanceUndoable(creature, true);
        door = new TKRDoorInstance();
        door->Position = Vector(30.0f, 2.0f, 0.0f);
        area->AddDoorInstanceUndoable(door, true);
        placeable = new TKRPlaceableInstance();
        placeable->Position = Vector(7.0f, 40.0f, 0.5f);
        // Both flags start at 1 because the wizard must clear them when it attaches a
        // conversation; with 0 here the later checks would prove nothing.
        placeable->Static = 1;
        placeable->HasInventory = 1;
        area->AddPlaceableInstanceUndoable(placeable, true);
    }
    // Pending messages are handled first, while the objects they may refer to still exist. The
    // area goes before the undo manager, and the global pointer is cleared before the manager it
    // points to is destroyed. The palettes' hidden form is freed before the check for forms left
    // open.
    void TearDown() override {
        driver.ProcessMessages();
        area.reset();
        g_pUndoManager = nullptr;
        undo.reset();
        palettes.reset();
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        g_pTlkTable = nullptr;
    }

    // The object the wizard is started on, which is also the place where the missing half is
    // expected to appear.
    TKRBase* Selected(Start start) const {
        switch (start) {
            case Start::Store: return store;
            case Start::Creature: return creature;
            case Start::Door: return door;
            default: return placeable;
        }
    }
    // The caller releases the wizard with Free. The host is a member of the fixture, so it
    // outlives every wizard a test makes.
    TdlgStoreSetupWizard* NewWizard(Start start) {
        auto* wizard = new TdlgStoreSetupWizard(nullptr, Selected(start), area.get());
        wizard->SetHost(&host);
        return wizard;
    }
    // Shown without a modal loop, for the driver.
    TdlgStoreSetupWizard* ShownWizard(Start start) {
        TdlgStoreSetupWizard* wizard = NewWizard(start);
        wizard->Show();
        driver.ProcessMessages();
        return wizard;
    }
    // Path on the real disk of a file in the module's work folder. A file written there directly
    // is not known to the resource manager until WORKTEMP: is refreshed.
    std::string WorkFile(const std::string& name) const { return workHost + "/" + name; }
    // Conversation page, then the blueprint of the kind the wizard asks for, to the finish page.
    void WalkToFinish(TdlgStoreSetupWizard* wizard, Driver& d, const char* blueprint) {
        // Expects a wizard that is shown and still on its conversation page. It goes through the
        // real buttons, so a disabled Next would stop it. Its ASSERTs leave only this function,
        // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
        d.Click(wizard->bNext);
        // The page reached after the first click tells which half is being asked for, and so which
        // of the two palette frames to use.
        TfraBlueprintSelect* frame =
            wizard->GetCurrentPage() == TdlgStoreSetupWizard::kStorePage ? wizard->StoreSelect : wizard->ShopkeeperSelect;
        TTreeNode* node = BlueprintNode(frame, blueprint);
        ASSERT_NE(node, nullptr) << blueprint;
        ASSERT_TRUE(d.SelectNode(node));
        d.Click(wizard->bNext);
        ASSERT_EQ(wizard->GetCurrentPage(), TdlgStoreSetupWizard::kFinishPage);
    }

    Driver driver;
    RecordingWizardHost host;
    std::unique_ptr<TCommand<TArea>> undo;
    std::unique_ptr<FixturePalettes> palettes;
    std::unique_ptr<TGITFile> area;
    // These four point to objects handed over to the area; the fixture never deletes them, and
    // they are invalid once the area is reset.
    TKRStoreInstance* store = nullptr;
    TKRCreatureInstance* creature = nullptr;
    TKRDoorInstance* door = nullptr;
    TKRPlaceableInstance* placeable = nullptr;
};

TEST_F(StoreSetupWizardTest, ThePagesFollowTheKindOfTheSelectedObjectBothWays) {
    struct Case {
        Start start;
        uint16_t shopkeeperType;
        int choosePage;
        const char* blueprint;
    };
    // From a store the wizard asks for a shopkeeper, which is always a creature, so the store and
    // creature rows share type 2027. The other three rows already have their shopkeeper and ask
    // for a store.
    const Case cases[] = {
        {Start::Store, 2027, TdlgStoreSetupWizard::kShopkeeperPage, "kr_merchant"},
        {Start::Creature, 2027, TdlgStoreSetupWizard::kStorePage, "kr_store001"},
        {Start::Door, 2042, TdlgStoreSetupWizard::kStorePage, "kr_store001"},
        {Start::Placeable, 2044, TdlgStoreSetupWizard::kStorePage, "kr_store001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Name(c.start));
        TdlgStoreSetupWizard* wizard = ShownWizard(c.start);
        EXPECT_TRUE(wizard->CanRun());
        EXPECT_EQ(wizard->ShopkeeperType, c.shopkeeperType);
        EXPECT_EQ(wizard->StoreSelect->BlueprintType(), 2051);
        EXPECT_EQ(wizard->ShopkeeperSelect->BlueprintType(), c.shopkeeperType);
        EXPECT_EQ(wizard->Caption(), u"Store Setup Wizard");
        EXPECT_EQ(wizard->eConversationResRef->Text(), u"store001");
        EXPECT_EQ(wizard->eOpenStoreScriptResRef->Text(), u"openstore001");
        EXPECT_TRUE(wizard->xbUseAppraiseCheck->Checked());
        // The greeting starts as a single line taken from the string table, so an untouched page
        // can already be left.
        ASSERT_EQ(wizard->mGreeting->Lines().Count(), 1);
        EXPECT_EQ(wizard->mGreeting->Lines()[0], TlkU(2388));
        // Every faction of the module but the first, nothing selected.
        ASSERT_EQ(wizard->cbFaction->Items().Count(), 5);
        EXPECT_EQ(wizard->cbFaction->Items()[0], u"Hostile");
        EXPECT_EQ(wizard->cbFaction->Items()[4], u"Ruffians");
        EXPECT_EQ(wizard->cbFaction->ItemIndex(), -1);
        EXPECT_FALSE(wizard->pFaction->Visible());

        std::vector<int> pages{wizard->GetCurrentPage()};
        wizard->NextPage();
        pages.push_back(wizard->GetCurrentPage());
        EXPECT_FALSE(wizard->bNext->Enabled());  // nothing chosen yet
        TfraBlueprintSelect* frame = c.choosePage == TdlgStoreSetupWizard::kStorePage ? wizard->StoreSelect
                                                                                       : wizard->ShopkeeperSelect;
        // Selecting a real blueprint is what enables Next on the choosing page.
        ASSERT_TRUE(driver.SelectNode(BlueprintNode(frame, c.blueprint)));
        EXPECT_TRUE(wizard->bNext->Enabled());
        wizard->NextPage();
        pages.push_back(wizard->GetCurrentPage());
        wizard->PreviousPage();
        pages.push_back(wizard->GetCurrentPage());
        wizard->PreviousPage();
        pages.push_back(wizard->GetCurrentPage());
        // The jumps are set afresh on each pass.
        wizard->NextPage();
        pages.push_back(wizard->GetCurrentPage());
        // No node is selected again on this second pass, so the choice made on the first one has
        // to survive going back to the start.
        wizard->NextPage();
        pages.push_back(wizard->GetCurrentPage());
        const int f = TdlgStoreSetupWizard::kFinishPage;
        // Page 0 is the conversation page. For a door the list reads 0, store page, finish, store
        // page, 0, store page, finish; the shopkeeper page must never turn up in it.
        EXPECT_EQ(pages, (std::vector<int>{0, c.choosePage, f, c.choosePage, 0, c.choosePage, f}));
        EXPECT_TRUE(wizard->bFinish->Enabled());
        wizard->Free();
    }
    // A waypoint can be neither store nor shopkeeper, so the static check refuses it, as it does
    // null. It is never added to the area, so the test deletes it itself.
    auto* waypoint = new TKRWaypointInstance(nullptr, nullptr, 1, 0, 0, 0, 0, 0, 0);
    EXPECT_FALSE(TdlgStoreSetupWizard::CanRun(waypoint));
    EXPECT_FALSE(TdlgStoreSetupWizard::CanRun(nullptr));
    EXPECT_TRUE(TdlgStoreSetupWizard::CanRun(store));
    delete waypoint;
}

TEST_F(StoreSetupWizardTest, TheConversationPageNeedsAGreetingBothRepliesAndAConversationName) {
    TdlgStoreSetupWizard* wizard = ShownWizard(Start::Creature);
    struct Case {
        const char16_t* greeting;
        const char16_t* yes;
        const char16_t* no;
        const char16_t* conversation;
        const char16_t* script;
        bool next;
    };
    // Each row spoils one field of a valid page. Blank replies and a blank conversation name block
    // Next, but an empty script name does not; that is refused later, by CreateStore. For the
    // greeting, a lone line break is refused, a blank first line with text below it is accepted,
    // and so is a space followed by two line breaks.
    const Case cases[] = {
        {u"Hello", u"Show me", u"Bye", u"store001", u"openstore001", true},
        {u"", u"Show me", u"Bye", u"store001", u"openstore001", false},
        {u"   ", u"Show me", u"Bye", u"store001", u"openstore001", false},
        {u"\r\nWares for sale!", u"Show me", u"Bye", u"store001", u"openstore001", true},
        {u"\r\n", u"Show me", u"Bye", u"store001", u"openstore001", false},
        {u" \r\n\r\n", u"Show me", u"Bye", u"store001", u"openstore001", true},
        {u"Hello", u"  ", u"Bye", u"store001", u"openstore001", false},
        {u"Hello", u"Show me", u"", u"store001", u"openstore001", false},
        {u"Hello", u"Show me", u"Bye", u"", u"openstore001", false},
        {u"Hello", u"Show me", u"Bye", u"store001", u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::rtl::ToAnsi(c.greeting) + "|" + plat::rtl::ToAnsi(c.conversation));
        // Setting the texts from code must update the button as typing does, since nothing else is
        // called before the checks.
        wizard->mGreeting->SetText(c.greeting);
        wizard->eReplyYes->SetText(c.yes);
        wizard->eReplyNo->SetText(c.no);
        wizard->eConversationResRef->SetText(c.conversation);
        wizard->eOpenStoreScriptResRef->SetText(c.script);
        // The rule and the button are checked separately, so a rule that is right but not carried
        // over to the button is caught too.
        EXPECT_EQ(wizard->ConversationCanNext(), c.next);
        EXPECT_EQ(wizard->bNext->Enabled(), c.next);
    }
    // Typed and pasted names keep to resource-name characters.
    driver.Paste(wizard->eConversationResRef, u"My Shop!");
    EXPECT_EQ(wizard->eConversationResRef->Text(), u"myshop");
    wizard->Free();
}

TEST_F(StoreSetupWizardTest, AnExistingConversationOrScriptIsOverwrittenOnlyAfterYes) {
    // The content does not matter, only that the name is taken. Each stream is a temporary that
    // closes at the end of its statement, so both files are complete before the refresh below.
    std::ofstream(WorkFile("store001.dlg")) << "x";
    std::ofstream(WorkFile("openstore001.kss")) << "void main() {}";
    // Without this the resource manager would not know the two files, and the wizard would neither
    // skip their names nor ask about them.
    services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    TdlgStoreSetupWizard* wizard = ShownWizard(Start::Store);
    // The proposals skip the names in use.
    EXPECT_EQ(wizard->eConversationResRef->Text(), u"store002");
    // Put back to the names in use, so that Next has something to ask about.
    wizard->eConversationResRef->SetText(u"store001");
    wizard->eOpenStoreScriptResRef->SetText(u"openstore001");
    {
        ModalScript script;
        // The five boxes are answered in this order by three tries at Next. The first try ends at
        // No for the conversation. The second gets Yes, then No for the script. The third gets Yes
        // twice and moves on. An earlier Yes is not remembered: the conversation is asked about
        // again on each try. The button flags also make No the default answer.
        script.Box(Match::Exact(u"Overwrite store001?"), Match::Exact(u"Warning"), IDNO,
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        script.Box(Match::Exact(u"Overwrite store001?"), Match::Any(), IDYES);
        script.Box(Match::Exact(u"Overwrite openstore001?"), Match::Any(), IDNO);
        script.Box(Match::Exact(u"Overwrite store001?"), Match::Any(), IDYES);
        script.Box(Match::Exact(u"Overwrite openstore001?"), Match::Any(), IDYES);
        wizard->NextPage();
        EXPECT_EQ(wizard->GetCurrentPage(), 0);
        // Saying No must leave the page usable, so that the user can change the name or try again.
        EXPECT_TRUE(wizard->bNext->Enabled());
        wizard->NextPage();
        EXPECT_EQ(wizard->GetCurrentPage(), 0);
        wizard->NextPage();
        EXPECT_EQ(wizard->GetCurrentPage(), TdlgStoreSetupWizard::kShopkeeperPage);
    }
    wizard->Free();
}

TEST_F(StoreSetupWizardTest, FinishSetsUpTheShopFromEveryKindOfObject) {
    // All four runs share one area, and what each run places stays in it. The sizes and the undo
    // count are therefore taken anew at the start of each run.
    for (Start start : {Start::Creature, Start::Store, Start::Door, Start::Placeable}) {
        SCOPED_TRACE(Name(start));
        const std::string conversationName = std::string("shop_") + Name(start);
        const std::string scriptName = std::string("open_") + Name(start);
        host.calls.clear();
        const size_t stores = area->StoreList.size();
        const size_t creatures = area->CreatureList.size();
        const int32_t actions = undo->GetUndoCount();
        TdlgStoreSetupWizard* wizard = NewWizard(start);
        ModalScript script;
        // This only queues the steps; they run inside the modal loop that ShowModal starts further
        // down.
        script.Form("dlgStoreSetupWizard", Match::Exact(u"Store Setup Wizard"), [&](TForm&, Driver& d) {
            d.Focus(wizard->eConversationResRef);
            d.Paste(wizard->eConversationResRef, U(conversationName));
            wizard->eOpenStoreScriptResRef->SetText(U(scriptName));
            ASSERT_NO_FATAL_FAILURE(WalkToFinish(wizard, d, start == Start::Store ? "kr_merchant" : "kr_store001"));
            // Neither the fixture's creature in faction 2 nor the merchant blueprint is hostile,
            // and doors and placeables have no faction to change, so the panel stays hidden in
            // every run.
            EXPECT_FALSE(wizard->pFaction->Visible());
            d.Click(wizard->bFinish);
        });
        EXPECT_EQ(wizard->ShowModal(), mrOk);
        EXPECT_TRUE(wizard->GetCreated());

        // The missing half, at the selected object's place, as one new undoable action.
        TKRBase* anchor = Selected(start);
        TKRBase* placed = nullptr;
        // When a store is selected the script has to name that store. In the other runs this is
        // replaced by the tag of the newly placed one.
        std::string tag = "KR_STALL";
        if (start == Start::Store) {
            ASSERT_EQ(area->CreatureList.size(), creatures + 1);
            placed = area->CreatureList.back().get();
            EXPECT_EQ(wizard->ShopkeeperCreature, placed);
            EXPECT_STREQ(wizard->ShopkeeperCreature->Tag.Text(), "KR_MERCHANT");
        } else {
            ASSERT_EQ(area->StoreList.size(), stores + 1);
            placed = area->StoreList.back().get();
            EXPECT_EQ(wizard->SelectedStore, placed);
            tag = wizard->SelectedStore->Tag.Text();
            // The stores made by the earlier runs keep their tags; this one has a tag of its own.
            EXPECT_TRUE(tag.starts_with("KR_STORE")) << tag;
            // Stops one short of the end, because the last element is the store just placed and
            // would match itself. The comparison is by content, since one side is a std::string.
            for (auto it = area->StoreList.begin(); it + 1 != area->StoreList.end(); ++it) {
                EXPECT_NE(static_cast<TKRStoreInstance*>(it->get())->Tag.Text(), tag);
            }
        }
        EXPECT_FLOAT_EQ(placed->Position.x, anchor->Position.x);
        EXPECT_FLOAT_EQ(placed->Position.y, anchor->Position.y);
        EXPECT_FLOAT_EQ(placed->Position.z, anchor->Position.z);
        EXPECT_FLOAT_EQ(placed->Orientation.w, anchor->Orientation.w);
        EXPECT_FLOAT_EQ(placed->Orientation.z, anchor->Orientation.z);
        // Script, conversation and attachment add no undo steps of their own; only the placed
        // object does.
        EXPECT_EQ(undo->GetUndoCount(), actions + 1);

        // The script, byte for byte (written in text mode), compiled beside its source.
        std::string expected = kScriptWithAppraise;
        // Eight is the length of KR_STALL. In the store run the tag is replaced by itself and the
        // text does not change.
        expected.replace(expected.find("KR_STALL"), 8, tag);
        EXPECT_EQ(ReadFile(WorkFile(scriptName + ".kss")), InTextMode(expected));
        EXPECT_TRUE(std::filesystem::exists(WorkFile(scriptName + ".kcs")));

        // One entry, two replies, the first opening the store.
        TDataFile conversation;
        ASSERT_TRUE(ReadWorkFolderConversationFile(&conversation, CExoString(conversationName.c_str())));
        ASSERT_EQ(conversation.Entries.Count(), 1);
        ASSERT_EQ(conversation.Replies.Count(), 2);
        std::vector<SyncStruct*> replies;
        conversation.GetChildren(conversation.GetEntry(0), &replies);
        ASSERT_EQ(replies.size(), 2u);
        // Children come from the bottom: the last is shown first.
        EXPECT_EQ(Text(replies[1]->Dialogue->Text), GetTlkString(2389).Text());
        EXPECT_EQ(std::string(replies[1]->Dialogue->Script.CopyToString().Text()), scriptName);
        EXPECT_EQ(Text(replies[0]->Dialogue->Text), GetTlkString(2390).Text());
        EXPECT_FALSE(replies[0]->Dialogue->Script.IsSet());
        EXPECT_EQ(Text(conversation.GetEntry(0)->Dialogue->Text), GetTlkString(2388).Text());

        // The attach rules of the shopkeeper's kind.
        const CResRef attached(conversationName.c_str());
        // In the store run the shopkeeper is the new creature, in the creature run the selected
        // one. Both keep the faction they came with, 3 and 2, because neither is hostile.
        switch (start) {
            case Start::Store:
            case Start::Creature:
                EXPECT_EQ(wizard->ShopkeeperCreature->Conversation, attached);
                EXPECT_EQ(wizard->ShopkeeperCreature->FactionID, start == Start::Store ? 3 : 2);
                break;
            case Start::Door:
                EXPECT_EQ(door->Conversation, attached);
                // The door talks through its failed-to-open event, so it has to be locked for an
                // attempt to open it to fail and run the script.
                EXPECT_EQ(door->Lockable, 1);
                EXPECT_EQ(door->Locked, 1);
                EXPECT_EQ(door->OnFailToOpen, CResRef("kr_g0_convdoor"));
                break;
            case Start::Placeable:
                EXPECT_EQ(placeable->Conversation, attached);
                // The placeable talks when it is used, so it must be useable and not static, and
                // its inventory is switched off. The fixture set the last two the other way round.
                EXPECT_EQ(placeable->Useable, 1);
                EXPECT_EQ(placeable->HasInventory, 0);
                EXPECT_EQ(placeable->Static, 0);
                EXPECT_EQ(placeable->OnUsed, CResRef("kr_g0_convplac"));
                break;
        }
        // The script is written and announced before the conversation that refers to it.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"scripts", "conversations"}));
        wizard->Free();

        // Undo takes the placed object out again.
        undo->Undo();
        EXPECT_EQ(area->StoreList.size(), stores);
        EXPECT_EQ(area->CreatureList.size(), creatures);
        // The placed object is put back so that later runs meet the earlier stores, which is what
        // gives the check for a distinct tag something to compare with.
        undo->Redo();
    }
}

TEST_F(StoreSetupWizardTest, TheStoreTagIsWrittenAsAScriptLiteral) {
    struct Case {
        const char* tag;
        bool accepted;
        const char* literal;
    };
    const Case cases[] = {
        {"", true, ""},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", true, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345"},
        {"Ma\"s \\Stall\\", true, "Ma\\\"s \\\\Stall\\\\"},
        {"TAB\tBED", false, nullptr},
        {"LINE\nBREAK", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A marker that shows the output is left alone when the tag is refused.
        std::string text = "untouched";
        EXPECT_EQ(TdlgStoreSetupWizard::BuildOpenStoreScript(CExoString(c.tag), false, text), c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(text, "untouched");
            continue;
        }
        // The builder returns bare LF line ends; the CR is added only when the file is written, as
        // the check on the file further down shows.
        EXPECT_EQ(text, std::string("void main()\n{\n    object oStore = GetNearestObjectByTag(\"") + c.literal +
                            "\");\n    if (GetObjectType(oStore) == OBJECT_TYPE_STORE)\n    {\n"
                            "        OpenStore(oStore, GetPCSpeaker());\n"
                            "    }\n    else\n    {\n        ActionSpeakStringByStrRef(53090, TALKVOLUME_TALK);\n    }\n}");
    }

    // The escaped literal compiles; without the appraise box the script includes nothing.
    store->Tag = CExoString("Ma\"s \\Stall\\");
    TdlgStoreSetupWizard* wizard = ShownWizard(Start::Store);
    wizard->xbUseAppraiseCheck->SetChecked(false);
    wizard->NextPage();
    ASSERT_TRUE(driver.SelectNode(BlueprintNode(wizard->ShopkeeperSelect, "kr_merchant")));
    wizard->NextPage();
    // Called directly, without the Finish button, to check its result on a wizard that is shown
    // without a modal loop.
    EXPECT_TRUE(wizard->CreateStore());
    const std::string source = ReadFile(WorkFile("openstore001.kss"));
    // An unreadable file would also pass this check, being read as empty; the two searches after
    // it prove that the script is there.
    EXPECT_EQ(source.find("#include"), std::string::npos);
    EXPECT_NE(source.find("GetNearestObjectByTag(\"Ma\\\"s \\\\Stall\\\\\")"), std::string::npos);
    EXPECT_NE(source.find("        OpenStore(oStore, GetPCSpeaker());\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(WorkFile("openstore001.kcs")));
    wizard->Free();

    // A control character is refused before anything is placed.
    store->Tag = CExoString("BAD\x01TAG");
    wizard = ShownWizard(Start::Store);
    // The pages do not look at the tag, so the wizard reaches the finish page as usual and the
    // refusal comes only from CreateStore.
    wizard->NextPage();
    ASSERT_TRUE(driver.SelectNode(BlueprintNode(wizard->ShopkeeperSelect, "kr_merchant")));
    wizard->NextPage();
    const size_t creatures = area->CreatureList.size();
    {
        ModalScript script;
        script.Box(Match::Contains(u"holds a character that cannot be written into a script"), Match::Exact(u"Error"),
                   IDOK);
        EXPECT_FALSE(wizard->CreateStore());
    }
    EXPECT_EQ(area->CreatureList.size(), creatures);
    EXPECT_FALSE(wizard->GetCreated());
    wizard->Free();
}

TEST_F(StoreSetupWizardTest, WithoutAnExpansionTheStoreOpensWithoutTheAppraiseCheck) {
    // Set before the wizard is made, so the wizard starts without any expansion.
    services.Base().InstalledExpansions = 0;
    TdlgStoreSetupWizard* wizard = ShownWizard(Start::Door);
    EXPECT_FALSE(wizard->xbUseAppraiseCheck->Visible());
    // Hiding the box is not enough: it must be unticked as well, because its state decides which
    // script is written.
    EXPECT_FALSE(wizard->xbUseAppraiseCheck->Checked());
    wizard->NextPage();
    ASSERT_TRUE(driver.SelectNode(BlueprintNode(wizard->StoreSelect, "kr_store001")));
    wizard->NextPage();
    EXPECT_TRUE(wizard->CreateStore());
    const std::string source = ReadFile(WorkFile("openstore001.kss"));
    EXPECT_EQ(source.find("kr_i0_plot"), std::string::npos);
    EXPECT_NE(source.find("        OpenStore(oStore, GetPCSpeaker());"), std::string::npos);
    wizard->Free();
    services.Base().InstalledExpansions = 3;
}

TEST_F(StoreSetupWizardTest, AHostileShopkeeperIsOfferedTheMerchantFaction) {
    struct Case {
        Start start;
        uint16_t faction;    // of the selected creature
        const char* chosen;  // the creature blueprint chosen from a store
        bool hostile;
        const char* old;
    };
    // Hostility is judged from the players' reputation: 5 for faction 5 and 0 for faction 1, the
    // boulder blueprint's, bring the panel up, while 60 for faction 3 does not. A faction missing
    // from the file counts as not hostile, and a door has no creature to judge.
    const Case cases[] = {
        {Start::Creature, 5, nullptr, true, "Ruffians"},
        {Start::Creature, 3, nullptr, false, ""},
        {Start::Creature, 42, nullptr, false, ""},  // not in the faction file
        {Start::Store, 0, "kr_boulder", true, "Hostile"},
        {Start::Store, 0, "kr_merchant", false, ""},
        {Start::Door, 0, nullptr, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Name(c.start)) + " " + std::to_string(c.faction) + " " + (c.chosen ? c.chosen : ""));
        // Only the creature rows depend on this; in the store and door rows this creature is not
        // the shopkeeper.
        creature->FactionID = c.faction;
        TdlgStoreSetupWizard* wizard = ShownWizard(c.start);
        wizard->NextPage();
        ASSERT_TRUE(driver.SelectNode(
            c.start == Start::Store ? BlueprintNode(wizard->ShopkeeperSelect, c.chosen)
                                    : BlueprintNode(wizard->StoreSelect, "kr_store001")));
        wizard->NextPage();
        ASSERT_EQ(wizard->GetCurrentPage(), TdlgStoreSetupWizard::kFinishPage);
        EXPECT_EQ(wizard->pFaction->Visible(), c.hostile);
        if (c.hostile) {
            // Checked first, so that the text read next is known to come from a selected entry.
            ASSERT_GE(wizard->cbFaction->ItemIndex(), 0);
            EXPECT_EQ(wizard->cbFaction->Text(), u"Merchant");
            EXPECT_EQ(wizard->eOldFaction->Text(), U(c.old));
        } else {
            EXPECT_EQ(wizard->cbFaction->ItemIndex(), -1);
        }
        wizard->Free();
    }

    // Ticked, the creature moves into the chosen faction; unticked it keeps its own.
    for (bool useSuggested : {true, false}) {
        SCOPED_TRACE(useSuggested);
        creature->FactionID = 5;
        TdlgStoreSetupWizard* wizard = ShownWizard(Start::Creature);
        // The same creature serves both passes, so a name for each pass shows that the second one
        // really attached its own conversation.
        wizard->eConversationResRef->SetText(useSuggested ? u"shop_a" : u"shop_b");
        wizard->NextPage();
        ASSERT_TRUE(driver.SelectNode(BlueprintNode(wizard->StoreSelect, "kr_store001")));
        wizard->NextPage();
        ASSERT_TRUE(wizard->pFaction->Visible());
        // The box starts ticked, so one click is enough to turn the suggestion down.
        if (!useSuggested) driver.Click(wizard->xbUseSuggestedFaction);
        EXPECT_EQ(wizard->xbUseSuggestedFaction->Checked(), useSuggested);
        EXPECT_TRUE(wizard->CreateStore());
        EXPECT_EQ(creature->FactionID, useSuggested ? 3 : 5);
        EXPECT_EQ(creature->Conversation, CResRef(useSuggested ? "shop_a" : "shop_b"));
        wizard->Free();
    }
}

TEST_F(StoreSetupWizardTest, FailuresAreReportedAndKeepTheWizardOpen) {
    // Both are added before the first wizard is made, so that its palette frames show them. They
    // can be chosen like any blueprint and fail only when they are loaded.
    palettes->AddMissing(2051, "kr_nowhere");
    palettes->AddMissing(2027, "kr_npc_gone");

    // A store blueprint that does not load places nothing.
    {
        TdlgStoreSetupWizard* wizard = NewWizard(Start::Creature);
        const size_t stores = area->StoreList.size();
        ModalScript script;
        // The error box opens while the click on Finish is still being handled, so the lines after
        // that click already see the wizard after its failure. Cancel is then needed to end the
        // modal loop.
        script.Form("dlgStoreSetupWizard", Match::Any(), [&](TForm&, Driver& d) {
            ASSERT_NO_FATAL_FAILURE(WalkToFinish(wizard, d, "kr_nowhere"));
            d.Click(wizard->bFinish);
            EXPECT_TRUE(wizard->Visible());
            EXPECT_EQ(wizard->GetCurrentPage(), TdlgStoreSetupWizard::kFinishPage);
            d.Click(wizard->bCancel);
        });
        script.Box(Match::Exact(u"The blueprint \"kr_nowhere\" could not be loaded. Nothing was placed."),
                   Match::Exact(u"Error"), IDOK);
        EXPECT_EQ(wizard->ShowModal(), mrCancel);
        EXPECT_EQ(area->StoreList.size(), stores);
        EXPECT_FALSE(wizard->GetCreated());
        // The blueprint is loaded before the script is written, so this failure leaves no file
        // behind either.
        EXPECT_FALSE(std::filesystem::exists(WorkFile("openstore001.kss")));
        wizard->Free();
    }
    // A creature blueprint that does not load, from a store.
    {
        TdlgStoreSetupWizard* wizard = ShownWizard(Start::Store);
        wizard->NextPage();
        ASSERT_TRUE(driver.SelectNode(BlueprintNode(wizard->ShopkeeperSelect, "kr_npc_gone")));
        wizard->NextPage();
        ModalScript script;
        script.Box(Match::Contains(u"kr_npc_gone"), Match::Exact(u"Error"), IDOK);
        EXPECT_FALSE(wizard->CreateStore());
        EXPECT_FALSE(wizard->GetCreated());
        wizard->Free();
    }
    // A script that cannot be created (its name is taken by a folder): the store was already
    // placed, so the area counts as changed.
    {
        // A folder with the script's file name makes creating the file fail after the store has
        // been placed.
        std::filesystem::create_directory(WorkFile("openstore001.kss"));
        TdlgStoreSetupWizard* wizard = ShownWizard(Start::Creature);
        wizard->NextPage();
        ASSERT_TRUE(driver.SelectNode(BlueprintNode(wizard->StoreSelect, "kr_store001")));
        wizard->NextPage();
        const size_t stores = area->StoreList.size();
        {
            ModalScript script;
            script.Box(Match::Contains(u"openstore001.kss"), Match::Exact(u"Resource file problem"), IDOK);
            EXPECT_FALSE(wizard->CreateStore());
        }
        EXPECT_EQ(area->StoreList.size(), stores + 1);
        // Tells the caller that the area has changed although CreateStore returned false.
        EXPECT_TRUE(wizard->GetCreated());
        // The conversation is attached after the script step, so the creature is still untouched.
        EXPECT_TRUE(creature->Conversation.CopyToString().IsEmpty());
        // Once the folder is gone a second Finish goes on without placing another store.
        std::filesystem::remove(WorkFile("openstore001.kss"));
        // The wizard remembers the store it placed. The count stays at one more than before, and
        // only the steps that had not been done are carried out.
        EXPECT_TRUE(wizard->CreateStore());
        EXPECT_EQ(area->StoreList.size(), stores + 1);
        wizard->Free();
    }
    // An include that does not compile (the module's own broken copy hides the game's).
    {
        host.calls.clear();
        // The closing brace is left out on purpose, so any script that includes this file fails to
        // compile.
        std::ofstream(WorkFile("kr_i0_plot.kss")) << "void gplotAppraiseOpenStore(object oStore, object oPC) {\n";
        // Makes the resource manager find the broken copy, which then takes the place of the
        // game's include.
        services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
        TdlgStoreSetupWizard* wizard = ShownWizard(Start::Door);
        wizard->eOpenStoreScriptResRef->SetText(u"open_broken");
        wizard->NextPage();
        ASSERT_TRUE(driver.SelectNode(BlueprintNode(wizard->StoreSelect, "kr_store001")));
        wizard->NextPage();
        {
            ModalScript script;
            script.Box(Match::Contains(u"The script open_broken could not be compiled"), Match::Exact(u"Error"), IDOK);
            EXPECT_FALSE(wizard->CreateStore());
        }
        EXPECT_TRUE(wizard->GetCreated());
        // The source is kept after a failed compile, but no compiled file is left beside it.
        EXPECT_TRUE(std::filesystem::exists(WorkFile("open_broken.kss")));
        EXPECT_FALSE(std::filesystem::exists(WorkFile("open_broken.kcs")));
        // The script reached the contents pane; the conversation was not written.
        EXPECT_EQ(host.calls, (std::vector<std::string>{"scripts"}));
        EXPECT_TRUE(door->Conversation.CopyToString().IsEmpty());
        wizard->Free();
        // Removed and refreshed, so that scripts made after this block compile against the game's
        // own include again.
        std::filesystem::remove(WorkFile("kr_i0_plot.kss"));
        services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:"));
    }
    // A script name that is no resource name is refused before anything happens.
    {
        TdlgStoreSetupWizard* wizard = ShownWizard(Start::Placeable);
        wizard->NextPage();
        ASSERT_TRUE(driver.SelectNode(BlueprintNode(wizard->StoreSelect, "kr_store001")));
        wizard->NextPage();
        // Emptied on the finish page. The conversation page accepts an empty script name too, so
        // CreateStore is where it has to be caught, before the store is placed.
        wizard->eOpenStoreScriptResRef->SetText(u"");
        const size_t stores = area->StoreList.size();
        {
            ModalScript script;
            script.Box(Match::Contains(u"cannot be used as a file name"), Match::Exact(u"Error"), IDOK);
            EXPECT_FALSE(wizard->CreateStore());
        }
        EXPECT_EQ(area->StoreList.size(), stores);
        EXPECT_FALSE(wizard->GetCreated());
        wizard->Free();
    }
}

TEST_F(StoreSetupWizardTest, AGreetingOfThousandsOfLinesIsKeptWhole) {
    std::string lines;
    // The break goes in front of each line but the first, so 4000 lines are joined by 3999 breaks
    // and the text does not end in one.
    for (int i = 0; i < 4000; ++i) lines += (i ? "\r\n" : "") + std::string("Line ") + std::to_string(i);
    TdlgStoreSetupWizard* wizard = ShownWizard(Start::Placeable);
    wizard->mGreeting->SetText(U(lines));
    wizard->NextPage();
    ASSERT_TRUE(driver.SelectNode(BlueprintNode(wizard->StoreSelect, "kr_store001")));
    wizard->NextPage();
    EXPECT_TRUE(wizard->CreateStore());
    TDataFile conversation;
    ASSERT_TRUE(ReadWorkFolderConversationFile(&conversation, CExoString("store001")));
    const std::string text = Text(conversation.GetEntry(0)->Dialogue->Text);
    // rfind with position 0 tests only the start of the text. The CR LF pairs of the memo must
    // have become single LFs in the conversation.
    EXPECT_EQ(text.rfind("Line 0\nLine 1\n", 0), 0u);
    // One LF for each break that was put in: a lost, cut or doubled line would change the count.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3999);
    wizard->Free();
}

// The four pages as real windows (DialogsUnderXvfb).
TEST_F(StoreSetupWizardTest, StoreSetupWizardScreens) {
    // Without the variable the test is skipped, so the ordinary offscreen run makes no pictures.
    if (!std::getenv("KRT_SCREENSHOT_DIR")) GTEST_SKIP() << "runs under Xvfb only";
    // A hostile creature, so that the finish page is pictured with its faction panel showing.
    creature->FactionID = 5;
    // Two runs cover the four pages: the creature run gives the conversation, store and finish
    // pages, and the store run adds the shopkeeper page.
    for (Start start : {Start::Creature, Start::Store}) {
        TdlgStoreSetupWizard* wizard = NewWizard(start);
        ModalScript script;
        script.Form("dlgStoreSetupWizard", Match::Any(), [&](TForm&, Driver& d) {
            // The window must really be on the screen before a picture is taken of it.
            ASSERT_TRUE(plat::testkit::WaitForExposed(wizard));
            if (start == Start::Creature) d.Screenshot(wizard, "conversation");
            d.Click(wizard->bNext);
            TfraBlueprintSelect* frame = start == Start::Creature ? wizard->StoreSelect : wizard->ShopkeeperSelect;
            // Opens every category at all levels, so the picture shows the blueprints and not just
            // closed folders.
            for (int i = 0; i < frame->tvStandard->Items().Count(); ++i) frame->tvStandard->Items().Item(i)->Expand(true);
            ASSERT_TRUE(d.SelectNode(BlueprintNode(frame, start == Start::Creature ? "kr_store001" : "kr_merchant")));
            d.Screenshot(wizard, start == Start::Creature ? "store" : "shopkeeper");
            d.Click(wizard->bNext);
            if (start == Start::Creature) d.Screenshot(wizard, "finish-hostile");
            // Leaves through Cancel, so that no store or creature is placed and no files are
            // written between the two runs.
            d.Click(wizard->bCancel);
        });
        EXPECT_EQ(wizard->ShowModal(), mrCancel);
        wizard->Free();
    }
}

}  // namespace
