/*
 * Lets the user pick a portrait from a filtered list of small images and leaves the choice in
 * SelectedId and SelectedBaseResRef. FormShow turns the preset filters into control states and
 * fills the list; later the filter handlers update their fields and call RefreshThumbnails, which
 * passes the table rows through RowPasses and adds those with a usable small image. Selecting an
 * item draws the preview, records the choice and enables OK. The enabled state of the race and
 * gender boxes is itself part of the filter, so enabling or disabling them also changes which rows
 * pass.
 */
#include "dialogs/dlgportrait.h"

#include <cstring>
#include <functional>
#include <string>

#include "dialogs/buttonstrip.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "objects/ruletables.h"
#include "plat/ui/graphics.h"
#include "services/helpwindow.h"
#include "services/localize.h"
#include "services/messagequeue.h"
#include "services/pictures.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

// The constructor gives out tags 1 to 14, and -1 for some panels and the image, while this table
// has the entries 0 to 14. Keep the two in step when adding a control.
const LocalizationEntry kPortraitTable[] = {
    {-1, -1, -1},     {7442, -1, -1},    {5197, 7205, 7206}, {67, 7207, 7208},  {-1, 7593, 7593},
    {5579, -1, -1},   {7589, -1, 7597},  {63818, -1, 63819}, {7590, -1, 7599},  {148, -1, 7594},
    {-1, -1, 7600},   {150, -1, 7595},   {-1, -1, 7601},     {7210, -1, 7596},  {-1, -1, 7602},
};

constexpr uint16_t kTgaType = 3;
// Race row 4 shows the portraits of rows 1 and 6.
constexpr int kMixedRace = 4, kMixedRaceFirst = 1, kMixedRaceSecond = 6;
// A race beyond the player races sets the gender filter to this row.
constexpr int kLastPlayerRace = 6, kGenderForOtherRaces = 4;
// Prefixes must stay exactly three characters long, because ShowLargePortrait compares three. A
// base name starting with one of them is tried in the h size first.
const char* const kCharacterPrefixes[] = {"dw_", "el_", "gn_", "ha_", "hu_", "or_"};

struct Geometry {
    int left, top, width, height;
};

// The length test has to come first: strchr also finds the terminating zero, so an empty text
// would otherwise count as a size letter.
bool IsSizeLetter(const CExoString& letter) {
    if (letter.GetLength() != 1) return false;
    return std::strchr("hlmst", letter.Text()[0]) != nullptr;
}

}  // namespace

// Base "hu_m_01_" with letter "s" gives "po_hu_m_01_s". The length is tested before a CResRef is
// made from the name, so an overlong name is never looked up. Callers use the empty result as
// their test for "no such size".
CExoString PortraitResRef(const CExoString& baseName, const CExoString& sizeLetter) {
    if (!IsSizeLetter(sizeLetter)) return CExoString();
    const CExoString name = CExoString("po_") + baseName + sizeLetter;
    if (!g_pExoResMan || name.GetLength() > CResRef::kMaxLength) return CExoString();
    return g_pExoResMan->Exists(CResRef(name), kTgaType) ? name : CExoString();
}

// Creates the controls first, then connects the handlers, then sets the texts and fills the filter
// boxes. The thumbnail list stays empty until FormShow, so callers can set filters and a selection
// between construction and showing.
TdlgPortrait::TdlgPortrait(plat::rtl::TComponent* owner) : TForm(owner), Portraits(std::make_unique<C2DA>(CResRef("Portraits"))) {
    SetName("dlgPortrait");
    SetCaption(u"Select Portrait");
    SetTag(1);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(640);
    SetClientHeight(460);

    pButtons = NewButtonStrip(this, "pButtons");
    bOK = New<TButton>(this, pButtons, "bOK");
    bOK->SetTag(2);
    bOK->SetDefault(true);
    bOK->SetModalResult(mrOk);
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetTag(3);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    pPortrait = New<TPanel>(this, this, "pPortrait");
    pPortrait->SetTag(-1);
    pPortrait->SetCaption(u"");
    pPortrait->SetAlign(alLeft);
    pPortrait->SetWidth(256);
    pPortrait->SetBevelOuter(bvLowered);
    imgPortrait = New<TImage>(this, pPortrait, "imgPortrait");
    imgPortrait->SetTag(-1);
    imgPortrait->SetBounds(0, 0, 256, 400);

    pThumbNails = New<TPanel>(this, this, "pThumbNails");
    pThumbNails->SetTag(-1);
    pThumbNails->SetCaption(u"");
    pThumbNails->SetAlign(alClient);
    pThumbNails->SetBevelOuter(bvNone);
    bgFilters = New<TGroupBox>(this, pThumbNails, "bgFilters");
    bgFilters->SetTag(5);
    bgFilters->SetAlign(alTop);
    bgFilters->SetHeight(150);
    rbCreature = New<TRadioButton>(this, bgFilters, "rbCreature");
    rbCreature->SetTag(6);
    rbCreature->SetBounds(10, 18, 200, 17);
    rbPlotCharacters = New<TRadioButton>(this, bgFilters, "rbPlotCharacters");
    rbPlotCharacters->SetTag(7);
    rbPlotCharacters->SetBounds(10, 38, 200, 17);
    rbInanimate = New<TRadioButton>(this, bgFilters, "rbInanimate");
    rbInanimate->SetTag(8);
    rbInanimate->SetBounds(10, 58, 200, 17);
    xbRace = New<TCheckBox>(this, bgFilters, "xbRace");
    xbRace->SetTag(9);
    xbRace->SetBounds(10, 84, 90, 17);
    cbRace = New<TComboBox>(this, bgFilters, "cbRace");
    cbRace->SetTag(10);
    cbRace->SetStyle(csDropDownList);
    cbRace->SetBounds(104, 82, 150, 21);
    xbGender = New<TCheckBox>(this, bgFilters, "xbGender");
    xbGender->SetTag(11);
    xbGender->SetBounds(10, 110, 90, 17);
    cbGender = New<TComboBox>(this, bgFilters, "cbGender");
    cbGender->SetTag(12);
    cbGender->SetStyle(csDropDownList);
    cbGender->SetBounds(104, 108, 150, 21);
    xbInanimateCategory = New<TCheckBox>(this, bgFilters, "xbInanimateCategory");
    xbInanimateCategory->SetTag(13);
    xbInanimateCategory->SetBounds(220, 18, 90, 17);
    cbInanimateCategory = New<TComboBox>(this, bgFilters, "cbInanimateCategory");
    cbInanimateCategory->SetTag(14);
    cbInanimateCategory->SetStyle(csDropDownList);
    cbInanimateCategory->SetBounds(220, 38, 150, 21);
    lvPortraits = New<TListView>(this, pThumbNails, "lvPortraits");
    lvPortraits->SetTag(4);
    lvPortraits->SetAlign(alClient);
    lvPortraits->SetViewStyle(vsIcon);
    lvPortraits->SetReadOnly(true);
    ilThumbnails = new TImageList(lvPortraits);
    ilThumbnails->SetWidth(kThumbnailWidth);
    ilThumbnails->SetHeight(kThumbnailHeight);
    lvPortraits->SetLargeImages(ilThumbnails);

    rbCreature->OnClick = [this](TObject* s) { rbCreatureClick(s); };
    rbPlotCharacters->OnClick = [this](TObject* s) { rbPlotCharactersClick(s); };
    rbInanimate->OnClick = [this](TObject* s) { rbInanimateClick(s); };
    xbRace->OnClick = [this](TObject* s) { xbRaceClick(s); };
    xbGender->OnClick = [this](TObject* s) { xbGenderClick(s); };
    xbInanimateCategory->OnClick = [this](TObject* s) { xbInanimateCategoryClick(s); };
    cbRace->OnChange = [this](TObject* s) { cbRaceChange(s); };
    cbGender->OnChange = [this](TObject* s) { cbGenderChange(s); };
    cbInanimateCategory->OnChange = [this](TObject* s) { cbInanimateCategoryChange(s); };
    lvPortraits->OnSelectItem = [this](TObject* s, TListItem* item, bool selected) {
        lvPortraitsSelectItem(s, item, selected);
    };
    lvPortraits->OnDblClick = [this](TObject* s) { lvPortraitsDblClick(s); };
    OnShow = [this](TObject* s) { FormShow(s); };

    Localize();
    // Loaded here and not on show, because SetSelectedId reads BaseResRef from this table and may
    // be called before the form is shown.
    Portraits->Load();

    const TTwoDimArrays* cache = g_pTwoDimArrays;
    const CExoString nameColumn("NAME"), raceColumn("Name"), strRefColumn("StrRef");
    // Every gender row gets an item, with an empty text if it has no usable StrRef, so that the
    // item index equals the table row. FilterGender and cbGenderChange depend on that.
    if (cache && cache->GenderTable)
        for (int row = 0; row < TableRowCount(cache->GenderTable); ++row) {
            int32_t strRef = -1;
            ReadTableInteger(cache->GenderTable, row, nameColumn, strRef);
            cbGender->Items().Add(strRef >= 0 ? Tlk(static_cast<uint32_t>(strRef)) : UString());
        }
    // Rows without a name are left out here, so an item's index can differ from its table row. The
    // row therefore travels with the item as its data: if row 2 is skipped, item 2 carries row 3.
    if (cache && cache->RacialTypesTable)
        for (int row = 0; row < TableRowCount(cache->RacialTypesTable); ++row) {
            int32_t strRef = 0;
            if (ReadTableInteger(cache->RacialTypesTable, row, raceColumn, strRef) && strRef != 0 && strRef != -1)
                cbRace->Items().AddObject(strRef > 0 ? Tlk(static_cast<uint32_t>(strRef)) : UString(), DataOf(row));
        }
    C2DA categories{CResRef("placeabletypes")};
    if (categories.Load()) {
        for (int row = 0; row < categories.m_nNumRows; ++row) {
            int32_t strRef = -1;
            if (categories.GetInteger(row, strRefColumn, strRef))
                cbInanimateCategory->Items().Add(strRef >= 0 ? Tlk(static_cast<uint32_t>(strRef)) : UString());
        }
        categories.Unload();
    }
}

// Defined in this file because the header only declares C2DA, and unique_ptr needs the complete
// type to delete it.
TdlgPortrait::~TdlgPortrait() {
    if (Portraits) Portraits->Unload();
}

void TdlgPortrait::Localize() { LocalizeControls(this, kPortraitTable); }

// The two groups exclude each other: race and gender belong to characters, the category to
// placeables. RowPasses looks at the enabled state of xbRace and xbGender, so this call also
// decides whether those filters apply.
void TdlgPortrait::EnableFilterControls() {
    for (TControl* c : std::initializer_list<TControl*>{xbRace, cbRace, xbGender, cbGender}) c->SetEnabled(CharactersMode);
    xbInanimateCategory->SetEnabled(!CharactersMode);
    cbInanimateCategory->SetEnabled(!CharactersMode);
}

void TdlgPortrait::SetMode(bool characters) {
    CharactersMode = characters;
    EnableFilterControls();
}

// The id and the base name are set together. A row with no BaseResRef clears the name, and
// FormShow then treats the dialog as having no selection and disables OK.
void TdlgPortrait::SetSelectedId(uint16_t row) {
    SelectedId = row;
    CExoString base;
    if (Portraits && Portraits->GetString(row, CExoString("BaseResRef"), base))
        SelectedBaseResRef = base;
    else
        SelectedBaseResRef = CExoString();
}

// The result has no size letter: base "hu_m_01_" gives "po_hu_m_01_". With nothing selected it is
// just "po_", so it is not empty.
CExoString TdlgPortrait::GetSelectedResRef() const { return CExoString("po_") + SelectedBaseResRef; }

// Whatever the first three characters are, they go; a shorter text leaves no name.
void TdlgPortrait::SetSelectedResRef(const CExoString& text) {
    // Reverses GetSelectedResRef: "po_hu_m_01_" becomes "hu_m_01_". SelectedId is left alone, so
    // after this call the id need not belong to the name.
    const std::string whole = text.Text() ? text.Text() : "";
    SelectedBaseResRef = whole.size() > 3 ? CExoString(whole.substr(3).c_str()) : CExoString();
}

// Decides whether a table row belongs in the list under the current filters. A row whose needed
// columns do not read as integers is rejected in either mode.
bool TdlgPortrait::RowPasses(int row) const {
    const C2DA& table = *Portraits;
    if (CharactersMode) {
        int32_t sex = 0, race = 0, plot = 0;
        if (!table.GetInteger(row, CExoString("Sex"), sex) || !table.GetInteger(row, CExoString("Race"), race) ||
            !table.GetInteger(row, CExoString("Plot"), plot))
            return false;
        // A filter counts only while its box is enabled, which is how the plot mode switches it
        // off without losing its setting. An active gender or race filter also rejects plot rows.
        if (xbGender->Enabled() && GenderFilterOn && (sex != FilterGender || plot != 0)) return false;
        if (xbRace->Enabled() && RaceFilterOn) {
            if (plot != 0) return false;
            // With FilterRace 4, rows of race 1 and 6 pass and a row of race 4 itself does not.
            // Other values must match exactly.
            const bool raceMatches = FilterRace == kMixedRace ? (race == kMixedRaceFirst || race == kMixedRaceSecond)
                                                              : race == FilterRace;
            if (!raceMatches) return false;
        }
        return PlotOnly ? plot != 0 : plot == 0;
    }
    int32_t category = 0;
    if (!table.GetInteger(row, CExoString("InanimateType"), category)) return false;
    return !CategoryFilterOn || category == FilterCategory;
}

// Rebuilds the list view and its image list together, since the items refer to images by index and
// both start again from zero. It must run after any change to the filter fields or to the enabled
// state of the boxes.
void TdlgPortrait::RefreshThumbnails() {
    TMousePtr wait;
    lvPortraits->Items().BeginUpdate();
    lvPortraits->Items().Clear();
    ilThumbnails->Clear();
    for (int row = 0; Portraits && row < Portraits->m_nNumRows; ++row) {
        if (!RowPasses(row)) continue;
        CExoString base;
        Portraits->GetString(row, CExoString("BaseResRef"), base);
        // Rows without a small image are left out, so a portrait can pass the filter and still not
        // be listed.
        const CExoString name = PortraitResRef(base, CExoString("s"));
        if (name.IsEmpty()) continue;
        std::unique_ptr<TBitmap> bitmap = LoadTGAToBitmap(0, 0, name);
        // An image that fails to load or is not 32 pixels wide is skipped before anything is
        // added, so no item is left without its picture.
        if (!bitmap || bitmap->Width() != kThumbnailWidth) continue;
        // Skipped rows make the image index fall behind the table row: row 7 may well hold image
        // 2. That is why the item stores both numbers.
        const int image = ilThumbnails->Add(*bitmap);
        TListItem* item = lvPortraits->Items().Add();
        item->SetCaption(Wide(base));
        item->SetImageIndex(image);
        item->SetData(DataOf(row));
    }
    lvPortraits->Items().EndUpdate();
}

// Shows the largest size that exists, trying h for character names only, then l, then m. If none
// exists, it returns before touching the picture.
void TdlgPortrait::ShowLargePortrait(const CExoString& baseName) {
    bool character = false;
    for (const char* prefix : kCharacterPrefixes)
        if (baseName.GetLength() >= 3 && std::strncmp(baseName.Text(), prefix, 3) == 0) character = true;
    CExoString name;
    Geometry place{};
    // Each condition assigns name as it tests it, so after the chain name is the one that was
    // found. The smaller sizes are centred in 256 by 400: for the l size, (256 - 128) / 2 = 64 and
    // (400 - 200) / 2 = 100.
    if (character && !(name = PortraitResRef(baseName, CExoString("h"))).IsEmpty())
        place = {0, 0, 256, 400};
    else if (!(name = PortraitResRef(baseName, CExoString("l"))).IsEmpty())
        place = {64, 100, 128, 200};
    else if (!(name = PortraitResRef(baseName, CExoString("m"))).IsEmpty())
        place = {96, 150, 64, 100};
    else
        return;
    imgPortrait->SetBounds(place.left, place.top, place.width, place.height);
    std::unique_ptr<TBitmap> bitmap = LoadTGAToBitmap(0, 0, name);
    TBitmap& shown = imgPortrait->Picture().Bitmap();
    // If the file exists but cannot be loaded, the bitmap is emptied, so the previous portrait
    // does not stay on view.
    if (bitmap)
        shown.Assign(*bitmap);
    else
        shown.SetSize(0, 0);
    imgPortrait->Picture().Changed();
}

// Copies the preset filters into the controls. While showing_ is set, clicks raised by SetChecked
// cause no refresh, so the list is built once, at the end, from the complete state.
void TdlgPortrait::FormShow(TObject*) {
    RecreateHelpWindow();
    showing_ = true;
    // In the filter fields -1 means "no filter". The flag is set before the box is checked, so the
    // box and its flag already agree when a click handler runs.
    GenderFilterOn = FilterGender != -1;
    xbGender->SetChecked(GenderFilterOn);
    RaceFilterOn = FilterRace != -1;
    xbRace->SetChecked(RaceFilterOn);
    if (FilterRace > kLastPlayerRace) FilterGender = kGenderForOtherRaces;
    CategoryFilterOn = FilterCategory != -1;
    xbInanimateCategory->SetChecked(CategoryFilterOn);
    // A preset beyond the end of the box selects nothing, and -1 passes through unchanged.
    cbGender->SetItemIndex(FilterGender < cbGender->Items().Count() ? FilterGender : -1);
    int raceItem = -1;
    // Searches by the stored table row, because race items can sit at other indexes than their
    // rows.
    for (int i = 0; i < cbRace->Items().Count() && raceItem < 0; ++i)
        if (ValueOf(cbRace->Items().GetObject(i)) == FilterRace) raceItem = i;
    cbRace->SetItemIndex(raceItem);
    cbInanimateCategory->SetItemIndex(FilterCategory < cbInanimateCategory->Items().Count() ? FilterCategory : -1);
    if (CharactersMode)
        rbCreature->SetChecked(true);
    else
        rbInanimate->SetChecked(true);
    // Called after the boxes are set, because their click handlers may have changed which combo
    // boxes are enabled, and because the radio buttons' handlers do nothing while showing_ is set.
    SetMode(CharactersMode);
    showing_ = false;
    RefreshThumbnails();
    // Without a selection OK stays disabled until lvPortraitsSelectItem enables it.
    if (!SelectedBaseResRef.IsEmpty())
        ShowLargePortrait(SelectedBaseResRef);
    else
        bOK->SetEnabled(false);
}

// SetMode enables the race and gender boxes again, so filters that the plot mode had put aside
// take effect once more.
void TdlgPortrait::rbCreatureClick(TObject*) {
    if (showing_) return;
    PlotOnly = false;
    SetMode(true);
    RefreshThumbnails();
}

// Does not use SetMode, which would enable the race and gender boxes. Disabling them makes
// RowPasses ignore those filters, while the check marks and flags survive for the return to
// rbCreature.
void TdlgPortrait::rbPlotCharactersClick(TObject*) {
    if (showing_) return;
    PlotOnly = true;
    CharactersMode = true;
    for (TControl* c : std::initializer_list<TControl*>{xbRace, cbRace, xbGender, cbGender, xbInanimateCategory,
                                                        cbInanimateCategory})
        c->SetEnabled(false);
    RefreshThumbnails();
}

void TdlgPortrait::rbInanimateClick(TObject*) {
    if (showing_) return;
    PlotOnly = false;
    SetMode(false);
    RefreshThumbnails();
}

namespace {

// Shared by the three check boxes. The combo box follows the check mark even while the form is
// being shown, but the filter changes and the list is rebuilt only when the mark really differs
// from the flag.
void FollowBox(TCheckBox* box, TComboBox* combo, bool& filter, bool showing, const std::function<void()>& refresh) {
    combo->SetEnabled(box->Checked());
    if (showing || box->Checked() == filter) return;
    filter = box->Checked();
    refresh();
}

}  // namespace

void TdlgPortrait::xbRaceClick(TObject*) {
    FollowBox(xbRace, cbRace, RaceFilterOn, showing_, [this] { RefreshThumbnails(); });
}

void TdlgPortrait::xbGenderClick(TObject*) {
    FollowBox(xbGender, cbGender, GenderFilterOn, showing_, [this] { RefreshThumbnails(); });
}

void TdlgPortrait::xbInanimateCategoryClick(TObject*) {
    FollowBox(xbInanimateCategory, cbInanimateCategory, CategoryFilterOn, showing_, [this] { RefreshThumbnails(); });
}

// Reads the table row stored with the item instead of using the index. The range test also covers
// -1, when nothing is selected and there is no item to read.
void TdlgPortrait::cbRaceChange(TObject*) {
    const int index = cbRace->ItemIndex();
    if (index < 0 || index >= cbRace->Items().Count()) return;
    const int race = static_cast<int>(ValueOf(cbRace->Items().GetObject(index)));
    if (race == FilterRace) return;
    FilterRace = race;
    RefreshThumbnails();
}

void TdlgPortrait::cbGenderChange(TObject*) {
    const int index = cbGender->ItemIndex();
    if (index == FilterGender) return;
    FilterGender = index;
    RefreshThumbnails();
}

void TdlgPortrait::cbInanimateCategoryChange(TObject*) {
    const int index = cbInanimateCategory->ItemIndex();
    if (index == FilterCategory) return;
    FilterCategory = index;
    RefreshThumbnails();
}

// Deselection is ignored, so the last choice and its preview remain. The caption is the base name
// and the data is the table row, both as RefreshThumbnails stored them; changing either there
// breaks the selection here.
void TdlgPortrait::lvPortraitsSelectItem(TObject*, TListItem* item, bool selected) {
    if (!item || !selected) return;
    const CExoString base = Narrow(item->Caption());
    ShowLargePortrait(base);
    SelectedId = static_cast<uint16_t>(ValueOf(item->Data()));
    SelectedBaseResRef = base;
    bOK->SetEnabled(true);
}

// Closes the dialog as OK does, but only with an item selected, so a double click on empty space
// does nothing.
void TdlgPortrait::lvPortraitsDblClick(TObject*) {
    if (lvPortraits->Selected()) SetModalResult(mrOk);
}
