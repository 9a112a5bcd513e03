/*
 * Builds a three-page wizard that collects a name, a tileset and a size, and turns them into a new
 * TArea. The constructor creates the controls and their caption table, SetupPages attaches the
 * conditions and actions of the pages, and each showing of the form refills the controls with
 * defaults. The change and click handlers call UpdateNextButton, so the Next button follows the
 * name and the tileset selection. The finish page stores its two options in Model and closes with
 * mrOk. CreateArea then reads the controls directly, so the form must still exist and hold its
 * values when it is called.
 */
#include "viewer/dlgareawizard.h"

#include "module/area.h"
#include "module/tileset.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/graphics.h"
#include "services/locedit.h"
#include "services/tlkstrings.h"
#include "viewer/arearesizemodel.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// A CExoString can return a null Text(), and building a std::string from null is undefined, so
// null becomes the empty string.
std::string Str(const CExoString& text) { return text.Text() ? text.Text() : ""; }

}  // namespace

TdlgAreaWizard::TdlgAreaWizard(plat::rtl::TComponent* owner)
    : TdlgWizard(owner), TileSetResRefs(std::make_unique<plat::rtl::TStringList>()),
      NameBinding(std::make_unique<TKRTLocEdit>()) {
    SetName("dlgAreaWizard");
    SetClientWidth(366);
    SetClientHeight(387);
    // Row 0 is never used (Tag 0 becomes Tag 1), row 1 the form, rows 2 to 6 the buttons.
    table_.push_back({0, 0, 0});
    table_.push_back({7780, -1, -1});
    for (const LocalizationEntry& row : kWizardButtonRows) table_.push_back(row);
    // A control's tag is the index of its row in table_, so the tag is read from the size before
    // the row is pushed. With rows 0 to 6 already present, the first title gets tag 7. Pushing a
    // row without tagging a control through here is harmless, but removing or reordering rows
    // breaks the captions that follow.
    auto tagged = [this](TControl* control, int32_t caption, int32_t shortHint = -1, int32_t longHint = -1) {
        control->SetTag(static_cast<int>(table_.size()));
        table_.push_back({caption, shortHint, longHint});
    };
    auto sheet = [this](const char* name) { return AddStepSheet(name); };
    auto title = [&](TWinControl* parent, const char* name, int32_t caption) {
        TLabel* l = New<TLabel>(this, parent, name);
        tagged(l, caption);
        l->Font().SetStyle(fsBold);
        return l;
    };
    auto text = [&](TWinControl* parent, const char* name, int32_t caption) {
        TLabel* l = New<TLabel>(this, parent, name);
        tagged(l, caption);
        l->SetWordWrap(true);
        return l;
    };

    tsNameAndTileSet = sheet("tsNameAndTileSet");
    lTitleNameAndTileset = title(tsNameAndTileSet, "lTitleNameAndTileset", 7781);
    lDescriptionNameAndTileSet = text(tsNameAndTileSet, "lDescriptionNameAndTileSet", 7782);
    lName = New<TLabel>(this, tsNameAndTileSet, "lName");
    tagged(lName, 154);
    eName = New<TEdit>(this, tsNameAndTileSet, "eName");
    // A tag of -1 matches no table row; it goes to controls whose content is user input, a filled
    // list or a drawing rather than a fixed caption.
    eName->SetTag(-1);
    lTileSet = New<TLabel>(this, tsNameAndTileSet, "lTileSet");
    tagged(lTileSet, 7305);
    lbTileSets = New<TListBox>(this, tsNameAndTileSet, "lbTileSets");
    tagged(lbTileSets, -1, 7306, 7306);
    lbTileSets->OnClick = [this](TObject* s) { lbTileSetsClick(s); };
    lbTileSets->OnDblClick = [this](TObject* s) { lbTileSetsDblClick(s); };
    tsNameAndTileSet->OnShow = [this](TObject* s) { tsNameAndTilesetShow(s); };

    tsSize = sheet("tsSize");
    lTitleSize = title(tsSize, "lTitleSize", 7783);
    lDescriptionSize = text(tsSize, "lDescriptionSize", 7784);
    lbSize = New<TListBox>(this, tsSize, "lbSize");
    lbSize->SetTag(-1);
    lbSize->SetAlign(alRight);
    lbSize->SetWidth(130);
    lbSize->OnClick = [this](TObject* s) { lbSizeClick(s); };
    lbSize->OnDblClick = [this](TObject* s) { lbSizeDblClick(s); };
    lHeight = New<TLabel>(this, tsSize, "lHeight");
    tagged(lHeight, 7308);
    eHeight = New<TEdit>(this, tsSize, "eHeight");
    eHeight->SetTag(-1);
    udHeight = New<TUpDown>(this, tsSize, "udHeight");
    udHeight->SetTag(-1);
    // The association ties the up-down to its edit; the size is later read from the up-down's
    // position, not from the edit's text.
    udHeight->SetAssociate(eHeight);
    pbIllustration = New<TPaintBox>(this, tsSize, "pbIllustration");
    pbIllustration->SetTag(-1);
    pbIllustration->SetWidth(100);
    pbIllustration->SetHeight(100);
    pbIllustration->OnPaint = [this](TObject*) { PaintIllustration(); };
    lWidth = New<TLabel>(this, tsSize, "lWidth");
    tagged(lWidth, 7239);
    eWidth = New<TEdit>(this, tsSize, "eWidth");
    eWidth->SetTag(-1);
    udWidth = New<TUpDown>(this, tsSize, "udWidth");
    udWidth->SetTag(-1);
    udWidth->SetAssociate(eWidth);
    for (TUpDown* upDown : {udHeight, udWidth}) {
        upDown->SetMin(static_cast<int16_t>(areaside::kMin));
        upDown->SetMax(static_cast<int16_t>(areaside::kMax));
    }
    for (TEdit* edit : {eHeight, eWidth}) {
        edit->OnEnter = [this](TObject* s) { eLengthWidthEnter(s); };
        edit->OnExit = [this](TObject* s) { eLengthWidthExit(s); };
    }

    tsFinish = sheet("tsFinish");
    lTitleFinish = title(tsFinish, "lTitleFinish", 7731);
    lDescriptionFinish = text(tsFinish, "lDescriptionFinish", 7785);
    xbLaunchAreaDialog = New<TCheckBox>(this, tsFinish, "xbLaunchAreaDialog");
    tagged(xbLaunchAreaDialog, 7786);
    xbLaunchAreaDialog->SetChecked(false);
    xbOpenNewArea = New<TCheckBox>(this, tsFinish, "xbOpenNewArea");
    tagged(xbOpenNewArea, 7787);
    xbOpenNewArea->SetChecked(true);

    // Runs after the last tagged control, because it passes table_.data(), a pointer that a later
    // push_back could invalidate.
    Localize();
    SetPageCount(3);
    NameBinding->BindEdit(eName);
    // Name edits reach the Next button through the binding's hook rather than a handler set on
    // eName itself.
    NameBinding->SavedOnChange = [this](TObject* s) { eNameChange(s); };
    // The base class's show handling runs first, then this form's own, which resets the name, the
    // lists and both sides every time the form is shown.
    OnShow = [this](TObject* s) {
        TdlgWizard::FormShow(s);
        FormShow(s);
    };
}

// The binding is released while eName still exists, since the base class destroys the controls
// only after this body.
TdlgAreaWizard::~TdlgAreaWizard() {
    NameBinding.reset();
    TileSetResRefs.reset();
}

void TdlgAreaWizard::Localize() { LocalizeControls(this, table_.data()); }

void TdlgAreaWizard::SetupPages() {
    // Page 0 needs both a non-empty name and a selected tileset; ItemIndex is -1 when nothing is
    // selected.
    SetPage(0, tsNameAndTileSet, nullptr, [] { return true; }, nullptr,
            [this] { return !eName->Text().empty() && lbTileSets->ItemIndex() >= 0; }, nullptr);
    // The name is tested first, so when both are missing the user is asked for the name.
    SetMissingText(0, [this] {
        return std::string(eName->Text().empty() ? "Type a name for the new area."
                                                  : "Choose the tileset of the new area.");
    });
    // Enter presses Next before the box sees the key: the box being left is clamped first.
    SetPage(1, tsSize, nullptr,
            [this] {
                if (ActiveControl() == eWidth || ActiveControl() == eHeight) eLengthWidthExit(ActiveControl());
                return true;
            },
            nullptr, [] { return true; }, nullptr);
    // Options are stored before the modal result is set, so a caller that sees mrOk finds them in
    // Model.
    SetPage(2, tsFinish, nullptr,
            [this] {
                Model.TakeFinishOptions(xbLaunchAreaDialog->Checked(), xbOpenNewArea->Checked());
                SetModalResult(mrOk);
                return true;
            },
            nullptr, [] { return true; }, [] { return true; });
}

// AreaNames must be filled before the form is shown, because the default name is derived from the
// base text and that list.
void TdlgAreaWizard::FillControls() {
    const std::string base = Str(GetTlkString(TAreaWizardModel::kBaseNameStrRef));
    NameBinding->SetText(CExoString(TAreaWizardModel::DefaultName(base, AreaNames).c_str()));
    lbTileSets->SetSorted(true);
    ListTileSets(&lbTileSets->Items(), TileSetResRefs.get());
    for (TUpDown* upDown : {udWidth, udHeight}) {
        upDown->SetMax(static_cast<int16_t>(areaside::kMax));
        upDown->SetMin(static_cast<int16_t>(areaside::kMin));
        upDown->SetPosition(TAreaWizardModel::kDefaultSide);
    }
    lbSize->Items().Clear();
    // Items are added in table order and the list must stay unsorted, because lbSizeClick passes
    // the item index straight to ApplyPreset.
    for (const TAreaSizePreset& preset : kAreaSizePresets)
        lbSize->Items().Add(plat::rtl::ToUString(Str(FormatTlkString(preset.StrRef))));
    lbSize->SetItemIndex(TAreaWizardModel::kDefaultPresetRow);
    UpdateNextButton();
}

void TdlgAreaWizard::FormShow(TObject*) { FillControls(); }

void TdlgAreaWizard::tsNameAndTilesetShow(TObject*) {
    if (eName->CanFocus()) eName->SetFocus();
    eName->SelectAll();
}

void TdlgAreaWizard::eNameChange(TObject*) { UpdateNextButton(); }

void TdlgAreaWizard::lbTileSetsClick(TObject*) { UpdateNextButton(); }

// A double-click moves on as Next does, without the test that enables Next.
void TdlgAreaWizard::lbTileSetsDblClick(TObject*) { NextPage(); }

// Rows are the height and columns the width. Both start from the current positions, so a side that
// ApplyPreset leaves alone keeps its value.
void TdlgAreaWizard::lbSizeClick(TObject*) {
    int32_t rows = udHeight->Position(), columns = udWidth->Position();
    TAreaResizeModel::ApplyPreset(lbSize->ItemIndex(), rows, columns);
    udWidth->SetPosition(static_cast<int16_t>(columns));
    udHeight->SetPosition(static_cast<int16_t>(rows));
    UpdateNextButton();
}

// The first click of the pair has already run lbSizeClick, so the chosen preset is in the up-downs
// before the page changes.
void TdlgAreaWizard::lbSizeDblClick(TObject*) { NextPage(); }

// Keeps the side as it was on entry, for Clamp to use on exit. One field serves both edits because
// only one of them has the focus at a time.
void TdlgAreaWizard::eLengthWidthEnter(TObject* sender) {
    if (auto* edit = dynamic_cast<TEdit*>(sender)) RememberedSide = areaside::Read(plat::rtl::ToAnsi(edit->Text()));
}

// Also called directly by page 1 when Next is pressed from the keyboard, so it must work without a
// real focus change. A sender that is not an edit is ignored.
void TdlgAreaWizard::eLengthWidthExit(TObject* sender) {
    auto* edit = dynamic_cast<TEdit*>(sender);
    if (edit == nullptr) return;
    const int32_t value = areaside::Clamp(plat::rtl::ToAnsi(edit->Text()), RememberedSide);
    edit->SetText(plat::rtl::ToUString(std::to_string(value)));
    // Puts the caret after the last digit with nothing selected, since replacing the text can move
    // it.
    edit->SetSelStart(static_cast<int>(edit->Text().size()));
    edit->SetSelLength(0);
}

// The outputs are cleared first, so with no tileset selected the caller gets a null area, an empty
// name and an empty resref, and must test for null. A previous pointer in area is overwritten, not
// deleted. The new area is handed over as a raw pointer that the wizard does not keep.
void TdlgAreaWizard::CreateArea(TArea*& area, CExoString& name, CResRef& tileSet) {
    area = nullptr;
    name = CExoString();
    tileSet = CResRef();
    // The list row doubles as the index into TileSetResRefs, so both must stay in the same order;
    // the range test also covers -1 for no selection.
    const int row = lbTileSets->ItemIndex();
    if (row < 0 || row >= TileSetResRefs->Count()) return;
    const int16_t width = udWidth->Position(), height = udHeight->Position();
    area = new TArea(nullptr, width, height, nullptr);
    area->ModSpotCheck = 0;
    area->ModListenCheck = 0;
    const CExoString typed(plat::rtl::ToAnsi(eName->Text()).c_str());
    // The resref must be set before the tag, because TagFromName takes it as an argument.
    area->ResRef = TAreaWizardModel::ResRefFromName(typed);
    area->Tag = TAreaWizardModel::TagFromName(typed, area->ResRef);
    area->Name = NameBinding->LocString;
    name = NameBinding->GetText();
    tileSet = CResRef(plat::rtl::ToAnsi((*TileSetResRefs)[row]).c_str());
}

// The size page's picture: a block of tiles seen from above.
void TdlgAreaWizard::PaintIllustration() {
    TCanvas& canvas = pbIllustration->Canvas();
    canvas.Brush().Color = static_cast<TColor>(0x00507850);
    canvas.FillRect(Rect(10, 10, 90, 90));
    canvas.Pen().Color = static_cast<TColor>(0x00C0D8C0);
    // Nine lines each way, from 10 to 10 + 8 * 10 = 90, enclose eight tiles of 10 pixels. LineTo
    // leaves out its end point, so 91 is needed to draw pixel 90 and close the corner.
    for (int i = 0; i <= 8; ++i) {
        canvas.MoveTo(10 + i * 10, 10);
        canvas.LineTo(10 + i * 10, 91);
        canvas.MoveTo(10, 10 + i * 10);
        canvas.LineTo(91, 10 + i * 10);
    }
}
