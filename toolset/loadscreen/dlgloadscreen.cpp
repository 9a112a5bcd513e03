/*
 * Lets the user pick a row of the "loadscreens" table from a list of thumbnails, and turns a row
 * into its display text. The constructor builds the controls and tileset list; the table itself is
 * loaded only when the form is shown, and the first show fills the list and draws the preview.
 * currentRow_ is the shared state: the caller or a list selection sets it, the preview follows a
 * selection, and GetLoadScreen reads it back. The random box overrides that row without erasing
 * it, and the tileset filter only refills a visible list.
 */
#include "loadscreen/dlgloadscreen.h"

#include "exobase/c2da.h"
#include "module/tileset.h"
#include "plat/rtl/sysutils.h"
#include "services/helpwindow.h"
#include "services/localize.h"
#include "services/pictures.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// Rows by Tag; imgLoadScreen and pThumbNails carry Tag -1.
const LocalizationEntry kLoadScreenTable[] = {
    {0, 0, 0},         {7166, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208},   {5579, -1, -1},
    {7305, -1, 7599},  {7210, -1, 7596}, {-1, -1, 7600},  {66480, -1, -1},
};

// A string without text hands out a null pointer, so an empty literal takes its place before the
// conversion.
UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
CExoString Narrow(const UString& text) { return CExoString(plat::rtl::ToAnsi(text).c_str()); }

// The row number itself travels in the item's data pointer, which must never be dereferenced. It
// is needed because FillList skips rows, so an item's position in the list is not its table row.
void* RowData(int32_t row) { return reinterpret_cast<void*>(static_cast<intptr_t>(row)); }
int32_t RowOf(const TListItem* item) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(item->Data())); }

// The StrRef text of the row when its cell holds an integer, else its Label ("" when missing).
CExoString RowCaption(const C2DA& table, int32_t row) {
    int32_t strRef = 0;
    if (table.GetInteger(row, CExoString("StrRef"), strRef)) return GetTlkString(static_cast<uint32_t>(strRef));
    CExoString label;
    table.GetString(row, CExoString("Label"), label);
    return label;
}

}  // namespace

// Loads and unloads a table of its own at every call, so it works without a dialog, at the price
// of one table read per name.
CExoString GetLoadScreenName(int32_t row, bool randomTextWanted) {
    if (randomTextWanted && row == 0) return GetTlkString(TdlgLoadScreen::kRandomTextStrRef);
    C2DA table(CResRef("loadscreens"));
    table.Load();
    CExoString text = RowCaption(table, row);
    table.Unload();
    return text;
}

// Each Tag is the control's row in kLoadScreenTable, so the two must change together: xbRandom
// with Tag 8 takes the row that starts with 66480.
TdlgLoadScreen::TdlgLoadScreen(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgLoadScreen");
    SetTag(1);
    SetBorderStyle(bsDialog);
    SetPosition(poDesktopCenter);
    SetShowHint(true);
    SetClientWidth(769);
    SetClientHeight(525);

    pPortrait = New<TPanel>(this, this, "pPortrait");
    pPortrait->SetTag(-1);
    pPortrait->SetBounds(12, 8, 744, 257);
    pPortrait->SetColor(clBlack);
    pPortrait->SetBevelOuter(bvNone);
    imgLoadScreen = New<TImage>(this, pPortrait, "imgLoadScreen");
    imgLoadScreen->SetTag(-1);
    // The 800 wide image sits in a 744 wide panel, which cuts off 28 columns on either side: 800 -
    // 744 = 56, half of it to the left.
    imgLoadScreen->SetBounds(-28, 0, kPreviewWidth, kPreviewHeight);

    pThumbNails = New<TPanel>(this, this, "pThumbNails");
    pThumbNails->SetTag(-1);
    pThumbNails->SetBounds(4, 270, 760, 216);
    pThumbNails->SetBevelOuter(bvNone);
    lvLoadScreens = New<TListView>(this, pThumbNails, "lvLoadScreens");
    lvLoadScreens->SetTag(7);
    lvLoadScreens->SetViewStyle(vsIcon);
    lvLoadScreens->SetReadOnly(true);
    lvLoadScreens->SetBounds(4, 4, 560, 208);
    lvLoadScreens->SetHelpContext(7593);
    gbFilters = New<TGroupBox>(this, pThumbNails, "gbFilters");
    gbFilters->SetTag(4);
    gbFilters->SetBounds(572, 4, 184, 84);
    gbFilters->SetHelpContext(7591);
    xbFilterTileSet = New<TCheckBox>(this, gbFilters, "xbFilterTileSet");
    xbFilterTileSet->SetTag(5);
    xbFilterTileSet->SetHelpContext(7591);
    cbTileSet = New<TComboBox>(this, gbFilters, "cbTileSet");
    cbTileSet->SetTag(6);
    cbTileSet->SetStyle(csDropDownList);
    cbTileSet->SetHelpContext(7591);
    xbRandom = New<TCheckBox>(this, pThumbNails, "xbRandom");
    xbRandom->SetTag(8);
    xbRandom->SetBounds(576, 100, 180, 17);

    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetTag(-1);
    pButtons->SetAlign(alBottom);
    pButtons->SetHeight(37);
    pButtons->SetBevelOuter(bvNone);
    bOK = New<TButton>(this, pButtons, "bOK");
    bOK->SetTag(2);
    bOK->SetDefault(true);
    bOK->SetModalResult(mrOk);
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetTag(3);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    xbFilterTileSet->OnClick = [this](TObject* sender) { xbFilterTileSetClick(sender); };
    cbTileSet->OnChange = [this](TObject* sender) { cbTileSetChange(sender); };
    lvLoadScreens->OnSelectItem = [this](TObject* sender, TListItem* item, bool selected) {
        lvLoadScreensSelectItem(sender, item, selected);
    };
    lvLoadScreens->OnDblClick = [this](TObject* sender) { lvLoadScreensDblClick(sender); };
    xbRandom->OnClick = [this](TObject* sender) { xbRandomClick(sender); };

    Localize();
    // DrawPreview paints into this bitmap and never sizes it, so it gets its full size here.
    imgLoadScreen->Picture().Bitmap().SetSize(kPreviewWidth, kPreviewHeight);
    LoadTileSets();
    EnableTileSetCombo(false);
}

TdlgLoadScreen::~TdlgLoadScreen() {
    if (table_) table_->Unload();
}

void TdlgLoadScreen::Localize() { LocalizeControls(this, kLoadScreenTable); }

void TdlgLoadScreen::LoadTileSets() {
    tileSetResRefs_.Clear();
    cbTileSet->SetSorted(true);
    ListTileSets(&cbTileSet->Items(), &tileSetResRefs_);
}

// Does not redraw the preview; a row set before the first show is drawn by FormShow.
void TdlgLoadScreen::SetLoadScreen(int32_t row) {
    currentRow_ = row;
    // SetChecked runs xbRandomClick when the state changes.
    xbRandom->SetChecked(row == 0);
}

void TdlgLoadScreen::SetForTransition(bool forTransition) {
    forTransition_ = forTransition;
    // The false case puts back 66480, the same text the localization table names for this box.
    xbRandom->SetCaption(Wide(GetTlkString(forTransition ? kRandomTransitionStrRef : kRandomAreaStrRef)));
}

void TdlgLoadScreen::SetTileSetFilter(const CExoString& tileSet) {
    // The position found in tileSetResRefs_ serves directly as the combo box index, so both lists
    // must keep one order. It is set before the box is checked, because the click handler may
    // refill the list from it.
    cbTileSet->SetItemIndex(tileSetResRefs_.IndexOf(Wide(tileSet.LowerCase())));
    xbFilterTileSet->SetChecked(true);
    cbTileSet->SetEnabled(true);
}

int32_t TdlgLoadScreen::GetLoadScreen(CExoString* text, bool randomTextWanted) const {
    // currentRow_ survives the random box: with row 5 chosen, checking the box returns 0 and
    // clearing it returns 5 again.
    const int32_t row = xbRandom->Checked() ? 0 : currentRow_;
    if (text != nullptr) {
        if (randomTextWanted && (xbRandom->Checked() || currentRow_ == 0))
            *text = GetTlkString(kRandomTextStrRef);
        else
            *text = GetLoadScreenName(row, false);
    }
    return row;
}

// Replaces the image list and table of an earlier show. It must run before FillList and
// ShowPreview, which read both.
void TdlgLoadScreen::PrepareTable() {
    delete ilThumbnails;
    ilThumbnails = new TImageList(this);
    ilThumbnails->SetWidth(kThumbnailWidth);
    ilThumbnails->SetHeight(kThumbnailHeight);
    lvLoadScreens->SetLargeImages(ilThumbnails);
    if (table_) table_->Unload();
    table_ = std::make_unique<C2DA>(CResRef("loadscreens"));
    table_->Load();
}

void TdlgLoadScreen::FormShow(TObject*) {
    RecreateHelpWindow();
    PrepareTable();
    if (firstShowPending_) {
        FillList();
        ShowPreview();
        firstShowPending_ = false;
    }
}

void TdlgLoadScreen::FillList() {
    const TCursor previous = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    lvLoadScreens->Items().Clear();
    if (ilThumbnails != nullptr) ilThumbnails->Clear();
    CExoString filter;
    const bool filtered = xbFilterTileSet->Checked();
    // With no tileset chosen the index is -1, and the range test keeps it from being used on the
    // list.
    if (filtered && cbTileSet->ItemIndex() >= 0 && cbTileSet->ItemIndex() < tileSetResRefs_.Count())
        filter = Narrow(tileSetResRefs_[cbTileSet->ItemIndex()]).LowerCase();
    const int32_t rows = table_ ? table_->m_nNumRows : 0;
    for (int32_t row = 0; row < rows; ++row) {
        CExoString cell;
        // While the filter is on, a row without a TileSet cell is left out; both sides are
        // lowered, so case does not matter.
        if (filtered && (!table_->GetString(row, CExoString("TileSet"), cell) || cell.LowerCase() != filter)) continue;
        CExoString picture;
        if (!table_->GetString(row, CExoString("BMPResRef"), picture)) continue;
        const CExoString thumbnailName = picture + CExoString("s");
        int32_t strRef = 0;
        CExoString caption;
        // Unlike RowCaption, a row with neither StrRef nor Label is dropped here instead of being
        // listed without a caption.
        if (table_->GetInteger(row, CExoString("StrRef"), strRef))
            caption = GetTlkString(static_cast<uint32_t>(strRef));
        else if (!table_->GetString(row, CExoString("Label"), caption))
            continue;
        // A thumbnail that is missing or cannot be read gives no bitmap.
        std::unique_ptr<TBitmap> thumbnail = LoadTGAToBitmap(0, 0, thumbnailName);
        // Tested before anything is added, so a rejected row leaves neither an image nor an item
        // behind.
        if (!thumbnail || thumbnail->Width() != kThumbnailWidth) continue;
        const int image = ilThumbnails->Add(*thumbnail);
        TListItem* item = lvLoadScreens->Items().Add();
        item->SetCaption(Wide(caption));
        item->SetImageIndex(image);
        item->SetData(RowData(row));
    }
    Screen->SetCursor(previous);
}

void TdlgLoadScreen::lvLoadScreensSelectItem(TObject*, TListItem* item, bool) {
    if (item == nullptr) return;
    currentRow_ = RowOf(item);
    ShowPreview();
}

// A row without a picture name leaves the previous preview standing.
void TdlgLoadScreen::ShowPreview() {
    CExoString name;
    if (table_) table_->GetString(currentRow_, CExoString("BMPResRef"), name);
    if (!name.IsEmpty()) DrawPreview(name);
}

void TdlgLoadScreen::DrawPreview(const CExoString& name) {
    std::unique_ptr<TBitmap> picture = LoadTGAToBitmap(0, 0, name);
    if (!picture) return;
    TCanvas& canvas = imgLoadScreen->Picture().Bitmap().Canvas();
    // The lower half of a 512 x 512 picture on the left, its upper half from column 288 on.
    canvas.Draw(0, -kPreviewHeight, *picture);
    // 288 is 800 - 512, so this half ends at the right edge; it covers columns 288 to 511 of the
    // half drawn before it.
    canvas.Draw(288, 0, *picture);
    imgLoadScreen->Picture().Changed();
    imgLoadScreen->Invalidate();
}

void TdlgLoadScreen::lvLoadScreensDblClick(TObject*) {
    // A double click on empty space selects nothing and must not close the dialog.
    if (lvLoadScreens->Selected() == nullptr) return;
    bOK->Click();
}

void TdlgLoadScreen::xbRandomClick(TObject*) { EnableControls(!xbRandom->Checked()); }

void TdlgLoadScreen::EnableControls(bool enabled) {
    gbFilters->SetEnabled(enabled);
    xbFilterTileSet->SetEnabled(enabled);
    lvLoadScreens->SetEnabled(enabled);
    // The combo box needs both conditions: clearing the random box leaves it disabled while the
    // filter is off.
    cbTileSet->SetEnabled(enabled && xbFilterTileSet->Checked());
    lvLoadScreens->SetColor(enabled ? clWindow : clBtnFace);
}

void TdlgLoadScreen::EnableTileSetCombo(bool enabled) { cbTileSet->SetEnabled(enabled); }

void TdlgLoadScreen::xbFilterTileSetClick(TObject*) {
    EnableTileSetCombo(xbFilterTileSet->Checked());
    // Before the form is visible the refill is skipped, since the first FormShow fills the list
    // with whatever filter is set by then.
    if (Visible()) FillList();
}

void TdlgLoadScreen::cbTileSetChange(TObject*) {
    if (Visible()) FillList();
}
