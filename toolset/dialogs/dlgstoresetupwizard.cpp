/*
 * Joins a store to a shopkeeper who opens it in conversation. The user starts from one selected
 * object, either half of the pair, and picks a blueprint for the other half. On Finish the missing
 * half is placed, a script that finds the store by its tag is written and compiled, a dialogue
 * whose "yes" reply runs that script is written, and the shopkeeper is given the dialogue. The
 * steps stop at the first failure, and what was placed by then stays; Created records this for the
 * caller, who marks the area as modified.
 */
#include "dialogs/dlgstoresetupwizard.h"

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "conversation/datafile.h"
#include "conversation/dlgfile.h"
#include "dialogs/dialoghost.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exolocstring.h"
#include "exobase/exoresman.h"
#include "palette/frablueprintselect.h"
#include "module/resourcefilename.h"
#include "objects/creatureinstance.h"
#include "objects/creaturetemplate.h"
#include "objects/doorinstance.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/placeableinstance.h"
#include "objects/storeinstance.h"
#include "objects/storetemplate.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "module/factionsystem.h"
#include "services/messageboxes.h"
#include "moduleservices/uniquetags.h"
#include "services/messagequeue.h"
#include "services/resrefrules.h"
#include "services/scriptservices.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using situated_frames::Narrow;
using situated_frames::Tlk;
using situated_frames::Wide;

namespace {

constexpr uint16_t kStoreBlueprintType = 2051;
constexpr uint16_t kCreatureBlueprintType = 2027;
constexpr uint16_t kDoorBlueprintType = 2042;
constexpr uint16_t kPlaceableBlueprintType = 2044;
constexpr uint16_t kScriptSourceType = 2009;

constexpr uint32_t kGreetingText = 2388;
constexpr uint32_t kReplyYesText = 2389;
constexpr uint32_t kReplyNoText = 2390;
constexpr uint32_t kOverwriteQuestion = 10388;
constexpr uint32_t kWarningCaption = 63840;
constexpr uint32_t kErrorCaption = 63838;
constexpr uint32_t kBadTagText = 106001;
constexpr uint32_t kBadNameText = 106002;
constexpr uint32_t kBlueprintNotLoadedText = 106003;
constexpr uint32_t kNotPlacedText = 106004;
constexpr uint32_t kCompileFailedText = 106005;
constexpr uint32_t kSetupFailedText = 106006;

// Below this reputation toward the players' faction a shopkeeper's faction counts as hostile.
constexpr int32_t kHostileReputation = 10;
constexpr int32_t kPlayerFaction = 0;
// The faction proposed for a hostile shopkeeper.
constexpr int32_t kSuggestedFaction = 3;
// A faction missing from the faction file regards the players as a missing pair does.
constexpr int32_t kMissingReputation = 100;

const char* const kDoorConversationScript = "kr_g0_convdoor";
const char* const kPlaceableConversationScript = "kr_g0_convplac";

// Nothing but blanks and control characters.
bool IsBlank(const UString& text) {
    // Empty text counts as blank, since the loop never runs. Anything above the plain space, such
    // as a no-break space, counts as content.
    for (char16_t c : text)
        if (c > u' ') return false;
    return true;
}

CExoString WorkFolder() {
    // An empty result means there is no work folder, which WriteScriptFile treats as a failure.
    if (g_pExoBase == nullptr || g_pExoBase->Aliases == nullptr) return CExoString();
    return g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"));
}

void RescanWork() {
    if (g_pExoResMan != nullptr) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
}

// Writes the text, as it stands, as the script source of the name in the work folder.
bool WriteScriptFile(const CExoString& name, const std::string& text) {
    const CExoString folder = WorkFolder();
    CExoString path;
    const CExoString extension = CExoString(".") + ExoExtensionOfType(kScriptSourceType);
    if (folder.IsEmpty() || !ResourceFilePath(folder, name, extension, path)) return false;
    std::unique_ptr<plat::sys::File> file = plat::sys::File::Open(path.Text(), "w");
    if (!file) return false;
    const bool written = file->Write(text.data(), 1, text.size()) == text.size();
    // Close comes first in the test so that it runs even after a short write, and its result
    // counts because buffered text may fail to reach the disk only then.
    return file->Close() == 0 && written;
}

// Holds the text under the editing language alone.
CExoLocString InEditingLanguage(const CExoString& text) {
    CExoLocString loc;
    loc.AddString(EditingLanguage, text, 0);
    return loc;
}

// Makes one dialogue line ready to be added to a conversation. An empty script name means that the
// line runs no script.
std::unique_ptr<SyncStruct> NewLine(bool isReply, const CExoString& text, const CResRef& script) {
    auto dialogue = std::make_unique<TDialogue>();
    dialogue->Text = InEditingLanguage(text);
    dialogue->Script = script;
    return std::make_unique<SyncStruct>(std::move(dialogue), -1, -1, isReply);
}

}  // namespace

// Builds the pages in a fixed order: the controls collect their localization rows, Localize
// applies them, and after that the default texts, the proposed names and the factions are filled
// in. The kind of the selected object is settled here and steers the page flow from then on.
TdlgStoreSetupWizard::TdlgStoreSetupWizard(plat::rtl::TComponent* owner, TKRBase* selected, TGITFile* area)
    : TdlgWizard(owner), Area(area) {
    SetName("dlgStoreSetupWizard");
    // These rows go in before any call of LocTag. A tag is an index into this table, so an
    // insertion here shifts the rows of everything after it.
    Loc.push_back({-1, -1, -1});
    Loc.push_back({2418, -1, -1});
    for (const LocalizationEntry& row : kWizardButtonRows) Loc.push_back(row);
    SetClientWidth(600);
    SetClientHeight(470);

    if (selected != nullptr) {
        SelectedStore = selected->AsStore();
        ShopkeeperCreature = selected->AsCreature();
        ShopkeeperDoor = selected->AsDoor();
        ShopkeeperPlaceable = selected->AsPlaceable();
        // Shopkeeper stays null when a store was selected. The page callbacks use that null to
        // tell the two flows apart.
        if (ShopkeeperCreature || ShopkeeperDoor || ShopkeeperPlaceable) Shopkeeper = selected;
        if (ShopkeeperDoor) ShopkeeperType = kDoorBlueprintType;
        if (ShopkeeperPlaceable) ShopkeeperType = kPlaceableBlueprintType;
    }

    auto label = [this](TWinControl* parent, const char* name, int32_t strRef, bool bold = false) {
        TLabel* l = New<TLabel>(this, parent, name);
        l->SetTag(LocTag(strRef));
        l->SetWordWrap(true);
        if (bold) l->Font().SetStyle(fsBold);
        return l;
    };
    auto edit = [this](TWinControl* parent, const char* name) {
        TEdit* e = New<TEdit>(this, parent, name);
        e->SetTag(-1);
        return e;
    };
    auto panel = [this](TWinControl* parent, const char* name) {
        TPanel* p = New<TPanel>(this, parent, name);
        p->SetTag(-1);
        p->SetCaption(u"");
        p->SetBevelOuter(bvNone);
        return p;
    };

    // Conversation.
    tsConversation = NewSheet("tsConversation");
    lTitleConversation = label(tsConversation, "lTitleConversation", 7382, true);
    lConversationInstructions = label(tsConversation, "lConversationInstructions", 2397);
    lGreeting = label(tsConversation, "lGreeting", 2398);
    mGreeting = New<TMemo>(this, tsConversation, "mGreeting");
    mGreeting->SetTag(-1);
    mGreeting->SetScrollBars(ssVertical);
    lReplyYes = label(tsConversation, "lReplyYes", 2414);
    eReplyYes = edit(tsConversation, "eReplyYes");
    lReplyNo = label(tsConversation, "lReplyNo", 2399);
    eReplyNo = edit(tsConversation, "eReplyNo");
    lConversationResRef = label(tsConversation, "lConversationResRef", 2400);
    eConversationResRef = edit(tsConversation, "eConversationResRef");
    eConversationResRef->SetMaxLength(16);
    lOpenStoreScriptResRef = label(tsConversation, "lOpenStoreScriptResRef", 2401);
    eOpenStoreScriptResRef = edit(tsConversation, "eOpenStoreScriptResRef");
    eOpenStoreScriptResRef->SetMaxLength(16);
    xbUseAppraiseCheck = New<TCheckBox>(this, tsConversation, "xbUseAppraiseCheck");
    xbUseAppraiseCheck->SetTag(LocTag(3856));
    xbUseAppraiseCheck->SetChecked(true);

    // Store, then shopkeeper: a heading band above the palette frame.
    auto choosePage = [&](const char* sheet, const char* header, const char* title, int32_t titleRef,
                          const char* instructions, int32_t instructionsRef, const char* palettes,
                          TLabel*& titleLabel, TLabel*& instructionsLabel, TPanel*& palettePanel) {
        // The label and panel parameters are references to pointers, so the caller's members are
        // filled in here.
        TTabSheet* page = NewSheet(sheet);
        TPanel* top = panel(page, header);
        top->SetAlign(alTop);
        top->SetHeight(56);
        titleLabel = label(top, title, titleRef, true);
        instructionsLabel = label(top, instructions, instructionsRef);
        palettePanel = panel(page, palettes);
        palettePanel->SetAlign(alClient);
        return page;
    };
    tsChooseStore = choosePage("tsChooseStore", "pHeaderStore", "lTitleChooseStore", 2402, "lChooseStoreInstructions",
                               2403, "pPalettesStore", lTitleChooseStore, lChooseStoreInstructions, pPalettesStore);
    tsChooseShopkeeper =
        choosePage("tsChooseShopkeeper", "pHeaderShopkeeper", "lTitleChooseShopkeeper", 2404, "lChooseShopkeeper",
                   2405, "pPalettesShopkeeper", lTitleChooseShopkeeper, lChooseShopkeeper, pPalettesShopkeeper);

    // Finish.
    tsFinish = NewSheet("tsFinish");
    lTitleFinish = label(tsFinish, "lTitleFinish", 7731, true);
    lInstructionsFinish1 = label(tsFinish, "lInstructionsFinish1", 2406);
    lInstructionsFinish2 = label(tsFinish, "lInstructionsFinish2", 2407);
    lInstructionsFinish3 = label(tsFinish, "lInstructionsFinish3", 2408);
    pFaction = New<TPanel>(this, tsFinish, "pFaction");
    pFaction->SetTag(-1);
    pFaction->SetCaption(u"");
    pFaction->SetBevelOuter(bvLowered);
    pFaction->SetColor(clInfoBk);
    lChangeFaction = label(pFaction, "lChangeFaction", 2415);
    lOldFaction = label(pFaction, "lOldFaction", 2416);
    eOldFaction = edit(pFaction, "eOldFaction");
    eOldFaction->SetReadOnly(true);
    xbUseSuggestedFaction = New<TCheckBox>(this, pFaction, "xbUseSuggestedFaction");
    xbUseSuggestedFaction->SetTag(LocTag(2417));
    cbFaction = New<TComboBox>(this, pFaction, "cbFaction");
    cbFaction->SetTag(-1);
    cbFaction->SetStyle(csDropDownList);

    // Has to follow the last LocTag call, or later controls would miss their text, and comes
    // before the texts that are set by hand below.
    Localize();
    if (g_pExoBase != nullptr && g_pExoBase->InstalledExpansions == 0) {
        // Hiding the box is not enough: CreateStore reads its checked state, and a checked box
        // would put the appraising include and call into the script.
        xbUseAppraiseCheck->SetChecked(false);
        xbUseAppraiseCheck->SetVisible(false);
    }

    StoreSelect = New<TfraBlueprintSelect>(this, pPalettesStore, "fraBlueprintSelectStore");
    ShopkeeperSelect = New<TfraBlueprintSelect>(this, pPalettesShopkeeper, "fraBlueprintSelectShopkeeper");
    for (TfraBlueprintSelect* frame : {StoreSelect, ShopkeeperSelect}) {
        frame->SetAlign(alClient);
        frame->SetOnSelect([this](void*, uint8_t chosen, const CExoString&) { BlueprintChosen(chosen); }, this);
    }
    StoreSelect->SetBlueprintType(kStoreBlueprintType);
    ShopkeeperSelect->SetBlueprintType(ShopkeeperType);

    mGreeting->SetText(Tlk(kGreetingText));
    eReplyYes->SetText(Tlk(kReplyYesText));
    eReplyNo->SetText(Tlk(kReplyNoText));
    if (g_pExoResMan != nullptr) {
        CResRef unique;
        // The proposed names are free for their type, so accepting them normally raises no
        // overwrite question. When no free name is found the field stays empty.
        if (g_pExoResMan->MakeUniqueResRef(CResRef("store"), kResTypeDlg, unique))
            eConversationResRef->SetText(Wide(unique));
        if (g_pExoResMan->MakeUniqueResRef(CResRef("openstore"), kScriptSourceType, unique))
            eOpenStoreScriptResRef->SetText(Wide(unique));
    }
    // Handlers are attached after the default texts are in, so filling the fields does not set
    // them off.
    for (TCustomEdit* e : {static_cast<TCustomEdit*>(mGreeting), static_cast<TCustomEdit*>(eReplyYes),
                           static_cast<TCustomEdit*>(eReplyNo)})
        e->OnChange = [this](TObject* s) { eConversationChange(s); };
    for (TEdit* e : {eConversationResRef, eOpenStoreScriptResRef})
        e->OnChange = [this](TObject* s) { eResRefChange(s); };

    pFaction->SetVisible(false);
    Factions = std::make_unique<FactionSystem>();
    Factions->Load();
    std::vector<int32_t> ids;
    Factions->GetFactionIds(&ids);
    // Starts at the second id, so the first faction is not offered. The id travels as item data
    // because the index differs from it: with ids 0, 1, 2, 3 faction 3 sits at index 2.
    for (size_t i = 1; i < ids.size(); ++i)
        cbFaction->Items().AddObject(Wide(CExoString(Factions->GetFactionName(ids[i]).c_str())),
                                     situated_frames::DataOf(ids[i]));
    cbFaction->SetItemIndex(-1);
    // Takes effect only while the faction panel is visible, as AttachConversation tests both.
    xbUseSuggestedFaction->SetChecked(true);

    SetPageCount(kPageCount);
}

TdlgStoreSetupWizard::~TdlgStoreSetupWizard() { Factions.reset(); }

// Tells, before a wizard is made, whether the object is of a kind it can start from. A null object
// is refused.
bool TdlgStoreSetupWizard::CanRun(const TKRBase* selected) {
    auto* object = const_cast<TKRBase*>(selected);
    return object != nullptr &&
           (object->AsStore() || object->AsCreature() || object->AsDoor() || object->AsPlaceable());
}

bool TdlgStoreSetupWizard::CanRun() const { return SelectedStore != nullptr || Shopkeeper != nullptr; }

TTabSheet* TdlgStoreSetupWizard::NewSheet(const char* name) {
    TTabSheet* sheet = New<TTabSheet>(this, pcSteps, name);
    sheet->SetPageControl(pcSteps);
    sheet->SetTag(-1);
    // The tabs are hidden so that pages change through the wizard's own buttons and jumps, not by
    // a click on a tab.
    sheet->SetTabVisible(false);
    return sheet;
}

// Adds a row and returns its index for use as a Tag: with 10 rows in the table, the new row is
// number 10.
int TdlgStoreSetupWizard::LocTag(int32_t caption) {
    Loc.push_back({caption, -1, -1});
    return static_cast<int>(Loc.size()) - 1;
}

void TdlgStoreSetupWizard::Localize() {
    if (Loc.empty()) return;
    // The table is passed as a bare pointer, which a later LocTag may make stale by growing the
    // vector.
    LocalizeControls(this, Loc.data());
}

// Sets up two routes of three pages. Starting from a store: conversation, shopkeeper, finish.
// Starting from a shopkeeper: conversation, store, finish. The jumps skip the page of the half
// that already exists, and the back callbacks must mirror the next ones or Back would land on the
// skipped page.
void TdlgStoreSetupWizard::SetupPages() {
    SetPage(kConversationPage, tsConversation, nullptr, [this] { return ConversationOnNext(); }, nullptr,
            [this] { return ConversationCanNext(); }, nullptr);
    SetPage(
        kStorePage, tsChooseStore, nullptr,
        [this] {
            if (Shopkeeper != nullptr) SetNextJump(kFinishPage);
            return true;
        },
        nullptr, [this] { return !StoreSelect->GetSelectedResRef().IsEmpty(); }, nullptr);
    // The flow follows the kind selected at the start; a store placed by a Finish that then
    // failed does not change it.
    SetPage(
        kShopkeeperPage, tsChooseShopkeeper, nullptr, nullptr,
        [this] {
            if (Shopkeeper == nullptr) SetBackJump(kConversationPage);
            return true;
        },
        [this] { return !ShopkeeperSelect->GetSelectedResRef().IsEmpty(); }, nullptr);
    SetPage(
        kFinishPage, tsFinish, [this] { FinishOnEnter(); }, nullptr,
        [this] {
            if (Shopkeeper != nullptr) SetBackJump(kStorePage);
            return true;
        },
        nullptr, nullptr);
    SetOnFinish([this] { return CreateStore(); });
}

void TdlgStoreSetupWizard::eConversationChange(TObject*) { UpdateNextButton(); }

void TdlgStoreSetupWizard::eResRefChange(TObject* sender) {
    // Filters first, so that the Next test sees the name as it will be used.
    FilterEditResRefText(sender);
    UpdateNextButton();
}

// Handles a choice in either blueprint list. A nonzero flag also moves to the next page, provided
// the fresh page test allows it.
void TdlgStoreSetupWizard::BlueprintChosen(uint8_t chosen) {
    UpdateNextButton();
    if (chosen != 0 && bNext->Enabled()) NextPage();
}

// The conversation page needs a greeting, two replies with visible text and a conversation name.
// The form of the name is not judged here; CreateStore does that.
bool TdlgStoreSetupWizard::ConversationCanNext() {
    plat::rtl::TStrings& lines = mGreeting->Lines();
    if (lines.Count() == 0) return false;
    if (lines.Count() == 1 && IsBlank(lines[0])) return false;
    if (IsBlank(eReplyYes->Text()) || IsBlank(eReplyNo->Text())) return false;
    return !eConversationResRef->Text().empty();
}

bool TdlgStoreSetupWizard::MayOverwrite(const TEdit* edit, uint16_t type) {
    const CExoString name = Narrow(edit->Text());
    // Nothing to ask about when the name is empty or no resource of that type exists.
    if (name.IsEmpty() || g_pExoResMan == nullptr || !g_pExoResMan->Exists(CResRef(name), type)) return true;
    const CExoString question = FormatTlkString(kOverwriteQuestion, name);
    const CExoString caption = GetTlkString(kWarningCaption);
    // "No" is the default button, and any answer but Yes refuses, so a hasty Return does not
    // overwrite a resource.
    return ShowMessageBox(this, question.Text(), caption.Text(), MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, nullptr) ==
           IDYES;
}

// Asks about the conversation first and the script second. One refusal keeps the user on the page,
// where the name can be changed.
bool TdlgStoreSetupWizard::ConversationOnNext() {
    if (!MayOverwrite(eConversationResRef, kResTypeDlg)) return false;
    if (!MayOverwrite(eOpenStoreScriptResRef, kScriptSourceType)) return false;
    if (Shopkeeper == nullptr) SetNextJump(kShopkeeperPage);
    return true;
}

// Decides whether to offer a change of faction, each time the page is entered, since another
// blueprint may have been picked in between. The faction comes from the creature in the area, or
// else from the chosen blueprint. Doors and placeables give none, so the panel stays hidden for
// them.
void TdlgStoreSetupWizard::FinishOnEnter() {
    bool hasFaction = false;
    int32_t faction = 0;
    if (ShopkeeperCreature != nullptr) {
        faction = ShopkeeperCreature->FactionID;
        hasFaction = true;
    } else if (Shopkeeper == nullptr) {
        TKRCreatureTemplate blueprint;
        const CExoString resRef = ShopkeeperSelect->GetSelectedResRef();
        if (!resRef.IsEmpty() && blueprint.Load(resRef.Text(), -1)) {
            faction = blueprint.FactionID;
            hasFaction = true;
        }
    }
    bool hostile = false;
    if (hasFaction) {
        // A faction the faction file does not know is not hostile.
        int32_t reputation = Factions->Exists(faction) ? Factions->GetReputation(kPlayerFaction, faction, false) : -1;
        // A negative value means no reputation is on record. It becomes 100, well above the limit;
        // without this, -1 would pass as hostile. A recorded 9 is hostile, a recorded 10 is not.
        if (reputation < 0) reputation = kMissingReputation;
        hostile = reputation < kHostileReputation;
    }
    if (hostile) {
        pFaction->SetVisible(true);
        // The combo stays without a selection if the suggested faction is not in the list, and
        // AttachConversation then leaves the creature's faction as it is.
        cbFaction->SetItemIndex(-1);
        for (int i = 0; i < cbFaction->Items().Count(); ++i)
            if (situated_frames::ValueOf(cbFaction->Items().Objects(i)) == kSuggestedFaction) cbFaction->SetItemIndex(i);
        eOldFaction->SetText(Wide(CExoString(Factions->GetFactionName(faction).c_str())));
    } else {
        pFaction->SetVisible(false);
        // Clears a choice left from an earlier visit with another blueprint.
        cbFaction->SetItemIndex(-1);
    }
    // The page is reached from a list that Return confirmed, or from Next, which the last page
    // disables: the keyboard would be left on a hidden list or go on to Back, and Return would
    // press Back. It goes to Finish.
    if (bFinish->Enabled() && bFinish->CanFocus()) bFinish->SetFocus();
}

// Writes the script that opens the nearest object with the store's tag. Returns false, with text
// untouched, for a tag that cannot stand in a string literal. PlaceMissingHalf calls it merely to
// test a tag and throws the script away.
bool TdlgStoreSetupWizard::BuildOpenStoreScript(const CExoString& storeTag, bool appraise, std::string& text) {
    std::string literal;
    const char* tag = storeTag.Text() ? storeTag.Text() : "";
    for (const char* c = tag; *c != '\0'; ++c) {
        const unsigned char ch = static_cast<unsigned char>(*c);
        // A control character such as a line break would end or garble the literal in the script,
        // and no escape is attempted for it.
        if (ch < 0x20 || ch == 0x7F) return false;
        // Backslash and quote are escaped so that they stay inside the literal: the tag A"B is
        // written as A\"B.
        if (ch == '\\' || ch == '"') literal += '\\';
        literal += *c;
    }
    std::string out;
    // The include and the appraising call below go in together; the plain script uses neither.
    if (appraise) out += "#include \"kr_i0_plot\"\n";
    // The type is tested because the tag may also belong to an object that is no store; the script
    // then speaks a line instead.
    out += "void main()\n{\n    object oStore = GetNearestObjectByTag(\"" + literal +
           "\");\n    if (GetObjectType(oStore) == OBJECT_TYPE_STORE)\n    {\n";
    out += appraise ? "        gplotAppraiseOpenStore(oStore, GetPCSpeaker());\n"
                    : "        OpenStore(oStore, GetPCSpeaker());\n";
    out += "    }\n    else\n    {\n        ActionSpeakStringByStrRef(53090, TALKVOLUME_TALK);\n    }\n}";
    text = std::move(out);
    return true;
}

// Returns the tag itself if no other object uses it, otherwise the first free numbered variant. It
// is called after the store has been placed, so the store's own tag is among those collected and
// has to be discounted once.
CExoString TdlgStoreSetupWizard::TagOfItsOwn(const CExoString& tag, const TKRBase* placed) const {
    // The other areas as saved, and this one as it is now, with what it has not saved yet.
    std::vector<CExoString> tags;
    TGITFile::ProcessGitFiles(kGitLoadAll, nullptr, false, [](void* into, TGITFile* file, CExoStringList*, bool&) {
        if (file != nullptr) CollectInstanceTags(*file, *static_cast<std::vector<CExoString>*>(into));
        return false;
    }, &tags);
    std::vector<CExoString> here;
    CollectInstanceTags(*Area, here);
    const auto* self = dynamic_cast<const TKRObject*>(placed);
    bool selfSeen = false;
    for (const CExoString& t : here) {
        // The store just placed carries the tag once.
        if (!selfSeen && self != nullptr && t == self->Tag) {
            // Just the first match is passed over. A second object in this area with the same tag
            // still counts and forces a new one.
            selfSeen = true;
            continue;
        }
        tags.push_back(t);
    }
    // Ignores case, so Store01 and STORE01 count as the same tag.
    const auto used = [&](const CExoString& candidate) {
        for (const CExoString& t : tags)
            if (t.CompareNoCase(candidate)) return true;
        return false;
    };
    if (!used(tag)) return tag;
    // The tag's own number counts on: KR_STORE001 gives KR_STORE002 and so on.
    std::string base = tag.Text() ? tag.Text() : "";
    while (!base.empty() && base.back() >= '0' && base.back() <= '9') base.pop_back();
    // Counts from 1 whatever number was cut off: if KR_STORE007 is taken, KR_STORE001 is tried
    // first. The loop ends because the list of used tags is finite. Three digits are a minimum;
    // number 1000 is written with four.
    for (int n = 1;; ++n) {
        char number[16];
        std::snprintf(number, sizeof number, "%03d", n);
        const CExoString candidate((base + number).c_str());
        if (!used(candidate)) return candidate;
    }
}

void TdlgStoreSetupWizard::ShowError(const CExoString& text) {
    ShowMessageBox(this, text.Text(), GetTlkString(kErrorCaption).Text(), MB_OK | MB_ICONERROR, nullptr);
}

// Places whichever half is missing, on the spot and with the facing of the half that exists, and
// hands back the store's tag. What it places is remembered in SelectedStore or ShopkeeperCreature,
// so another Finish after a later failure reuses it instead of placing a second one.
bool TdlgStoreSetupWizard::PlaceMissingHalf(CExoString& storeTag) {
    TKRBase* anchor = Shopkeeper != nullptr ? Shopkeeper : static_cast<TKRBase*>(SelectedStore);
    if (anchor == nullptr || Area == nullptr) return false;
    const Vector position = anchor->Position;
    const Quaternion orientation = anchor->Orientation;
    std::string script;
    if (SelectedStore == nullptr) {
        const CExoString resRef = StoreSelect->GetSelectedResRef();
        TKRStoreTemplate blueprint;
        if (resRef.IsEmpty() || !blueprint.Load(resRef.Text(), -1)) {
            ShowError(FormatTlkString(kBlueprintNotLoadedText, resRef));
            return false;
        }
        // The tag goes into the script: refuse it before anything is placed.
        if (!BuildOpenStoreScript(blueprint.Tag, false, script)) {
            ShowError(FormatTlkString(kBadTagText, blueprint.Tag));
            return false;
        }
        TKRStoreInstance* store = Area->AddStoreInstance(&blueprint, position, orientation);
        if (store == nullptr) {
            ShowError(FormatTlkString(kNotPlacedText, resRef));
            return false;
        }
        // The open-store script finds the store by its tag: a store made from a blueprint that
        // another placed object's tag already copies gets one of its own.
        store->Tag = TagOfItsOwn(store->Tag, store);
        SelectedStore = store;
        Created = true;
        // Taken from the placed store, not the blueprint, because the tag may just have been
        // changed and the script must look for the new one.
        storeTag = store->Tag;
        return true;
    }
    storeTag = SelectedStore->Tag;
    // The store is there already and its tag is used as it stands, so a tag unfit for the script
    // stops the wizard before a shopkeeper is placed.
    if (!BuildOpenStoreScript(storeTag, false, script)) {
        ShowError(FormatTlkString(kBadTagText, storeTag));
        return false;
    }
    // ShopkeeperCreature without Shopkeeper means that an earlier Finish already placed the
    // creature.
    if (Shopkeeper != nullptr || ShopkeeperCreature != nullptr) return true;
    const CExoString resRef = ShopkeeperSelect->GetSelectedResRef();
    TKRCreatureTemplate blueprint;
    if (resRef.IsEmpty() || !blueprint.Load(resRef.Text(), -1)) {
        ShowError(FormatTlkString(kBlueprintNotLoadedText, resRef));
        return false;
    }
    TKRCreatureInstance* creature = Area->AddCreatureInstance(&blueprint, position, orientation);
    if (creature == nullptr) {
        ShowError(FormatTlkString(kNotPlacedText, resRef));
        return false;
    }
    // Shopkeeper itself is left null on purpose of the page flow, which still has to follow the
    // store route.
    ShopkeeperCreature = creature;
    Created = true;
    return true;
}

// Gives the dialogue to the shopkeeper and prepares the object to start it. A creature needs
// nothing but the conversation, while doors and placeables also need an event script and matching
// properties.
void TdlgStoreSetupWizard::AttachConversation(const CResRef& conversation) {
    if (ShopkeeperCreature != nullptr) {
        ShopkeeperCreature->Conversation = conversation;
        const int index = cbFaction->ItemIndex();
        // The faction changes when the panel was shown, a faction is selected and the box is still
        // checked; otherwise the creature keeps its own.
        if (pFaction->Visible() && index >= 0 && xbUseSuggestedFaction->Checked())
            ShopkeeperCreature->FactionID =
                static_cast<uint16_t>(situated_frames::ValueOf(cbFaction->Items().Objects(index)));
    } else if (ShopkeeperDoor != nullptr) {
        ShopkeeperDoor->Conversation = conversation;
        // The script hangs on the failure to open, so the door has to be locked for it to run.
        ShopkeeperDoor->Lockable = 1;
        ShopkeeperDoor->Locked = 1;
        ShopkeeperDoor->OnFailToOpen = CResRef(kDoorConversationScript);
    } else if (ShopkeeperPlaceable != nullptr) {
        ShopkeeperPlaceable->Conversation = conversation;
        // OnUsed needs an object that can be used and is not static. The inventory is turned off
        // so that using it leads to the conversation.
        ShopkeeperPlaceable->Useable = 1;
        ShopkeeperPlaceable->HasInventory = 0;
        ShopkeeperPlaceable->Static = 0;
        ShopkeeperPlaceable->OnUsed = CResRef(kPlaceableConversationScript);
    }
    // Set here too, because an existing shopkeeper was changed even if nothing new was placed.
    Created = true;
}

// Carries out the whole setup and returns false at the first step that fails, after telling the
// user. The names are checked before anything changes; the shopkeeper is attached last, so it
// never points to a dialogue that was not written.
bool TdlgStoreSetupWizard::CreateStore() {
    TMousePtr wait;
    try {
        // Both names become paths: only resource names pass, whatever was pasted or proposed.
        const CExoString conversationName = Narrow(eConversationResRef->Text());
        const CExoString scriptName = Narrow(eOpenStoreScriptResRef->Text());
        for (const CExoString& name : {conversationName, scriptName}) {
            if (!IsSafeResourceName(name)) {
                ShowError(FormatTlkString(kBadNameText, name));
                return false;
            }
        }

        CExoString storeTag;
        // Comes before the script is built, as the store's final tag is known only after
        // placement.
        if (!PlaceMissingHalf(storeTag)) return false;

        std::string script;
        if (!BuildOpenStoreScript(storeTag, xbUseAppraiseCheck->Checked(), script)) {
            ShowError(FormatTlkString(kBadTagText, storeTag));
            return false;
        }
        if (!WriteScriptFile(scriptName, script)) {
            WarnResourceFileProblem(this, CResRef(scriptName), kScriptSourceType, false);
            return false;
        }
        // The compiler is given the script by name, so the resource manager has to learn of the
        // new file first.
        RescanWork();
        if (Host != nullptr) Host->RefreshContentsScripts();
        CExoString compileError;
        if (!CompileScript(scriptName, this, &compileError)) {
            ShowError(FormatTlkString(kCompileFailedText, scriptName, compileError));
            return false;
        }

        TDataFile conversation;
        std::string greeting;
        plat::rtl::TStrings& lines = mGreeting->Lines();
        // Joins the lines with a break between them and none at the end: "Hello" and "Buy?" become
        // "Hello\nBuy?".
        for (int i = 0; i < lines.Count(); ++i) {
            if (i > 0) greeting += '\n';
            const CExoString line = Narrow(lines[i]);
            greeting.append(line.Text() ? line.Text() : "", static_cast<size_t>(line.GetLength()));
        }
        auto entry = NewLine(false, CExoString(greeting.c_str(), static_cast<int>(greeting.size())), CResRef());
        SyncStruct* start = conversation.AddNode(entry, true);
        // The accepting reply alone carries the script; the refusing one ends the talk without
        // opening the store.
        auto yes = NewLine(true, Narrow(eReplyYes->Text()), CResRef(scriptName));
        auto no = NewLine(true, Narrow(eReplyNo->Text()), CResRef());
        // The replies are first added at the top like the greeting and then moved beneath it,
        // which makes them the player's two answers to it.
        SyncStruct* first = conversation.AddNode(yes, true);
        SyncStruct* second = conversation.AddNode(no, true);
        const int32_t parent = conversation.IndexOf(start);
        // The tests run in order, so the file is written only after both replies have found their
        // place. Any failure here is reported as a problem with the conversation file.
        if (start == nullptr || first == nullptr || second == nullptr || !conversation.MoveNode(first, parent) ||
            !conversation.MoveNode(second, parent) || !WriteConversationFile(&conversation, conversationName)) {
            WarnResourceFileProblem(this, CResRef(conversationName), kResTypeDlg, false);
            return false;
        }
        if (Host != nullptr) Host->RefreshContentsConversations();

        AttachConversation(CResRef(conversationName));
        return true;
    } catch (const std::exception& error) {
        // An exception from any step ends as a message and a failed Finish. Objects placed before
        // it remain in the area.
        ShowError(FormatTlkString(kSetupFailedText, CExoString(error.what())));
        return false;
    }
}

// Runs the wizard on the viewer's selection. Returns mrNone without showing anything unless
// exactly one object of a suitable kind is selected.
int RunStoreSetupWizard(plat::rtl::TComponent* owner, TInstanceViewerLink* viewer, DialogHost* host) {
    if (viewer == nullptr || viewer->Selection().size() != 1) return mrNone;
    TKRBase* selected = viewer->Selection().front();
    if (!TdlgStoreSetupWizard::CanRun(selected)) return mrNone;
    auto* wizard = new TdlgStoreSetupWizard(owner, selected, viewer->GetInstanceFile());
    wizard->SetHost(host);
    const int result = wizard->ShowModal();
    // Asks the wizard, not the dialog result: a cancel after a failed Finish can still leave a
    // placed object behind. It must be read before the wizard is freed.
    if (wizard->GetCreated()) viewer->SetModified(true);
    wizard->Free();
    return result;
}
