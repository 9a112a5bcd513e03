// The plot wizard's cast and props pages: the plot giver, villain, extras and props grids with
// New, Browse, Edit and Delete, the cast greetings, and the blueprint wizards and property
// editors they open with their file writing off. Nothing here writes a file: the blueprints live
// in the plot until it is saved.
#include <memory>
#include <vector>

#include "build/resourceselection.h"
#include "build/restypeselector.h"
#include "creature/dlgcreatureedit.h"
#include "creature/dlgcreaturewizard.h"
#include "dialogs/dlgblueprintwizards.h"
#include "dialogs/dlgdooredit.h"
#include "dialogs/dlgplaceableedit.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "item/dlgitemedit.h"
#include "item/dlgitemwizard.h"
#include "item/itemdialoghost.h"
#include "objects/creaturetemplate.h"
#include "objects/doortemplate.h"
#include "objects/itemtemplate.h"
#include "objects/placeabletemplate.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/dialogs.h"
#include "plotforms/plothost.h"
#include "plotwizard/plotnodewizard.h"
#include "plot/plotsummary.h"
#include "plotwizard/plotuitext.h"
#include "plotwizard/plotwizard.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// String table references for the message boxes below. The two captions title the question boxes
// and the warning box.
constexpr uint32_t kCaptionWizard = 63391;
constexpr uint32_t kCaptionWarning = 63840;
// Asked before New or Browse when the selected grid row holds an entry. Yes appends, No replaces
// the selected entry, Cancel leaves the handler with nothing changed.
constexpr uint32_t kAppendOrReplace = 3632;
constexpr uint32_t kReplaceMember = 2419;
constexpr uint32_t kNodesUsing = 3631;
// Handed to the creature, item, door and placeable wizards alike as their palette argument.
constexpr uint8_t kNoPaletteId = 255;
constexpr int32_t kDefaultFaction = 2;

using plotui::InventoryOf;
using plotui::LocText;
using plotui::ObjectOf;
// Short forms of the plotui helpers, used for filling grid cells.
UString U(const CExoString& text) { return plotui::Text(text); }
UString Tlk(uint32_t strRef) { return plotui::TlkText(strRef); }

// Tells whether an inventory lists an item by resref. An unset resref gives false, as does an
// inventory without an item list, so a false result does not by itself mean that adding the item
// makes sense; bCast_EditClick asks IsSet as well for that reason.
bool Carries(const TKRContainer& inventory, const CResRef& resRef) {
    if (!inventory.Items || !resRef.IsSet()) return false;
    for (const auto& entry : *inventory.Items)
        if (entry && entry->ResRef && *entry->ResRef == resRef) return true;
    return false;
}

// The folder handed to the creature and item editors. It is an empty string while the base object
// or its alias list does not exist yet.
CExoString WorkFolder() {
    CExoString path = g_pExoBase && g_pExoBase->Aliases ? g_pExoBase->Aliases->GetAliasPath(CExoString("WORKTEMP"))
                                                        : CExoString();
    return path;
}

// The stock dialogs, built on first use and kept for the rest of the run, so the reference stays
// good between calls.
TPlotBlueprintDialogs& RealDialogs() {
    static TPlotBlueprintDialogs dialogs;
    return dialogs;
}

// Returns a reference to the pointer itself, so that SetBlueprintDialogs can assign through it and
// BlueprintDialogs can read it. It starts out null, which selects the stock dialogs.
TPlotBlueprintDialogs*& InstalledDialogs() {
    static TPlotBlueprintDialogs* dialogs = nullptr;
    return dialogs;
}

// A door or placeable dialog in new-blueprint mode filled from the plot's blueprint; with its
// write flag clear OK writes nothing and the values are read back into a copy, where the
// fields the dialog does not show stay as the plot had them.
template <class Blueprint, class Dialog, class ToControls, class FromControls>
TKRTemplate* EditSituatedCopy(Dialog* editor, Blueprint& blueprint, ToControls toControls, FromControls fromControls) {
    // The write flag has to be clear before the dialog runs, since OK is pressed inside ShowModal.
    editor->WriteFlag = false;
    // toControls and fromControls are pointers to member functions, which lets doors and
    // placeables share this sequence although their load and read-back methods have different
    // names.
    editor->SetHost(plothost::ObjectDialogHost());
    (editor->*toControls)(&blueprint);
    editor->SetPaletteCategoryFromTemplate(blueprint);
    TKRTemplate* edited = nullptr;
    if (editor->ShowModal() == mrOk) {
        // Assign comes first and the controls are read over it; the other way round the plot's old
        // values would overwrite what the user entered. The palette category is taken from the
        // dialog by a separate step.
        auto copy = std::make_unique<Blueprint>();
        copy->Assign(blueprint);
        (editor->*fromControls)(copy.get());
        copy->PaletteID = editor->PaletteCategory;
        edited = copy.release();
    }
    // The editor is created in the argument list of the call, so this function is its last holder
    // and frees it on OK and Cancel alike. A null result means the user did not press OK.
    editor->Free();
    return edited;
}

}  // namespace

// ---- the blueprint wizards and editors ----------------------------------------------------------

void TdlgPlotWizard::SetBlueprintDialogs(TPlotBlueprintDialogs* dialogs) { InstalledDialogs() = dialogs; }

// Looked up afresh on each call, so a replacement set installed while a wizard is open takes
// effect at the next button press. The installed object is held by plain pointer: its owner must
// keep it alive until SetBlueprintDialogs is called with null or with another set.
TPlotBlueprintDialogs& TdlgPlotWizard::BlueprintDialogs() {
    return InstalledDialogs() ? *InstalledDialogs() : RealDialogs();
}

// Creature, item, door and placeable, the same four kinds that EditCopy has a branch for. A kind
// added in one place needs adding in the other, or the Edit button is enabled for a blueprint that
// EditCopy answers with null.
bool TPlotBlueprintDialogs::CanEdit(uint16_t type) const {
    return type == 2027 || type == 2025 || type == 2042 || type == 2044;
}

// Runs the wizard for the kind and hands over what it built. Null means cancelled, failed or an
// unknown type, and callers then leave the plot as it is. A non-null result belongs to the caller,
// which passes it to the plot or deletes it.
TKRTemplate* TPlotBlueprintDialogs::NewBlueprint(TdlgPlotWizard& owner, uint16_t type) {
    TKRTemplate* made = nullptr;
    if (type == 2027) {
        auto* wizard = new TdlgCreatureWizard(&owner, plothost::AreaShareContext(), kNoPaletteId);
        // The blueprint is to live in the plot, so file writing is switched off. The option to
        // launch the full editor afterwards is hidden too; editing goes through the page's own
        // Edit button.
        wizard->WriteFile = false;
        wizard->xbLaunchCreatureEditor->SetVisible(false);
        wizard->SelectFaction(kDefaultFaction);
        // The template is detached before Free, so it outlives the wizard that made it.
        if (wizard->ShowModal() == mrOk) made = wizard->DetachTemplate().release();
        wizard->Free();
    } else if (type == 2025) {
        auto* wizard = new TdlgItemWizard(&owner, kNoPaletteId);
        wizard->SetSaveFile(false);
        wizard->cbLaunch->SetVisible(false);
        if (wizard->ShowModal() == mrOk) {
            // The item wizard fills an object supplied from here instead of handing over its own.
            // If CreateItem returns false, the unique_ptr deletes the half-made item and the
            // result stays null, just as after Cancel.
            auto item = std::make_unique<TKRItemTemplate>();
            if (wizard->CreateItem(item.get())) made = item.release();
        }
        wizard->Free();
    } else if (type == 2042 || type == 2044) {
        // The door and placeable wizards build the blueprint without writing it; the plot keeps it.
        void* context = plothost::AreaShareContext();
        // The save flag is set on the concrete wizard inside each branch, while the launch box,
        // the modal run and Free go through the common base.
        TdlgBlueprintWizard* base = nullptr;
        if (type == 2042) {
            auto* wizard = new TdlgDoorWizard(&owner, context, kNoPaletteId);
            wizard->SaveToWorkFolder = false;
            base = wizard;
        } else {
            auto* wizard = new TdlgPlaceableWizard(&owner, context, kNoPaletteId);
            wizard->SaveToWorkFolder = false;
            base = wizard;
        }
        base->xbLaunchPropertiesDialog->SetVisible(false);
        if (base->ShowModal() == mrOk) {
            // The two TakeTemplate methods belong to the concrete wizards, so the base pointer is
            // cast back to find out which one ran. The template has to be taken before Free below.
            if (auto* door = dynamic_cast<TdlgDoorWizard*>(base))
                made = door->TakeTemplate().release();
            else if (auto* placeable = dynamic_cast<TdlgPlaceableWizard*>(base))
                made = placeable->TakeTemplate().release();
        }
        base->Free();
    } else {
        return nullptr;
    }
    // Reached by each path that opened a wizard, whether it ended in OK or Cancel. The early
    // return above skips it because no dialog was shown there.
    plothost::RestoreIdleHandler();
    return made;
}

// Opens the property editor that fits the blueprint and returns the result as a new object, or
// null on Cancel, on a failed save, or for a null or unsupported blueprint. The plot's own object
// is not replaced here; bCast_EditClick does that once it has a non-null result.
TKRTemplate* TPlotBlueprintDialogs::EditCopy(TdlgPlotWizard& owner, TKRTemplate* blueprint) {
    TKRTemplate* edited = nullptr;
    if (TKRCreatureTemplate* creature = blueprint ? blueprint->AsCreature() : nullptr) {
        auto* editor = new TdlgCreatureEdit(&owner, false, true, plothost::AreaShareContext(), nullptr);
        editor->SetWriteFile(false);
        editor->SetFolder(WorkFolder());
        editor->EditObject(creature);
        editor->SetPaletteCategory(creature->PaletteID);
        if (editor->ShowModal() == mrOk) {
            auto copy = std::make_unique<TKRCreatureTemplate>();
            // A failed save is treated like Cancel: the copy is deleted with its unique_ptr and
            // the caller sees null.
            if (editor->SaveBlueprint(copy.get())) edited = copy.release();
        }
        // The editor has been working on the plot's own creature. It is told to let go of it
        // before it is freed, because the plot still holds that object. The item branch does the
        // same with SetTemplate.
        editor->EditObject(nullptr);
        editor->Free();
    } else if (TKRItemTemplate* item = blueprint ? blueprint->AsItem() : nullptr) {
        // The item editor takes its render context from the item dialog host, unlike the other
        // three editors, which use the shared area context. Without a host it gets null.
        void* context = g_pItemDialogHost ? g_pItemDialogHost->ViewerRenderContext() : nullptr;
        auto* editor = new TdlgItemEdit(&owner, nullptr, context, false);
        editor->SetWriteFile(false);
        editor->SetFolder(WorkFolder());
        editor->SetTemplate(item);
        if (editor->ShowModal() == mrOk) {
            auto copy = std::make_unique<TKRItemTemplate>();
            if (editor->SaveTemplate(*copy, false)) edited = copy.release();
        }
        editor->SetTemplate(nullptr);
        editor->Free();
    } else if (TKRPlaceableTemplate* placeable = blueprint ? blueprint->AsPlaceable() : nullptr) {
        // The new dialog passes straight into EditSituatedCopy, which frees it. The blueprint kind
        // is deduced from the second argument, so the copy made there is a placeable here and a
        // door in the next branch.
        edited = EditSituatedCopy(new TdlgPlaceableEdit(&owner, TKRContainer::kBlueprintForm, false, nullptr,
                                                        CResRef(), plothost::AreaShareContext()),
                                  *placeable, &TdlgPlaceableEdit::PlaceableToControls,
                                  &TdlgPlaceableEdit::ControlsToPlaceable);
    } else if (TKRDoorTemplate* door = blueprint ? blueprint->AsDoor() : nullptr) {
        edited = EditSituatedCopy(new TdlgDoorEdit(&owner, false, nullptr, CResRef(), CExoString(),
                                                   plothost::AreaShareContext()),
                                  *door, &TdlgDoorEdit::DoorToControls, &TdlgDoorEdit::ControlsToDoor);
    } else {
        return nullptr;
    }
    plothost::RestoreIdleHandler();
    return edited;
}

// ---- the pages ------------------------------------------------------------------------------

void TdlgPlotWizard::BuildCastPages() {
    // Makes a sheet with a title strip across its top. The label is returned through the reference
    // parameter, and the title string becomes part of the component names: "Cast" gives pTitleCast
    // and lTitleCast.
    auto page = [this](const char* name, const char* title, TLabel*& label, int32_t strRef) {
        TTabSheet* sheet = NewSheet(name);
        TPanel* panel = New<TPanel>(this, sheet, (std::string("pTitle") + title).c_str());
        panel->SetTag(-1);
        panel->SetAlign(alTop);
        panel->SetHeight(30);
        panel->SetCaption(u"");
        label = New<TLabel>(this, panel, (std::string("lTitle") + title).c_str());
        label->SetTag(LocTag(strRef));
        label->SetBounds(10, 8, 400, 16);
        label->Font().SetStyle(fsBold);
        // The cast page's strip is the one that is also kept in a member.
        if (std::string(title) == "Cast") pTitleCast = panel;
        return sheet;
    };
    // The top of 40 clears the 30 high title strip. A width of 400 from 10 ends at 410, which
    // leaves a gap of 10 before the buttons at 420. Row selection makes Row() the selected entry,
    // which the handlers rely on.
    auto grid = [this](TTabSheet* sheet, const char* name, int height) {
        TStringGrid* g = New<TStringGrid>(this, sheet, name);
        g->SetTag(-1);
        g->SetBounds(10, 40, 400, height);
        g->SetFixedRows(1);
        g->SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRowSelect);
        return g;
    };
    auto button = [this](TTabSheet* sheet, const char* name, int32_t strRef, int top) {
        TButton* b = New<TButton>(this, sheet, name);
        b->SetTag(LocTag(strRef));
        b->SetBounds(420, top, 110, 25);
        return b;
    };
    tsCast = page("tsCast", "Cast", lTitleCast, 2421);
    // Height 48 serves the giver and villain grids, which have a header and a single data row; the
    // extras and props lists get 230.
    sgCast_PlotGiver = grid(tsCast, "sgCast_PlotGiver", 48);
    bCast_PlotGiver_New = button(tsCast, "bCast_PlotGiver_New", 67302, 40);
    bCast_PlotGiver_Browse = button(tsCast, "bCast_PlotGiver_Browse", 3692, 70);
    bCast_PlotGiver_Edit = button(tsCast, "bCast_PlotGiver_Edit", 7183, 100);
    bCast_PlotGiver_EditPlotlessConversation = button(tsCast, "bCast_PlotGiver_EditPlotlessConversation", 3691, 140);

    tsVillain = page("tsVillain", "Villain", lTitleVillain, 2422);
    sgCast_Villain = grid(tsVillain, "sgCast_Villain", 48);
    bCast_Villain_New = button(tsVillain, "bCast_Villain_New", 67302, 40);
    bCast_Villain_Browse = button(tsVillain, "bCast_Villain_Browse", 3692, 70);
    bCast_Villain_Edit = button(tsVillain, "bCast_Villain_Edit", 7183, 100);
    bCast_Villain_Remove = button(tsVillain, "bCast_Villain_Remove", 69, 130);
    bCast_Villain_EditPlotlessConversation = button(tsVillain, "bCast_Villain_EditPlotlessConversation", 3691, 170);

    tsExtras = page("tsExtras", "Extras", lTitleExtras, 2423);
    sgCast_Extras = grid(tsExtras, "sgCast_Extras", 230);
    bCast_Extras_New = button(tsExtras, "bCast_Extras_New", 67302, 40);
    bCast_Extras_Browse = button(tsExtras, "bCast_Extras_Browse", 3692, 70);
    bCast_Extras_Edit = button(tsExtras, "bCast_Extras_Edit", 7183, 100);
    bCast_Extras_Remove = button(tsExtras, "bCast_Extras_Remove", 69, 130);
    bCast_Extras_EditPlotlessConversation = button(tsExtras, "bCast_Extras_EditPlotlessConversation", 3691, 170);

    tsProps = page("tsProps", "Props", lTitleProps, 2980);
    sgProps = grid(tsProps, "sgProps", 230);
    bProps_New = button(tsProps, "bProps_New", 67302, 40);
    bProps_Browse = button(tsProps, "bProps_Browse", 3692, 70);
    bProps_Edit = button(tsProps, "bProps_Edit", 7183, 100);
    bProps_Remove = button(tsProps, "bProps_Remove", 69, 130);

    // The pages share their click handlers, which compare the sender with the button members to
    // learn which page was meant. A new button needs its own comparison there as well as the
    // wiring here.
    for (TButton* b : {bCast_PlotGiver_New, bCast_Villain_New, bCast_Extras_New})
        b->OnClick = [this](TObject* s) { bCast_NewClick(s); };
    bProps_New->OnClick = [this](TObject* s) { bProps_NewClick(s); };
    for (TButton* b : {bCast_PlotGiver_Browse, bCast_Villain_Browse, bCast_Extras_Browse, bProps_Browse})
        b->OnClick = [this](TObject* s) { bCast_BrowseClick(s); };
    for (TButton* b : {bCast_PlotGiver_Edit, bCast_Villain_Edit, bCast_Extras_Edit, bProps_Edit})
        b->OnClick = [this](TObject* s) { bCast_EditClick(s); };
    for (TButton* b : {bCast_Villain_Remove, bCast_Extras_Remove, bProps_Remove})
        b->OnClick = [this](TObject* s) { bCast_RemoveClick(s); };
    for (TButton* b : {bCast_PlotGiver_EditPlotlessConversation, bCast_Villain_EditPlotlessConversation,
                       bCast_Extras_EditPlotlessConversation})
        b->OnClick = [this](TObject* s) { bEditPlotlessConversationClick(s); };
    sgCast_Extras->OnClick = [this](TObject* s) { sgCast_ExtrasClick(s); };
    sgProps->OnClick = [this](TObject* s) { sgPropsClick(s); };
    // Double-click passes the Edit button as sender, not the grid. bCast_EditClick recognises
    // buttons, so with the grid as sender it would find no blueprint and do nothing more than
    // refresh the buttons.
    sgCast_Extras->OnDblClick = [this](TObject*) { bCast_EditClick(bCast_Extras_Edit); };
    sgProps->OnDblClick = [this](TObject*) { bCast_EditClick(bProps_Edit); };
    // The plot giver grid gets no key handler, in line with its page having no Delete button.
    sgCast_Villain->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { sgCast_VillainKeyDown(s, k, sh); };
    sgCast_Extras->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { sgCast_ExtrasKeyDown(s, k, sh); };
    sgProps->OnKeyDown = [this](TObject* s, uint16_t& k, TShiftState sh) { sgPropsKeyDown(s, k, sh); };
}

void TdlgPlotWizard::InitCastGrids() {
    struct Column {
        uint32_t Header;
        int Width;
    };
    // The columns are kind, name, tag and rating, in the order in which ShowBlueprintRow fills
    // them. Four widths add up to 87 + 132 + 132 + 25 = 376, within the grid's 400.
    const Column columns[] = {{966, 87}, {154, 132}, {7123, 132}, {7242, 25}};
    auto init = [&](TStringGrid* grid, int count, int rows) {
        grid->SetColCount(count);
        grid->SetRowCount(rows);
        grid->SetFixedRows(1);
        grid->SetFixedCols(0);
        for (int c = 0; c < count; ++c) {
            grid->SetColWidths(c, columns[c].Width);
            grid->SetCells(c, 0, Tlk(columns[c].Header));
        }
    };
    // The plot giver takes the first three columns and so shows no rating; ShowBlueprintRow tests
    // the column count for this. Two rows are the header and one entry, and for the extras that
    // second row is the blank one at the end.
    init(sgCast_PlotGiver, 3, 2);
    init(sgCast_Villain, 4, 2);
    init(sgCast_Extras, 4, 2);
    sgCast_PlotGiver->SetRow(1);
    sgCast_Villain->SetRow(1);
    sgCast_Extras->SetRow(1);
}

// Props show name and tag, without kind or rating, so ShowBlueprintRow has a separate branch for
// this grid. The two columns take 2 x 189 = 378 of the 400.
void TdlgPlotWizard::InitPropGrid() {
    sgProps->SetColCount(2);
    sgProps->SetRowCount(2);
    sgProps->SetFixedRows(1);
    sgProps->SetFixedCols(0);
    sgProps->SetColWidths(0, 189);
    sgProps->SetColWidths(1, 189);
    sgProps->SetCells(0, 0, Tlk(154));
    sgProps->SetCells(1, 0, Tlk(7123));
    sgProps->SetRow(1);
}

uint16_t TdlgPlotWizard::GetBlueprintType(const TKRTemplate* blueprint) { return plotui::BlueprintType(blueprint); }

// Text for the kind column: creature, door or placeable. Other types, items among them, give an
// empty string.
CExoString TdlgPlotWizard::GetKindText(const TKRTemplate* blueprint) {
    switch (GetBlueprintType(blueprint)) {
    case 2027: return GetTlkString(7241);
    case 2042: return GetTlkString(62019);
    case 2044: return GetTlkString(6591);
    default: return CExoString();
    }
}

CExoString TdlgPlotWizard::GetBlueprintName(const TKRTemplate* blueprint) {
    // The As... conversions are called on a non-const template, hence the cast; the blueprint is
    // just read here.
    TKRTemplate* held = const_cast<TKRTemplate*>(blueprint);
    // A creature's name is taken from FirstName, so creatures are handled before the general case,
    // which reads LocName. A null blueprint, or one without an object behind it, gives an empty
    // string.
    if (TKRCreatureTemplate* creature = held ? held->AsCreature() : nullptr) return LocText(creature->FirstName);
    const TKRObject* object = ObjectOf(held);
    return object ? LocText(object->LocName) : CExoString();
}

CExoString TdlgPlotWizard::GetBlueprintTag(const TKRTemplate* blueprint) {
    const TKRObject* object = ObjectOf(const_cast<TKRTemplate*>(blueprint));
    return object ? object->Tag : CExoString();
}

// Creatures show their challenge rating. Doors, placeables and a null blueprint show a fixed
// "0.0".
CExoString TdlgPlotWizard::GetRatingText(const TKRTemplate* blueprint) {
    TKRTemplate* held = const_cast<TKRTemplate*>(blueprint);
    if (TKRCreatureTemplate* creature = held ? held->AsCreature() : nullptr) {
        float rating = creature->ChallengeRating;
        CExoString text;
        TKRCreature::FormatChallengeRating(&rating, &text);
        return text;
    }
    return CExoString("0.0");
}

// Writes into whichever row is selected, so callers set the row first. A null blueprint blanks the
// cells, which is how the villain's row is emptied after Delete.
void TdlgPlotWizard::ShowBlueprintRow(TKRTemplate* blueprint, TStringGrid* grid) {
    const int row = grid->Row();
    if (grid == sgProps) {
        grid->SetCells(0, row, blueprint ? U(GetBlueprintName(blueprint)) : UString());
        grid->SetCells(1, row, blueprint ? U(GetBlueprintTag(blueprint)) : UString());
        return;
    }
    grid->SetCells(0, row, blueprint ? U(GetKindText(blueprint)) : UString());
    grid->SetCells(1, row, blueprint ? U(GetBlueprintName(blueprint)) : UString());
    grid->SetCells(2, row, blueprint ? U(GetBlueprintTag(blueprint)) : UString());
    // Asks the grid itself instead of comparing it with the plot giver's: with 3 columns, index 3
    // does not exist.
    if (grid->ColCount() > 3) grid->SetCells(3, row, blueprint ? U(GetRatingText(blueprint)) : UString());
}

// Rebuilds the list from the plot. The grid gets a header, one row per extra and a blank last row,
// so 3 extras make 5 rows. Filling moves the selection, leaving it on the last extra if there is
// one; callers that want another row set it afterwards.
void TdlgPlotWizard::FillExtrasGrid() {
    const int32_t n = Plot->GetExtraCount();
    sgCast_Extras->SetRowCount(n + 2);
    for (int32_t i = 0; i < n; ++i) {
        sgCast_Extras->SetRow(i + 1);
        ShowBlueprintRow(Plot->GetExtraTemplate(i), sgCast_Extras);
    }
    // When the list has shrunk, the row that is now last can still show an extra from before, so
    // its cells are cleared. With 3 extras gone down to 2, this is row 3.
    for (int c = 0; c < 4; ++c) sgCast_Extras->SetCells(c, n + 1, UString());
}

// Same layout and the same effect on the selection as FillExtrasGrid: header, props, then a blank
// row.
void TdlgPlotWizard::FillPropGrid() {
    const int32_t n = Plot->GetPropCount();
    sgProps->SetRowCount(n + 2);
    for (int32_t i = 0; i < n; ++i) {
        sgProps->SetRow(i + 1);
        ShowBlueprintRow(Plot->GetPropTemplate(i), sgProps);
    }
    for (int c = 0; c < 2; ++c) sgProps->SetCells(c, n + 1, UString());
}

// Turns the selected grid row into a zero-based extra index, or -1 for the header and the blank
// last row. With 3 extras there are 5 rows: row 3 passes 3 < 4 and gives index 2, while row 4
// fails and gives -1. New and Browse take -1 to mean append without asking.
int32_t TdlgPlotWizard::ExtraRow() const {
    const int row = sgCast_Extras->Row();
    return row >= 1 && row < sgCast_Extras->RowCount() - 1 ? row - 1 : -1;
}

// The same mapping for props: header and blank row give -1.
int32_t TdlgPlotWizard::PropRow() const {
    const int row = sgProps->Row();
    return row >= 1 && row < sgProps->RowCount() - 1 ? row - 1 : -1;
}

// Brings the buttons into line with the plot and the grid selections. The handlers call it after
// changing either one, and clicking in the extras or props grid calls it too. The null tests come
// first in each condition, since an absent giver or villain has no template to ask about.
void TdlgPlotWizard::UpdateCastButtons() {
    TPlotCastMember* giver = Plot->GetPlotGiver();
    TPlotCastMember* villain = Plot->GetVillain();
    TPlotBlueprintDialogs& dialogs = BlueprintDialogs();
    for (TButton* b : {bCast_PlotGiver_New, bCast_Villain_New, bCast_Extras_New}) b->SetEnabled(true);
    bCast_PlotGiver_Edit->SetEnabled(giver != nullptr && dialogs.CanEdit(GetBlueprintType(giver->Template)));
    bCast_Villain_Edit->SetEnabled(villain != nullptr && dialogs.CanEdit(GetBlueprintType(villain->Template)));
    bCast_Villain_Remove->SetEnabled(villain != nullptr);
    // Greetings can be edited once the member has at least one conversation node.
    bCast_PlotGiver_EditPlotlessConversation->SetEnabled(giver != nullptr && giver->ConvNodeCount > 0);
    bCast_Villain_EditPlotlessConversation->SetEnabled(villain != nullptr && villain->ConvNodeCount > 0);
    UpdateExtrasButtons();
    UpdatePropButtons();
    UpdateNodeButtons();
}

void TdlgPlotWizard::UpdateExtrasButtons() {
    const int32_t i = ExtraRow();
    // GetExtra counts from 1 and GetExtraTemplate from 0, so index 2 is asked for as GetExtra(3)
    // and GetExtraTemplate(2).
    TPlotCastMember* extra = i >= 0 ? Plot->GetExtra(i + 1) : nullptr;
    bCast_Extras_Edit->SetEnabled(i >= 0 && BlueprintDialogs().CanEdit(GetBlueprintType(Plot->GetExtraTemplate(i))));
    bCast_Extras_Remove->SetEnabled(i >= 0);
    bCast_Extras_EditPlotlessConversation->SetEnabled(i >= 0 && extra != nullptr && extra->ConvNodeCount > 0);
}

// Props are item blueprints, so the selected row alone decides; CanEdit is not asked.
void TdlgPlotWizard::UpdatePropButtons() {
    const bool data = PropRow() >= 0;
    bProps_Edit->SetEnabled(data);
    bProps_Remove->SetEnabled(data);
}

void TdlgPlotWizard::sgCast_ExtrasClick(TObject*) { UpdateCastButtons(); }

void TdlgPlotWizard::sgPropsClick(TObject*) { UpdateCastButtons(); }

// A plot cannot get past the cast page without a plot giver. On other pages the Next button is
// left as it is.
void TdlgPlotWizard::SetNextForPlotGiver() {
    if (CurrentPage() == pwCast) bNext->SetEnabled(Plot->GetPlotGiver() != nullptr);
}

// Narrows the chooser to one kind for replacing an extra, so that a door is replaced by a door.
// The chooser is shared by the three cast pages and keeps this setting until EnableAllCastTypes
// undoes it.
void TdlgPlotWizard::RestrictCastTypes(uint16_t type) {
    CastChooser->DisableAllTypes();
    CastChooser->EnableObjectType(type, true);
    CastChooser->ShowObjectType(type, false);
}

// The normal state of the cast chooser: creatures, doors and placeables, starting at creatures.
void TdlgPlotWizard::EnableAllCastTypes() {
    CastChooser->DisableAllTypes();
    for (uint16_t type : {uint16_t(2027), uint16_t(2042), uint16_t(2044)}) CastChooser->EnableObjectType(type, true);
    CastChooser->ShowObjectType(2027, false);
}

// A negative replace appends and otherwise it is the zero-based index to overwrite. The copy flag
// is false for blueprints made in a wizard and true for those picked with Browse.
void TdlgPlotWizard::AppendOrReplaceExtra(TKRTemplate* blueprint, int32_t replace, bool copy) {
    if (replace < 0) {
        Plot->InsertExtra(blueprint, -1, copy);
        FillExtrasGrid();
        // Selects the blank last row, not the new extra. ExtraRow then gives -1, so pressing New
        // or Browse again appends another one without the question.
        sgCast_Extras->SetRow(sgCast_Extras->RowCount() - 1);
    } else {
        Plot->SetExtraTemplate(blueprint, replace);
        Plot->SetExtraCopy(replace, copy);
        FillExtrasGrid();
    }
}

// The props counterpart of AppendOrReplaceExtra. Appending wraps the item in a TPlotProp, which
// the plot takes over; replacing keeps the entry and changes its item and copy flag.
void TdlgPlotWizard::AppendOrReplaceProp(TKRItemTemplate* item, int32_t replace, bool copy) {
    if (replace < 0) {
        Plot->InsertProp(std::make_unique<TPlotProp>(item, copy), -1);
        FillPropGrid();
        sgProps->SetRow(sgProps->RowCount() - 1);
    } else {
        Plot->SetPropTemplate(item, replace);
        Plot->SetPropCopy(replace, copy);
        FillPropGrid();
    }
}

// ---- New ----------------------------------------------------------------------------------------

void TdlgPlotWizard::bCast_NewClick(TObject* sender) {
    const bool extras = sender == bCast_Extras_New;
    const bool villain = sender == bCast_Villain_New;
    int32_t replace = -1;
    uint16_t type = 0;
    if (extras && ExtraRow() >= 0) {
        switch (ShowMessageBox(this, GetTlkString(kAppendOrReplace).Text(), GetTlkString(kCaptionWizard).Text(),
                               MB_YESNOCANCEL, nullptr)) {
        case IDCANCEL: return;
        case IDNO:
            replace = ExtraRow();
            // A replaced extra keeps its kind, which is why the type selector further down is
            // skipped when replace is set.
            type = GetBlueprintType(Plot->GetExtraTemplate(replace));
            break;
        default: break;
        }
    }
    // A new villain is a creature without asking. The plot giver and an appended extra go through
    // the selector, with creature preselected.
    if (villain) {
        type = 2027;
    } else if (replace < 0) {
        auto* selector = new TdlgResTypeSelector(this);
        for (uint16_t t : {uint16_t(2027), uint16_t(2042), uint16_t(2044)}) selector->AddType(t);
        selector->SelectType(2027);
        const bool chosen = selector->ShowModal() == mrOk;
        const int selected = selector->GetSelectedType();
        selector->Free();
        if (!chosen || selected < 0) return;
        type = static_cast<uint16_t>(selected);
    }
    Modified = true;
    // Giver and villain have a single slot each, so an occupied one needs a confirmation. An extra
    // that is to be replaced was already settled by the question above.
    if ((sender == bCast_PlotGiver_New && Plot->GetPlotGiver()) || (villain && Plot->GetVillain())) {
        if (ShowMessageBoxHidePreview(this, GetTlkString(kReplaceMember).Text(), GetTlkString(kCaptionWizard).Text(),
                                      MB_YESNO) == IDNO)
            return;
    }
    // Null after Cancel, in which case the plot and the grids keep what they had. Otherwise the
    // plot takes the blueprint, and the copy flag is cleared because it was made here and not
    // picked from existing resources.
    TKRTemplate* blueprint = BlueprintDialogs().NewBlueprint(*this, type);
    if (blueprint) {
        if (sender == bCast_PlotGiver_New) {
            Plot->SetPlotGiverTemplate(blueprint);
            Plot->SetPlotGiverCopy(false);
            sgCast_PlotGiver->SetRow(1);
            ShowBlueprintRow(blueprint, sgCast_PlotGiver);
        } else if (villain) {
            Plot->SetVillainTemplate(blueprint);
            Plot->SetVillainCopy(false);
            sgCast_Villain->SetRow(1);
            ShowBlueprintRow(blueprint, sgCast_Villain);
        } else {
            AppendOrReplaceExtra(blueprint, replace, false);
        }
    }
    SetNextForPlotGiver();
    UpdateCastButtons();
}

void TdlgPlotWizard::bProps_NewClick(TObject*) {
    int32_t replace = -1;
    if (PropRow() >= 0) {
        switch (ShowMessageBox(this, GetTlkString(kAppendOrReplace).Text(), nullptr, MB_YESNOCANCEL, nullptr)) {
        case IDCANCEL: return;
        case IDNO: replace = PropRow(); break;
        default: break;
        }
    }
    TKRTemplate* made = BlueprintDialogs().NewBlueprint(*this, 2025);
    // The replaceable dialog set returns a general template, so it is checked to be an item before
    // it goes into the props. Otherwise it is deleted; for a cancelled wizard that is a delete of
    // null, which does nothing.
    if (TKRItemTemplate* item = made ? made->AsItem() : nullptr) {
        Modified = true;
        AppendOrReplaceProp(item, replace, false);
    } else {
        delete made;
    }
    UpdateCastButtons();
}

// ---- Browse -------------------------------------------------------------------------------------

void TdlgPlotWizard::bCast_BrowseClick(TObject* sender) {
    const bool props = sender == bProps_Browse;
    const bool extras = sender == bCast_Extras_Browse;
    int32_t replace = -1;
    // For the giver and villain pages this value goes unused, because the test below asks for
    // props or extras first.
    const int32_t row = props ? PropRow() : ExtraRow();
    if ((props || extras) && row >= 0) {
        switch (ShowMessageBox(this, GetTlkString(kAppendOrReplace).Text(), nullptr, MB_YESNOCANCEL, nullptr)) {
        case IDCANCEL: return;
        case IDNO:
            replace = row;
            // The restriction is lifted by EnableAllCastTypes at the end, after OK and Cancel
            // alike. The Cancel return above comes before it is set; a new return placed after
            // this point would leave the chooser narrowed for the other cast pages.
            if (extras) RestrictCastTypes(GetBlueprintType(Plot->GetExtraTemplate(row)));
            break;
        default: break;
        }
    }
    TdlgResourceSelection* chooser = props ? PropChooser : CastChooser;
    if (chooser->ShowModal() == mrOk) {
        Modified = true;
        const uint16_t type = chooser->GetSelectedType();
        // Creates an empty blueprint of the chosen kind, to be filled by Load. A type it gives
        // null for leaves the plot untouched.
        TKRTemplate* blueprint = plotui::NewBlueprint(type);
        if (blueprint) {
            // A blueprint that does not load enters the plot empty, of the chosen kind.
            blueprint->Load(chooser->GetSelected().Text(), -1);
            if (props) {
                if (TKRItemTemplate* item = blueprint->AsItem())
                    AppendOrReplaceProp(item, replace, true);
                else
                    delete blueprint;
            } else if (sender == bCast_PlotGiver_Browse) {
                Plot->SetPlotGiverTemplate(blueprint);
                Plot->SetPlotGiverCopy(true);
                sgCast_PlotGiver->SetRow(1);
                ShowBlueprintRow(blueprint, sgCast_PlotGiver);
            } else if (sender == bCast_Villain_Browse) {
                Plot->SetVillainTemplate(blueprint);
                Plot->SetVillainCopy(true);
                sgCast_Villain->SetRow(1);
                ShowBlueprintRow(blueprint, sgCast_Villain);
            } else {
                AppendOrReplaceExtra(blueprint, replace, true);
            }
        }
    }
    UpdateCastButtons();
    EnableAllCastTypes();
    SetNextForPlotGiver();
}

// ---- Edit ---------------------------------------------------------------------------------------

TKRTemplate* TdlgPlotWizard::EditBlueprintCopy(TKRTemplate* blueprint) {
    return BlueprintDialogs().EditCopy(*this, blueprint);
}

// Finds the blueprint behind the button, has a copy edited and puts the result in the same slot.
// The slot's copy flag is not set here, unlike in New and Browse.
void TdlgPlotWizard::bCast_EditClick(TObject* sender) {
    TKRTemplate* blueprint = nullptr;
    int32_t number = -1;
    if (sender == bCast_PlotGiver_Edit) {
        blueprint = Plot->GetPlotGiverTemplate();
    } else if (sender == bCast_Villain_Edit) {
        blueprint = Plot->GetVillainTemplate();
    } else if (sender == bCast_Extras_Edit) {
        number = ExtraRow();
        blueprint = number >= 0 ? Plot->GetExtraTemplate(number) : nullptr;
    } else if (sender == bProps_Edit) {
        number = PropRow();
        blueprint = number >= 0 ? Plot->GetPropTemplate(number) : nullptr;
    }
    // Covers an empty slot, the blank last row, which double-click can reach, and a sender that is
    // none of the four buttons.
    if (blueprint == nullptr) {
        UpdateCastButtons();
        return;
    }
    TKRTemplate* edited = EditBlueprintCopy(blueprint);
    if (edited) {
        Modified = true;
        if (sender == bCast_PlotGiver_Edit) {
            Plot->SetPlotGiverTemplate(edited);
            sgCast_PlotGiver->SetRow(1);
            ShowBlueprintRow(edited, sgCast_PlotGiver);
        } else if (sender == bCast_Villain_Edit) {
            Plot->SetVillainTemplate(edited);
            sgCast_Villain->SetRow(1);
            ShowBlueprintRow(edited, sgCast_Villain);
        } else if (sender == bCast_Extras_Edit) {
            Plot->SetExtraTemplate(edited, number);
            // The selection has not moved since ExtraRow was read, so this row can be rewritten
            // without refilling the grid.
            ShowBlueprintRow(edited, sgCast_Extras);
        } else if (TKRItemTemplate* item = edited->AsItem()) {
            // The plot takes the old item out of the cast's inventories; the edited one goes in
            // its place.
            const CResRef old = blueprint->AsItem()->TemplateResRef;
            // The carriers are noted before SetPropTemplate, since afterwards their inventories no
            // longer list the old item and there would be no telling who had it.
            std::vector<TKRContainer*> carriers;
            for (int32_t i = 0; i < Plot->GetCastCount(); ++i)
                if (TKRContainer* inventory = InventoryOf(Plot->GetCastMember(i)->Template))
                    if (Carries(*inventory, old)) carriers.push_back(inventory);
            Plot->SetPropTemplate(item, number);
            for (TKRContainer* inventory : carriers) {
                // Prevents a second entry when the inventory already lists the edited item's
                // resref. IsSet is needed beside it, because Carries gives false for an unset
                // resref and an entry with no name would be added. If editing kept the resref, the
                // removed entry is simply put back.
                if (!Carries(*inventory, item->TemplateResRef) && item->TemplateResRef.IsSet())
                    inventory->AddItemByResRef(std::make_unique<CResRef>(item->TemplateResRef));
                // Done for each noted carrier, even when nothing was added, because the old item
                // has been taken out and the contents have changed.
                inventory->RepackItems();
            }
            ShowBlueprintRow(item, sgProps);
        } else {
            delete edited;
        }
    }
    UpdateCastButtons();
}

// ---- Delete -------------------------------------------------------------------------------------

void TdlgPlotWizard::ShowNodesUsing(const std::vector<TPlotNode*>& nodes) {
    CExoString names;
    for (const TPlotNode* node : nodes) names = names + GetNodeNameText(node) + CExoString("\n");
    ShowMessageBox(this, FormatTlkString(kNodesUsing, names).Text(), GetTlkString(kCaptionWarning).Text(),
                   MB_OK | MB_ICONWARNING, nullptr);
}

// Refuses the removal of a cast member that plot nodes refer to. It shows the list of nodes
// itself, so callers just stop on false.
bool TdlgPlotWizard::CanRemoveCastTemplate(TKRTemplate* blueprint) {
    std::vector<TPlotNode*> nodes;
    if (Plot->FindNodesOfCastTemplate(blueprint, &nodes) > 0) {
        ShowNodesUsing(nodes);
        return false;
    }
    return true;
}

// The same check for a prop, counting the nodes that use the item.
bool TdlgPlotWizard::CanRemovePropTemplate(TKRItemTemplate* item) {
    std::vector<TPlotNode*> nodes;
    if (Plot->FindNodesUsingItem(item, &nodes) > 0) {
        ShowNodesUsing(nodes);
        return false;
    }
    return true;
}

// Deletes from the page whose button was sent. Passing null as the template is how an entry is
// taken out of the plot, and it happens after the check that no node still uses it.
void TdlgPlotWizard::bCast_RemoveClick(TObject* sender) {
    if (sender == bCast_Villain_Remove) {
        TKRTemplate* villain = Plot->GetVillainTemplate();
        if (CanRemoveCastTemplate(villain)) {
            Modified = true;
            Plot->SetVillainTemplate(nullptr);
            sgCast_Villain->SetRow(1);
            ShowBlueprintRow(nullptr, sgCast_Villain);
        }
    } else if (sender == bCast_Extras_Remove) {
        const int row = sgCast_Extras->Row();
        TKRTemplate* extra = Plot->GetExtraTemplate(row - 1);
        if (CanRemoveCastTemplate(extra)) {
            Modified = true;
            if (extra) Plot->SetExtraTemplate(nullptr, row - 1);
            FillExtrasGrid();
            // Filling the grid moved the selection, so the old row is restored, limited to the
            // last one. If 2 extras remain there are 4 rows: deleting at row 1 keeps row 1, now
            // the next extra, and deleting at row 3 lands on the blank row 3.
            sgCast_Extras->SetRow(std::min(row, sgCast_Extras->RowCount() - 1));
        }
    } else if (sender == bProps_Remove) {
        const int row = sgProps->Row();
        TKRItemTemplate* item = Plot->GetPropTemplate(row - 1);
        if (CanRemovePropTemplate(item)) {
            Modified = true;
            if (item) Plot->SetPropTemplate(nullptr, row - 1);
            FillPropGrid();
            sgProps->SetRow(std::min(row, sgProps->RowCount() - 1));
        }
    }
    UpdateCastButtons();
}

// The Delete key acts as the page's Delete button, whether that is enabled or not.
void TdlgPlotWizard::sgCast_VillainKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == VK_DELETE) bCast_RemoveClick(bCast_Villain_Remove);
}

void TdlgPlotWizard::sgCast_ExtrasKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == VK_DELETE) bCast_RemoveClick(bCast_Extras_Remove);
}

void TdlgPlotWizard::sgPropsKeyDown(TObject*, uint16_t& key, TShiftState) {
    if (key == VK_DELETE) bCast_RemoveClick(bProps_Remove);
}

// ---- greetings ----------------------------------------------------------------------------------

void TdlgPlotWizard::bEditPlotlessConversationClick(TObject* sender) {
    TPlotCastMember* member = nullptr;
    if (sender == bCast_PlotGiver_EditPlotlessConversation)
        member = Plot->GetPlotGiver();
    else if (sender == bCast_Villain_EditPlotlessConversation)
        member = Plot->GetVillain();
    else if (sender == bCast_Extras_EditPlotlessConversation)
        member = Plot->GetExtra(sgCast_Extras->Row());
    if (member == nullptr) return;
    // The grid's header is row 0, so the selected row already is the number counted from 1 that
    // GetExtra took above, with no conversion through ExtraRow.
    auto* wizard = new TdlgPlotNodeWizard(this, lbPlotNodes->Items().Count(), nullptr, Plot);
    wizard->EditCastGreetings(member);
    if (wizard->ShowModal() == mrOk) Modified = true;
}
