/*
 * Builds a modal grid of 32 colour swatches split over two panels and fills it from a 2DA table.
 * SetMode picks the table and, for the light modes, the window width and whether the right half is
 * shown. Clicks and SelectIndex both end in actHitPanelExecute, which moves a selection frame and
 * stores the index and colour that GetIndex and GetColor return. Call SetMode before selecting,
 * because the colour is copied from the swatch at that moment.
 */
#include "areaview/dlgcolorselection.h"

#include <cmath>
#include <string>

#include "exobase/c2da.h"
#include "plat/rtl/sysutils.h"
#include "services/localize.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

const LocalizationEntry kColorSelectionTable[] = {
    {0, 0, 0}, {-1, -1, -1}, {7888, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208},
};

// Swatch geometry at 96 pixels per inch: four rows of eight, columns 0-3 on the main panel and
// 4-7 on the extra panel.
constexpr int kSwatchWidth = 30, kSwatchHeight = 25;
constexpr int kLeftColumns[4] = {8, 51, 93, 136};
constexpr int kRightColumns[4] = {8, 52, 96, 140};
constexpr int kRowTops[4] = {8, 40, 72, 104};
// The frame is 8 wider and 4 higher than a swatch, which leaves 4 pixels at each side and 2 above
// and below once it is offset by -4 and -2.
constexpr int kFrameWidth = 38, kFrameHeight = 29;
constexpr int kFullWidth = 351, kHalfWidth = 175;
constexpr int kBorderIconSystemMenu = 1;

// A colour channel of a table cell: the fraction times 255, truncated toward zero. Cells
// outside 0..1 (or not numbers) are clamped so that one channel never spills into the next.
int Channel(const C2DA& table, int row, const char* column) {
    // A missing cell counts as 0. For example, 0.5 gives 127.5, truncated to 127, and 1.2 gives
    // 306, clamped to 255.
    float value = 0.0f;
    if (!table.GetFloat(row, CExoString(column), value)) value = 0.0f;
    const double scaled = std::trunc(static_cast<double>(value) * 255.0);
    // Written as a negated comparison so that NaN also ends up as 0 and never reaches the cast to
    // int.
    if (!(scaled > 0.0)) return 0;
    return scaled > 255.0 ? 255 : static_cast<int>(scaled);
}

// Adding 48, half of 96, rounds to the nearest pixel: 351 at 120 pixels per inch is 438.75 and
// gives 439.
int ScaleByPixelsPerInch(int pixels, int pixelsPerInch) { return (pixels * pixelsPerInch + 48) / 96; }

}  // namespace

TdlgColorSelection::TdlgColorSelection(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgColorSelection");
    SetCaption(u"Select Color");
    SetTag(2);
    SetBorderStyle(bsDialog);
    SetBorderIcons(kBorderIconSystemMenu);
    SetPosition(poOwnerFormCenter);
    SetShowHint(true);
    SetClientWidth(350);
    SetClientHeight(174);

    BottomPanel = New<TPanel>(this, this, "BottomPanel");
    BottomPanel->SetTag(-1);
    BottomPanel->SetAlign(alBottom);
    BottomPanel->SetHeight(39);
    BottomPanel->SetBevelOuter(bvNone);
    pExtra = New<TPanel>(this, this, "pExtra");
    pExtra->SetTag(-1);
    pExtra->SetAlign(alRight);
    pExtra->SetWidth(175);
    pExtra->SetBevelOuter(bvNone);
    MainPanel = New<TPanel>(this, this, "MainPanel");
    MainPanel->SetTag(-1);
    MainPanel->SetAlign(alClient);
    MainPanel->SetBevelOuter(bvNone);

    OKButton = New<TButton>(this, BottomPanel, "OKButton");
    OKButton->SetTag(3);
    OKButton->SetCaption(u"OK");
    OKButton->SetDefault(true);
    OKButton->SetModalResult(mrOk);
    OKButton->SetBounds(8, 7, 75, 25);
    CancelButton = New<TButton>(this, BottomPanel, "CancelButton");
    CancelButton->SetTag(4);
    CancelButton->SetCaption(u"Cancel");
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetBounds(92, 7, 75, 25);

    alMain = new TActionList(this);
    alMain->SetTag(-1);
    actHitPanel = new TAction(this);
    actHitPanel->SetName("actHitPanel");
    actHitPanel->SetTag(-1);
    actHitPanel->SetActionList(alMain);
    actHitPanel->OnExecute = [this](TObject* sender) { actHitPanelExecute(sender); };
    actDblHitPanel = new TAction(this);
    actDblHitPanel->SetName("actDblHitPanel");
    actDblHitPanel->SetTag(-1);
    actDblHitPanel->SetActionList(alMain);
    actDblHitPanel->OnExecute = [this](TObject* sender) { actDblHitPanelExecute(sender); };

    // Swatch n sits at row n / 8 and column n % 8, so n = 13 is row 1, column 5, on the extra
    // panel. SwatchIndexOf and the selection code depend on this numbering.
    for (int n = 0; n < kSwatchCount; ++n) {
        const int row = n / 8, column = n % 8;
        TWinControl* parent = column < 4 ? MainPanel : pExtra;
        TPanel* swatch = New<TPanel>(this, parent, "Panel" + std::to_string(n));
        swatch->SetTag(-1);
        swatch->SetCaption(u"");
        swatch->SetBevelOuter(bvLowered);
        const int left = column < 4 ? kLeftColumns[column] : kRightColumns[column - 4];
        swatch->SetBounds(left, kRowTops[row], kSwatchWidth, kSwatchHeight);
        // Click handlers call the methods directly with the swatch as sender, which is how the
        // method knows which one was hit.
        swatch->OnClick = [this](TObject* sender) { actHitPanelExecute(sender); };
        swatch->OnDblClick = [this](TObject* sender) { actDblHitPanelExecute(sender); };
        Panels[static_cast<size_t>(n)] = swatch;
    }
    // Each half needs its own frame, because a frame is positioned in the coordinates of its
    // parent panel. Both stay hidden until a swatch is selected.
    for (TShape** frame : {&SelectLeftShape, &SelectRightShape}) {
        TWinControl* parent = frame == &SelectLeftShape ? MainPanel : pExtra;
        *frame = New<TShape>(this, parent, frame == &SelectLeftShape ? "SelectLeftShape" : "SelectRightShape");
        (*frame)->SetTag(-1);
        (*frame)->Brush().Style = bsClear;
        (*frame)->Pen().Color = clBlack;
        (*frame)->Changed();
        (*frame)->SetBounds(0, 0, kFrameWidth, kFrameHeight);
        (*frame)->SetVisible(false);
    }

    // Comes after the controls are created and tagged, since the table rows are matched to
    // controls by Tag.
    LocalizeControls(this, kColorSelectionTable);
}

void TdlgColorSelection::SetMode(int mode) {
    switch (mode) {
    case kMainLightColors:
        halfMode_ = false;
        pExtra->SetVisible(true);
        SetClientWidth(ScaleByPixelsPerInch(kFullWidth, PixelsPerInch()));
        FillSwatches("lightcolor");
        break;
    case kSourceLightColors:
        halfMode_ = true;
        pExtra->SetVisible(false);
        SetClientWidth(ScaleByPixelsPerInch(kHalfWidth, PixelsPerInch()));
        FillSwatches("lightcolor");
        break;
    // Changes neither the width nor halfMode_, so the layout set by an earlier mode, or by the
    // constructor, stays in force.
    case kTileColors:
        FillSwatches("tilecolor");
        break;
    default:
        break;
    }
}

// Pairs table rows in order with the swatches in use. In half mode the even rows go to columns 0
// to 3: row 6 colours Panel3 and row 8 colours Panel8. If the table does not load, or has fewer
// rows than there are swatches, the remaining swatches keep their previous colour and hint.
void TdlgColorSelection::FillSwatches(const char* tableName) {
    std::vector<TPanel*> inUse;
    for (int n = 0; n < kSwatchCount; ++n)
        if (!halfMode_ || n % 8 < 4) inUse.push_back(Panels[static_cast<size_t>(n)]);

    C2DA table{CResRef(tableName)};
    if (!table.Load()) return;
    size_t next = 0;
    for (int row = 0; row < table.m_nNumRows && next < inUse.size(); row += halfMode_ ? 2 : 1) {
        const int red = Channel(table, row, "TOOLSETRED");
        const int green = Channel(table, row, "TOOLSETGREEN");
        const int blue = Channel(table, row, "TOOLSETBLUE");
        TPanel* swatch = inUse[next++];
        // Red is in the lowest byte, then green, then blue: 255, 128, 0 becomes 255 + 32768 =
        // 33023. Channel keeps each part within 0 to 255, so the sum cannot carry over.
        swatch->SetColor(red + green * 256 + blue * 65536);
        swatch->SetHint(plat::rtl::ToUString(std::to_string(red) + ", " + std::to_string(green) + ", " +
                                             std::to_string(blue) + "|"));
    }
}

int TdlgColorSelection::SwatchIndexOf(const TObject* control) const {
    for (int n = 0; n < kSwatchCount; ++n)
        if (Panels[static_cast<size_t>(n)] == control) return n;
    return -1;
}

void TdlgColorSelection::SelectIndex(int n) {
    if (n < 0 || n >= kSwatchCount) return;
    actHitPanelExecute(Panels[static_cast<size_t>(n)]);
}

// The one place where the selection changes. A null sender, a control of another class or a panel
// that is not a swatch leaves the previous selection as it was.
void TdlgColorSelection::actHitPanelExecute(TObject* sender) {
    if (sender == nullptr || !sender->IsExactly<TPanel>()) return;
    const int n = SwatchIndexOf(sender);
    if (n < 0) return;
    TPanel* swatch = Panels[static_cast<size_t>(n)];
    const bool left = n % 8 < 4;
    TShape* shown = left ? SelectLeftShape : SelectRightShape;
    TShape* hidden = left ? SelectRightShape : SelectLeftShape;
    selectedIndex_ = n;
    // Swatch and frame share a parent, so the swatch's own position can be used without
    // conversion.
    shown->SetBounds(swatch->Left() - 4, swatch->Top() - 2, kFrameWidth, kFrameHeight);
    shown->SetVisible(true);
    hidden->SetVisible(false);
    // A copy of the colour, so refilling the swatches through SetMode later does not alter the
    // stored selection.
    selectedColor_ = swatch->Color();
}

// Selects first, so that the index and colour are already set when the dialog closes with OK.
void TdlgColorSelection::actDblHitPanelExecute(TObject* sender) {
    actHitPanelExecute(sender);
    SetModalResult(mrOk);
}

// On false `out` is left untouched, so callers can preset a fallback value; GetColor works the
// same way.
bool TdlgColorSelection::GetIndex(int* out) const {
    if (out == nullptr || selectedIndex_ < 0) return false;
    *out = selectedIndex_;
    return true;
}

bool TdlgColorSelection::GetColor(TColor* out) const {
    if (out == nullptr || selectedIndex_ < 0) return false;
    *out = selectedColor_;
    return true;
}
