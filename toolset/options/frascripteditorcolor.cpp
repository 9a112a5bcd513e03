/*
 * Keeps two colour sets in list order, SavedColors and EditedColors, and shows the edited one in a
 * preview editor. The owner fills SavedColors and calls RevertColors, which copies it into
 * EditedColors and recolours the preview. Selecting a row loads the swatch, and the button runs
 * the colour dialog and writes the answer into EditedColors at that row's index. CommitColors
 * copies the edited set back for the owner to read. The kItems table ties each row to its caption,
 * its index among the settings' colours and the preview member that displays it.
 */
#include "options/frascripteditorcolor.h"

#include "plat/rtl/sysutils.h"
#include "sedit/sedit.h"
#include "sedit/seditkrscript.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// The row number is the control's tag: lItem has tag 1 and takes row 1, bChangeColor has tag 7 and
// takes the last row. Controls tagged -1 have no row.
const LocalizationEntry kColorFrameTable[] = {
    {0, 0, 0},       {7902, -1, -1}, {7901, -1, -1},     {4821, -1, -1},
    {-1, -1, -1},    {-1, -1, -1},   {-1, 7903, 7903},   {7888, 7903, 7903},
};

struct ColorItem {
    uint32_t nameStrRef;
    int setting;                        // index among the settings' script colours
    TSEditColor TSEditModel::*property;  // the preview's colour that shows it
};

// The list, in order. The preview's highlight colour is not edited.
const ColorItem kItems[TfraScriptEditorColor::kColorCount] = {
    {67180, 2, &TSEditModel::ColorText},         {67181, 3, &TSEditModel::ColorBack},
    {67182, 0, &TSEditModel::ColorSelectedText}, {67183, 1, &TSEditModel::ColorSelectedBack},
    {67184, 5, &TSEditModel::ColorComment},      {67186, 6, &TSEditModel::ColorDirective},
    {67187, 7, &TSEditModel::ColorIdentifier},   {67188, 8, &TSEditModel::ColorKeyword},
    {67190, 9, &TSEditModel::ColorNumber},       {67192, 10, &TSEditModel::ColorString},
    {67193, 11, &TSEditModel::ColorError},       {67195, 4, &TSEditModel::ColorMargin},
};

// The sample script's row that carries the error mark and the selection.
constexpr int kMarkedRow = 5;

// Settings may hold any 32-bit value; only the colour bits are shown.
TColor ShownColor(TColor color) { return color & 0x00FFFFFF; }

// Text() may be null, so an empty string is passed on instead.
UString Tlk(uint32_t strRef) {
    CExoString text = GetTlkString(strRef);
    return plat::rtl::ToUString(text.Text() ? text.Text() : "");
}

}  // namespace

// Translates a list row to the settings' order: row 0 gives 2, row 11 gives 4, and row 12 or a
// negative row gives -1.
int TfraScriptEditorColor::SettingOfItem(int item) {
    return item >= 0 && item < kColorCount ? kItems[item].setting : -1;
}

// The array order must match the setting numbers in kItems: row 0 has setting 2, and entry 2 here
// is ColorText, the same colour that row 0 shows in the preview. An index outside 0..11, including
// the -1 of SettingOfItem, yields ColorText, so check the index before writing through the
// reference.
TColor& TfraScriptEditorColor::SettingColor(TKRTOptions& options, int setting) {
    TColor* const colors[kColorCount] = {
        &options.ColorSelectedText, &options.ColorSelectedBack, &options.ColorText,       &options.ColorBack,
        &options.ColorMargin,       &options.ColorComment,      &options.ColorDirective,  &options.ColorIdentifier,
        &options.ColorKeyword,      &options.ColorNumber,       &options.ColorString,     &options.ColorError,
    };
    return *colors[setting >= 0 && setting < kColorCount ? setting : 2];
}

TfraScriptEditorColor::TfraScriptEditorColor(plat::rtl::TComponent* owner)
    : TFrame(owner), Options(KRTOptions), highlighter_(std::make_unique<TSEditSyntaxHighlighterKRScript>()) {
    SetName("fraScriptEditorColor");
    SetTag(-1);
    SetBounds(0, 0, 440, 300);

    lItem = New<TLabel>(this, this, "lItem");
    lItem->SetTag(1);
    lItem->SetBounds(8, 8, 160, 15);
    lbColors = New<TListBox>(this, this, "lbColors");
    lbColors->SetTag(-1);
    lbColors->SetBounds(8, 26, 160, 116);
    lColor = New<TLabel>(this, this, "lColor");
    lColor->SetTag(3);
    lColor->SetBounds(180, 8, 120, 15);
    pColor = New<TPanel>(this, this, "pColor");
    pColor->SetTag(6);
    pColor->SetBevelOuter(bvLowered);
    pColor->SetShowHint(true);
    pColor->SetBounds(180, 26, 75, 25);
    bChangeColor = New<TButton>(this, this, "bChangeColor");
    bChangeColor->SetTag(7);
    bChangeColor->SetShowHint(true);
    bChangeColor->SetEnabled(false);
    bChangeColor->SetBounds(180, 58, 100, 25);
    lPreview = New<TLabel>(this, this, "lPreview");
    lPreview->SetTag(2);
    lPreview->SetBounds(8, 150, 160, 15);
    pScriptColorPreview = New<TPanel>(this, this, "pScriptColorPreview");
    pScriptColorPreview->SetTag(-1);
    pScriptColorPreview->SetBevelOuter(bvLowered);
    pScriptColorPreview->SetBounds(8, 168, 424, 124);
    pScriptColorPreview->SetAnchors(akLeft | akTop | akRight | akBottom);
    dlgColor = new TColorDialog(this);

    lbColors->OnClick = [this](TObject* s) { lbColorsClick(s); };
    bChangeColor->OnClick = [this](TObject* s) { bChangeColorClick(s); };

    // Runs after the tags above are set, since they select the table rows.
    LocalizeControls(this, kColorFrameTable);

    preview_ = New<TSEdit>(this, pScriptColorPreview, "sePreview");
    preview_->SetTag(-1);
    preview_->SetAlign(alClient);
    preview_->ReadOnly = true;
    // The editor gets a bare pointer; highlighter_ keeps the ownership and must outlive the
    // editor.
    preview_->SetSyntaxHighlighter(highlighter_.get());
    preview_->SetText(Tlk(67199));
    // A talk table without the sample leaves one empty row: nothing to mark.
    if (preview_->GetLineCount() > kMarkedRow) {
        // Rows count from 0, so marking row 5 needs a sample of at least six lines.
        preview_->BookmarkSpecialAssign(kMarkedRow, true);
        preview_->SetSelection(0, kMarkedRow, preview_->GetLineLength(kMarkedRow) - 1, kMarkedRow, true);
    }
    // Rows are added in kItems order, so a list index can be used directly on kItems and
    // EditedColors.
    for (const ColorItem& item : kItems) lbColors->Items().Add(Tlk(item.nameStrRef));
}

// Members are destroyed after this body but before the base class frees its components. Left to
// the component tree, the preview would therefore outlive highlighter_.
TfraScriptEditorColor::~TfraScriptEditorColor() {
    // The preview uses the highlighter: it goes first.
    delete preview_;
    preview_ = nullptr;
}

// Writes no settings itself. A later RevertColors returns to the set committed here.
void TfraScriptEditorColor::CommitColors() { SavedColors = EditedColors; }

void TfraScriptEditorColor::RevertColors() {
    lbColors->SetItemIndex(-1);
    pColor->SetColor(clBtnFace);
    bChangeColor->SetEnabled(false);
    // Must come before ApplyToPreview, which reads EditedColors.
    EditedColors = SavedColors;
    ApplyToPreview();
}

void TfraScriptEditorColor::SetFont(const std::string& name, int pointSize) { preview_->SetFont(name, pointSize); }

void TfraScriptEditorColor::ApplyToPreview() {
    // Only the preview gets the masked value: 0xFF123456 is shown as 0x123456, while EditedColors
    // keeps the high bits until the user picks a new colour for that row.
    for (int i = 0; i < kColorCount; ++i) preview_->*(kItems[i].property) = ShownColor(EditedColors[static_cast<size_t>(i)]);
    preview_->InvalidateAll();
    preview_->MarkDisplayOutOfDate();
    preview_->Invalidate();
}

// Without a valid row the swatch keeps its last colour and only the button is disabled.
void TfraScriptEditorColor::lbColorsClick(TObject*) {
    const int item = lbColors->ItemIndex();
    const bool selected = item >= 0 && item < kColorCount;
    if (selected) pColor->SetColor(ShownColor(EditedColors[static_cast<size_t>(item)]));
    bChangeColor->SetEnabled(selected);
}

void TfraScriptEditorColor::bChangeColorClick(TObject*) {
    const int item = lbColors->ItemIndex();
    if (item < 0 || item >= kColorCount) return;
    // The swatch already holds the row's masked colour, put there by lbColorsClick.
    dlgColor->SetColor(pColor->Color());
    if (Options) dlgColor->CustomColors().Assign(*Options->CustomColors);
    // Cancelling leaves the swatch, the edited colours and the stored custom colours as they were.
    if (!dlgColor->Execute()) return;
    const TColor chosen = ShownColor(dlgColor->Color());
    pColor->SetColor(chosen);
    // SavedColors stays untouched until CommitColors, so RevertColors can still undo this.
    EditedColors[static_cast<size_t>(item)] = chosen;
    // Kept at once, whatever the Options dialog's answer.
    if (Options) Options->CustomColors->Assign(dlgColor->CustomColors());
    ApplyToPreview();
}
