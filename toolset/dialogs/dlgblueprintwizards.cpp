// The door, placeable, store, encounter, trigger and waypoint wizards, and the wizard of a type.
#include "dialogs/dlgblueprintwizards.h"

#include <algorithm>

#include "dialogs/fraencountercreaturelist.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/c2da.h"
#include "objects/doortemplate.h"
#include "objects/encountertemplate.h"
#include "objects/placeabletemplate.h"
#include "objects/storetemplate.h"
#include "objects/triggertemplate.h"
#include "objects/waypoint.h"
#include "objects/waypointtemplate.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;
using situated_frames::DataOf;
using situated_frames::Narrow;
using situated_frames::Tlk;
using situated_frames::ValueOf;

namespace {

// Index into the door's Scripts array; CreateBlueprint puts kDoorDeathScript in this slot.
constexpr int kOnDeathScript = 2;
constexpr int32_t kDoorPortrait = 558;
const char* const kDoorDeathScript = "x2_door_death";

// Steps shared by every wizard: the resref, the empty blueprint of it, its tag and category.
template <typename Blueprint>
void StartBlueprint(TdlgBlueprintWizard& wizard, Blueprint& blueprint) {
    // The resref comes first because the load below and the later WriteBlueprint call both work
    // from NewResRef.
    wizard.MakeResRef(wizard.NewResRef, wizard.GetResourceType());
    const CExoString r = wizard.NewResRef.CopyToString();
    // Text() may be null for an empty string, so "" stands in. The load comes before the
    // assignments, so the tag, the category and the fields the callers add stand on top of
    // whatever it leaves.
    blueprint.Load(r.Text() ? r.Text() : "", wizard.GetResourceType());
    wizard.GetTag(blueprint.Tag);
    blueprint.PaletteID = wizard.PaletteCategory;
}

}  // namespace

// Door.

TdlgDoorWizard::TdlgDoorWizard(plat::rtl::TComponent* owner, void* shareContext, uint8_t category)
    : TdlgBlueprintWizard(owner, category), ShareContext(shareContext) {
    SetName("dlgDoorWizard");
    SetCaption(u"Door Wizard");
    SetCaptionRow(61942);
    // Start is called here and not in the base constructor because overrides such as SetupPages
    // and GetPaletteType can be reached only once the object has this class as its dynamic type.
    Start(2);
}

// Defined here, where TKRDoorTemplate is complete; the header only forward-declares it, and the
// unique_ptr member needs the full type to delete it.
TdlgDoorWizard::~TdlgDoorWizard() = default;

void TdlgDoorWizard::SetupPages() {
    SetPalettePage(0);
    // The name page can always finish.
    SetNamePage(1, [] { return true; });
    SetOnFinish([this] { return CreateBlueprint(); });
}

// Builds the door on the heap so that TakeTemplate can hand it on. Template is set only after
// everything has succeeded; a failed write returns false, destroys the new door and leaves
// Template as it was.
bool TdlgDoorWizard::CreateBlueprint() {
    auto door = std::make_unique<TKRDoorTemplate>();
    StartBlueprint(*this, *door);
    // Category 6 gives generic type 2 and category 7 gives 7; any other, kNoCategory included,
    // gives 0.
    door->GenericType = PaletteCategory == 6 ? 2 : (PaletteCategory == 7 ? 7 : 0);
    GetLocalizedName(door->LocName);
    door->PortraitId = kDoorPortrait;
    door->Scripts[kOnDeathScript] = CResRef(CExoString(kDoorDeathScript));
    // With SaveToWorkFolder cleared, the && skips the write, so no file is made and the method
    // cannot fail here.
    if (SaveToWorkFolder && !WriteBlueprint(*door, NewResRef, GetResourceType())) return false;
    Template = std::move(door);
    return true;
}

// Moving empties Template, so a second call returns null until CreateBlueprint has run again.
std::unique_ptr<TKRDoorTemplate> TdlgDoorWizard::TakeTemplate() { return std::move(Template); }

// Placeable.

TdlgPlaceableWizard::TdlgPlaceableWizard(plat::rtl::TComponent* owner, void* shareContext, uint8_t category)
    : TdlgBlueprintWizard(owner, category), ShareContext(shareContext) {
    SetName("dlgPlaceableWizard");
    SetCaption(u"Placeable Wizard");
    SetCaptionRow(61944);
    Start(2);
}

// Out of line for the same reason as the door wizard's destructor: TKRPlaceableTemplate is
// complete only here.
TdlgPlaceableWizard::~TdlgPlaceableWizard() = default;

void TdlgPlaceableWizard::SetupPages() {
    SetPalettePage(0);
    // The finish test is evaluated whenever it is called, so it follows the page then showing.
    SetNamePage(1, [this] { return IsLastPage(); });
    SetOnFinish([this] { return CreateBlueprint(); });
}

bool TdlgPlaceableWizard::CreateBlueprint() {
    auto placeable = std::make_unique<TKRPlaceableTemplate>();
    StartBlueprint(*this, *placeable);
    GetLocalizedName(placeable->LocName);
    // The write comes after the last field is set, since the file is made from the object as it
    // stands at this moment.
    if (SaveToWorkFolder && !WriteBlueprint(*placeable, NewResRef, GetResourceType())) return false;
    Template = std::move(placeable);
    return true;
}

std::unique_ptr<TKRPlaceableTemplate> TdlgPlaceableWizard::TakeTemplate() { return std::move(Template); }

// Store.

TdlgStoreWizard::TdlgStoreWizard(plat::rtl::TComponent* owner, uint8_t category) : TdlgBlueprintWizard(owner, category) {
    SetName("dlgStoreWizard");
    SetCaption(u"Store Wizard");
    SetCaptionRow(61946);
    Start(2);
}

void TdlgStoreWizard::SetupPages() {
    SetPalettePage(0);
    SetNamePage(1, [this] { return IsLastPage(); });
    SetOnFinish([this] { return CreateBlueprint(); });
}

// The store lives on the stack because nobody takes it afterwards: the file is the result, and the
// return value of the write is the result of Finish.
bool TdlgStoreWizard::CreateBlueprint() {
    TKRStoreTemplate store;
    StartBlueprint(*this, store);
    GetLocalizedName(store.LocName);
    return WriteBlueprint(store, NewResRef, GetResourceType());
}

// Encounter.

TdlgEncounterWizard::TdlgEncounterWizard(plat::rtl::TComponent* owner, DialogHost* host, uint8_t category)
    : TdlgBlueprintWizard(owner, category) {
    SetName("dlgEncounterWizard");
    SetCaption(u"Encounter Wizard");
    SetCaptionRow(61943);
    // The creature frame's panel ends at 12 + 600 = 612 across and 74 + 280 = 354 down, so it fits
    // this client area with room to spare.
    SetClientWidth(640);
    SetClientHeight(440);
    tsCreatureList = AddStepSheet("tsCreatureList");
    lTitleCreatureList = AddTitle(tsCreatureList, "lTitleCreatureList", 7211);
    lInstructionsCreatureList = AddInstructions(tsCreatureList, "lInstructionsCreatureList", 68650);
    pCreatureListFrame = New<TPanel>(this, tsCreatureList, "pCreatureListFrame");
    pCreatureListFrame->SetTag(-1);
    pCreatureListFrame->SetCaption(u"");
    pCreatureListFrame->SetBevelOuter(bvNone);
    pCreatureListFrame->SetBounds(12, 74, 600, 280);
    CreatureListFrame = new TfraEncounterCreatureList(this);
    CreatureListFrame->SetParent(pCreatureListFrame);
    CreatureListFrame->SetAlign(alClient);
    // The frame receives the address of the wizard's own list, which the page's test and
    // CreateBlueprint read too. The pointer must be withdrawn before the list goes; the destructor
    // does so.
    CreatureListFrame->SetCreatureList(&CreatureList);
    CreatureListFrame->SetMainFrame(host);
    // The page may be left only while CreatureList has entries, so each change to the list has to
    // re-evaluate the Next button.
    CreatureListFrame->SetListChangedHandler([this](int) { UpdateNextButton(); });
    Start(3);
}

// The frame is owned by the wizard as a component and is still alive here, so it is detached
// before the entries it points at are deleted. Reversing the two lines would leave it holding
// freed creatures.
TdlgEncounterWizard::~TdlgEncounterWizard() {
    CreatureListFrame->SetCreatureList(nullptr);
    DeleteEncounterCreatures(CreatureList);
}

void TdlgEncounterWizard::Localize() {
    TdlgBlueprintWizard::Localize();
    // The pointer starts as null and is set part-way through the constructor; a call before then
    // localises the base alone.
    if (CreatureListFrame != nullptr) CreatureListFrame->Localize();
}

void TdlgEncounterWizard::SetupPages() {
    auto onLast = [this] { return IsLastPage(); };
    SetPalettePage(0);
    // Next needs at least one creature. There are three pages, so the last index is 2: onLast is
    // false on this page and true on the name page.
    SetPage(1, tsCreatureList, nullptr, nullptr, nullptr, [this] { return !CreatureList.empty(); }, onLast);
    SetNamePage(2, onLast);
    SetOnFinish([this] { return CreateBlueprint(); });
}

bool TdlgEncounterWizard::CreateBlueprint() {
    TKREncounterTemplate encounter;
    StartBlueprint(*this, encounter);
    AssignEncounterCreatureList(encounter.CreatureList, CreatureList);
    GetLocalizedName(encounter.LocName);
    return WriteBlueprint(encounter, NewResRef, GetResourceType());
}

// Trigger.

TdlgTriggerWizard::TdlgTriggerWizard(plat::rtl::TComponent* owner, uint8_t category)
    : TdlgBlueprintWizard(owner, category) {
    SetName("dlgTriggerWizard");
    SetCaption(u"Trigger Wizard");
    SetCaptionRow(61947);
    tsType = AddStepSheet("tsType");
    lTriggerTypeTitle = AddTitle(tsType, "lTriggerTypeTitle", 7433);
    lTriggerTypeInstructions = AddInstructions(tsType, "lTriggerTypeInstructions", 67121);
    lbTriggerType = New<TListBox>(this, tsType, "lbTriggerType");
    lbTriggerType->SetTag(-1);
    lbTriggerType->SetBounds(12, 74, 300, 120);
    lbTriggerType->OnClick = [this](TObject*) { UpdateNextButton(); };
    lbTriggerType->OnDblClick = [this](TObject*) {
        // A double-click acts as Next, but only when the button itself would allow it.
        if (bNext->Enabled()) NextPage();
    };
    Start(kPageCount);
}

void TdlgTriggerWizard::SetupPages() {
    SetPalettePage(kPalettePage, [this] { return TriggerPaletteOnNext(); });
    SetPage(kTypePage, tsType, [this] { TypeOnEnter(); }, [this] { return TypeOnNext(); }, nullptr,
            [this] { return lbTriggerType->ItemIndex() >= 0; }, nullptr);
    SetNamePage(kNamePage, [this] { return IsLastPage(); }, [this] { return NameOnBack(); });
    SetOnFinish([this] { return CreateBlueprint(); });
}

// Derives the trigger type from the category and decides whether the type page must ask. Category
// 5 gives kAreaTransition and 12 gives kTrap, both without asking; 6 gives kGeneric without
// asking; 3 starts from kGeneric and asks.
bool TdlgTriggerWizard::TriggerPaletteOnNext() {
    const uint8_t c = PaletteCategory;
    AskTriggerType = false;
    if (c < 5) {
        TriggerType = kGeneric;
        AskTriggerType = true;
    } else if (c == 5) {
        TriggerType = kAreaTransition;
    } else if (c == 6) {
        TriggerType = kGeneric;
    } else if (c >= 11 && c <= 15) {
        TriggerType = kTrap;
    } else {
        // Reached by categories 7 to 10 and by those above 15, kNoCategory among them.
        TriggerType = kGeneric;
        AskTriggerType = true;
    }
    // TypeOnEnter runs next and must take this as a forward move; a flag left from an earlier Back
    // would send the designer straight back here.
    CameBackFromName = false;
    return true;
}

// Either stops on the page or passes through it. Each item carries its kind as data, so the row is
// not the kind: row 0 holds kAreaTransition, which is 1.
void TdlgTriggerWizard::TypeOnEnter() {
    lbTriggerType->Items().Clear();
    lbTriggerType->Items().AddObject(Tlk(1082), DataOf(kAreaTransition));
    lbTriggerType->Items().AddObject(Tlk(1076), DataOf(kGeneric));
    lbTriggerType->Items().AddObject(Tlk(1663), DataOf(kTrap));
    if (AskTriggerType) {
        UpdateNextButton();
        return;
    }
    // On the way back from the name page a page that does not ask steps back once more; otherwise
    // it would throw the designer forward to the name page again.
    if (CameBackFromName) {
        PreviousPage();
        return;
    }
    // The item must be selected before NextPage, because the page's test and TypeOnNext both read
    // ItemIndex and refuse a negative one.
    for (int i = 0; i < lbTriggerType->Items().Count(); ++i)
        if (ValueOf(lbTriggerType->Items().Objects(i)) == TriggerType) lbTriggerType->SetItemIndex(i);
    NextPage();
}

bool TdlgTriggerWizard::TypeOnNext() {
    const int index = lbTriggerType->ItemIndex();
    if (index < 0) return false;
    TriggerType = static_cast<int>(ValueOf(lbTriggerType->Items().Objects(index)));
    CameBackFromName = false;
    return true;
}

// Tells TypeOnEnter the direction of travel, which it cannot see for itself.
bool TdlgTriggerWizard::NameOnBack() {
    CameBackFromName = true;
    return true;
}

// Categories 14 and 15 share row 3; CreateBlueprint separates them by adding 4 to both difficulty
// classes for 15. The default row serves a trap picked by hand on the type page, for instance
// under category 3.
int TdlgTriggerWizard::TrapRowOfCategory(uint8_t category) {
    switch (category) {
    case 11: return 0;
    case 12: return 1;
    case 13: return 2;
    case 14:
    case 15: return 3;
    default: return 1;
    }
}

bool TdlgTriggerWizard::CreateBlueprint() {
    TKRTriggerTemplate trigger;
    StartBlueprint(*this, trigger);
    GetLocalizedName(trigger.LocName);
    trigger.Type = TriggerType;
    if (TriggerType == kTrap) {
        trigger.TrapFlag = 1;
        const int row = TrapRowOfCategory(PaletteCategory);
        trigger.TrapType = static_cast<uint8_t>(row);
        // The table's modifiers may lie outside the byte fields (a negative disarm modifier): they
        // are held to the fields' range, never wrapped round it.
        int32_t detect = trigger.TrapDetectDC, disarm = trigger.DisarmDC;
        C2DA traps(CResRef(CExoString("traps")));
        if (traps.Load()) {
            int32_t value = 0;
            if (traps.GetInteger(row, CExoString("DetectDCMod"), value)) detect = value;
            if (traps.GetInteger(row, CExoString("DisarmDCMod"), value)) disarm = value;
        }
        if (PaletteCategory == 15) {
            detect += 4;
            disarm += 4;
        }
        // For category 15, a table value of 253 becomes 257 and is stored as 255, while -6 becomes
        // -2 and is stored as 0.
        trigger.TrapDetectDC = static_cast<uint8_t>(std::clamp(detect, 0, 255));
        trigger.DisarmDC = static_cast<uint8_t>(std::clamp(disarm, 0, 255));
    }
    trigger.Faction = 1;
    trigger.HighlightHeight = 3.0f;
    trigger.Cursor = 0;
    return WriteBlueprint(trigger, NewResRef, GetResourceType());
}

// Waypoint: the tag takes the name's place, and the palette page comes last.

TdlgWaypointWizard::TdlgWaypointWizard(plat::rtl::TComponent* owner, uint8_t category)
    : TdlgBlueprintWizard(owner, category) {
    SetName("dlgWaypointWizard");
    SetCaption(u"Waypoint Wizard");
    SetCaptionRow(61948);
    tsBasic = AddStepSheet("tsBasic");
    lWaypointTitle = AddTitle(tsBasic, "lWaypointTitle", 61948);
    lTag = New<TLabel>(this, tsBasic, "lTag");
    lTag->SetTag(LocRow(7123));
    lTag->SetBounds(12, 50, 120, 18);
    eTag = New<TEdit>(this, tsBasic, "eTag");
    eTag->SetTag(-1);
    eTag->SetMaxLength(kMaxTagLength);
    eTag->SetBounds(140, 46, 300, 24);
    eTag->OnChange = [this](TObject* s) {
        // Filtering comes first because it may change the text that BasicCanNext then judges.
        FilterEditTagText(s);
        UpdateNextButton();
    };
    lAppearance = New<TLabel>(this, tsBasic, "lAppearance");
    lAppearance->SetTag(LocRow(67067));
    lAppearance->SetBounds(12, 86, 120, 18);
    cbAppearance = New<TComboBox>(this, tsBasic, "cbAppearance");
    cbAppearance->SetTag(-1);
    cbAppearance->SetStyle(csDropDownList);
    cbAppearance->SetBounds(140, 82, 300, 24);
    cbAppearance->OnChange = [this](TObject*) { UpdateNextButton(); };
    FillWaypointAppearances(cbAppearance->Items());
    // No appearance is preselected, so BasicCanNext holds the designer on the page until one is
    // picked.
    cbAppearance->SetItemIndex(-1);
    xbLaunchWaypointDialog = New<TCheckBox>(this, tsPalette, "xbLaunchWaypointDialog");
    xbLaunchWaypointDialog->SetTag(LocRow(67120));
    xbLaunchWaypointDialog->SetBounds(12, 332, 400, 22);
    Start(kPageCount);
}

bool TdlgWaypointWizard::GetLaunchProperties() const { return xbLaunchWaypointDialog->Checked(); }

// The base's name page is not registered here. The palette page has index 1 of two, so onLast is
// true there and false on the basic page.
void TdlgWaypointWizard::SetupPages() {
    auto onLast = [this] { return IsLastPage(); };
    SetPage(kBasicPage, tsBasic, nullptr, nullptr, nullptr, [this] { return BasicCanNext(); }, onLast);
    SetPalettePage(kPalettePage, nullptr, onLast);
    SetOnFinish([this] { return CreateBlueprint(); });
}

// The tag must be non-empty and already in the form MakeTagFromName gives; a text that function
// would alter is refused, not silently changed.
bool TdlgWaypointWizard::BasicCanNext() {
    const CExoString text = Narrow(eTag->Text());
    const CExoString tag = MakeTagFromName(text, 0);
    return !tag.IsEmpty() && tag == text && cbAppearance->ItemIndex() >= 0;
}

bool TdlgWaypointWizard::CreateBlueprint() {
    const CExoString text = Narrow(eTag->Text());
    if (!(MakeTagFromName(text, 0) == text)) return false;
    // StartBlueprint is not used, since the base derives resref and tag from its name page. Here
    // both come from the tag box, with "waypoint" as the fallback for a text without usable
    // characters.
    NewResRef = FreeResRefFromName(text, "waypoint", GetResourceType());
    const CExoString r = NewResRef.CopyToString();
    TKRWaypointTemplate waypoint;
    waypoint.Load(r.Text() ? r.Text() : "", GetResourceType());
    waypoint.Tag = text;
    const int index = cbAppearance->ItemIndex();
    if (index >= 0) waypoint.Appearance = static_cast<uint8_t>(ValueOf(cbAppearance->Items().Objects(index)));
    waypoint.PaletteID = PaletteCategory;
    waypoint.HasMapNote = 0;
    waypoint.MapNoteEnabled = 0;
    // Both genders of the editing language are cleared before the tag is stored as gender 0, so no
    // older text for gender 1 remains; other languages are kept.
    waypoint.LocName.RemoveString(EditingLanguage, 0);
    waypoint.LocName.RemoveString(EditingLanguage, 1);
    waypoint.LocName.AddString(EditingLanguage, text, 0);
    return WriteBlueprint(waypoint, NewResRef, GetResourceType());
}

// Only the encounter wizard receives `host`, and only the door and placeable wizards receive
// `shareContext`. Callers must be ready for null.
TdlgBlueprintWizard* NewBlueprintWizard(plat::rtl::TComponent* owner, uint16_t resourceType, uint8_t category,
                                        DialogHost* host, void* shareContext) {
    switch (resourceType) {
    case 2042: return new TdlgDoorWizard(owner, shareContext, category);
    case 2040: return new TdlgEncounterWizard(owner, host, category);
    case 2044: return new TdlgPlaceableWizard(owner, shareContext, category);
    case 2035: return new TdlgSoundWizard(owner, category);
    case 2051: return new TdlgStoreWizard(owner, category);
    case 2032: return new TdlgTriggerWizard(owner, category);
    case 2058: return new TdlgWaypointWizard(owner, category);
    default: return nullptr;
    }
}
