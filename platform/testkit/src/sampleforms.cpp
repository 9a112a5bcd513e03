/*
 * Builds two forms with fixed sample content: a small properties dialog and a large gallery of
 * control kinds. Each constructor creates its controls in code, owned by the form and placed under
 * a parent, with shared helpers for the recurring pairs and groups. The order of the calls
 * matters, since containers must exist before their contents and items before an index selects one
 * of them.
 */
#include "plat/testkit/sampleforms.h"

#include <string>

namespace plat::testkit {

using namespace plat::ui;

namespace {

TMenuItem* AddMenuItem(TComponent* owner, TMenuItem* parent, const char16_t* caption) {
    auto* item = new TMenuItem(owner);
    item->SetCaption(caption);
    parent->Add(item);
    return item;
}

TToolButton* AddToolButton(TComponent* owner, TToolBar* bar, const char* name, const char16_t* caption,
                           TToolButtonStyle style = tbsButton) {
    auto* button = New<TToolButton>(owner, bar, name);
    button->SetCaption(caption);
    button->SetStyle(style);
    return button;
}

// A control of a kind whose caption is all it needs.
template <class T> T* Captioned(TComponent* owner, TWinControl* parent, const char* name, const char16_t* caption) {
    T* control = New<T>(owner, parent, name);
    control->SetCaption(caption);
    return control;
}

// Index 0 is selected after the items are added, so the list must not be empty: with Mill, Tower
// and Tavern it opens on Mill.
TComboBox* AddPickList(TComponent* owner, TWinControl* parent, const char* name,
                       std::initializer_list<const char16_t*> items) {
    auto* combo = New<TComboBox>(owner, parent, name);
    combo->SetStyle(csDropDownList);
    for (const char16_t* item : items) combo->Items().Add(item);
    combo->SetItemIndex(0);
    return combo;
}

// The "Mode" group of two radio buttons, the first checked.
TGroupBox* AddModeGroup(TComponent* owner, TWinControl* parent, TRadioButton*& fast, TRadioButton*& safe) {
    auto* group = Captioned<TGroupBox>(owner, parent, "gbMode", u"Mode");
    fast = Captioned<TRadioButton>(owner, group, "rbFast", u"Fast");
    fast->SetChecked(true);
    safe = Captioned<TRadioButton>(owner, group, "rbSafe", u"Safe");
    return group;
}

// Creates the label before the control, so that the two are neighbours in the parent's creation
// order. The label comes back through the reference, the control as the result.
template <class T> T* Labelled(TComponent* owner, TWinControl* parent, TLabel*& label, const char* labelName,
                               const char16_t* caption, const char* name) {
    label = Captioned<TLabel>(owner, parent, labelName, caption);
    return New<T>(owner, parent, name);
}

}  // namespace

// Only a few widths and the bottom alignment of the button panel are set; no control gets explicit
// coordinates, so the arrangement is left to the UI library.
TfrmSample::TfrmSample(TComponent* owner) : TForm(owner) {
    SetName("frmSample");
    SetCaption(u"Sample Properties");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    eName = Labelled<TEdit>(this, this, lName, "lName", u"&Name:", "eName");
    eName->SetText(u"Old Mill");
    lKind = Captioned<TLabel>(this, this, "lKind", u"Kind of building:");
    cbKind = AddPickList(this, this, "cbKind", {u"Mill", u"Tower", u"Tavern"});
    eCount = Labelled<TEdit>(this, this, lCount, "lCount", u"Floors:", "eCount");
    udCount = New<TUpDown>(this, this, "udCount");
    udCount->SetAssociate(eCount);
    udCount->SetPosition(2);
    bBrowse = Captioned<TButton>(this, this, "bBrowse", u"...");
    bBrowse->SetWidth(24);
    xbEnabled = Captioned<TCheckBox>(this, this, "xbEnabled", u"Enabled in the game");
    xbEnabled->SetChecked(true);
    pcMain = New<TPageControl>(this, this, "pcMain");
    // A tab sheet starts without a parent and joins its page control through SetPageControl, while
    // the form still owns it. General joins first, then Contents.
    tsGeneral = Captioned<TTabSheet>(this, nullptr, "tsGeneral", u"General");
    tsGeneral->SetPageControl(pcMain);
    tsList = Captioned<TTabSheet>(this, nullptr, "tsList", u"Contents");
    tsList->SetPageControl(pcMain);
    gbMode = AddModeGroup(this, tsGeneral, rbFast, rbSafe);
    lNote = New<TLabel>(this, tsGeneral, "lNote");
    lNote->SetWordWrap(true);
    lNote->SetCaption(u"A long note that wraps inside the page so that the layout of wrapped labels can be seen.");
    pbProgress = New<TProgressBar>(this, tsGeneral, "pbProgress");
    pbProgress->SetPosition(40);
    lbItems = New<TListBox>(this, tsList, "lbItems");
    for (const char16_t* i : {u"Barrel", u"Crate", u"Sack"}) lbItems->Items().Add(i);
    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetAlign(alBottom);
    pButtons->SetBevelOuter(bvNone);
    bOK = Captioned<TButton>(this, pButtons, "bOK", u"OK");
    bOK->SetDefault(true);
    // OK and Cancel each carry a modal result, by which a modal run of the form can end; Help is
    // given none.
    bOK->SetModalResult(mrOk);
    bCancel = Captioned<TButton>(this, pButtons, "bCancel", u"Cancel");
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    bHelp = Captioned<TButton>(this, pButtons, "bHelp", u"&Help");
}


// The client area is divided by alignment: bars at the top, the tree (160 wide) at the left, the
// basic controls (270) at the right, and pRight takes what remains. Of 960 pixels that leaves 530,
// less the two splitters.
TfrmGallery::TfrmGallery(TComponent* owner) : TForm(owner) {
    SetName("frmGallery");
    SetCaption(u"Control Gallery");
    SetPosition(poScreenCenter);
    SetClientWidth(960);
    SetClientHeight(780);

    mmMain = new TMainMenu(this);
    TMenuItem* file = AddMenuItem(this, mmMain->Items(), u"&File");
    AddMenuItem(this, file, u"&New");
    AddMenuItem(this, file, u"&Open...");
    AddMenuItem(this, file, u"-");
    AddMenuItem(this, file, u"E&xit");
    TMenuItem* view = AddMenuItem(this, mmMain->Items(), u"&View");
    AddMenuItem(this, view, u"&Grid")->SetChecked(true);
    AddMenuItem(this, mmMain->Items(), u"&Help");
    SetMenu(mmMain);

    cbBars = New<TControlBar>(this, this, "cbBars");
    cbBars->SetAlign(alTop);
    tbMain = New<TToolBar>(this, cbBars, "tbMain");
    tbMain->SetShowCaptions(true);
    tbMain->SetCaption(u"File");
    tbNew = AddToolButton(this, tbMain, "tbNew", u"New");
    tbOpen = AddToolButton(this, tbMain, "tbOpen", u"Open");
    tbSep = AddToolButton(this, tbMain, "tbSep", u"", tbsDivider);
    tbPaint = AddToolButton(this, tbMain, "tbPaint", u"Paint", tbsCheck);
    tbPaint->SetGrouped(true);
    // Paint and Select are grouped check buttons, of which Paint starts down; Grid and Fog are not
    // grouped, so each keeps its own state.
    tbPaint->SetDown(true);
    tbSelect = AddToolButton(this, tbMain, "tbSelect", u"Select", tbsCheck);
    tbSelect->SetGrouped(true);
    tbMain->SetWidth(230);
    tbView = New<TToolBar>(this, cbBars, "tbView");
    tbView->SetShowCaptions(true);
    tbView->SetCaption(u"View");
    tbGrid = AddToolButton(this, tbView, "tbGrid", u"Grid", tbsCheck);
    tbGrid->SetDown(true);
    tbFog = AddToolButton(this, tbView, "tbFog", u"Fog", tbsCheck);
    tbView->SetWidth(100);

    sbMain = New<TStatusBar>(this, this, "sbMain");
    sbMain->AddPanel()->SetText(u"Area: Harbour");
    sbMain->Panels(0)->SetWidth(160);
    sbMain->AddPanel()->SetText(u"12 objects");

    tvAreas = New<TTreeView>(this, this, "tvAreas");
    tvAreas->SetAlign(alLeft);
    tvAreas->SetWidth(160);
    TTreeNode* areas = tvAreas->Items().Add(nullptr, u"Areas");
    tvAreas->Items().AddChild(areas, u"Harbour");
    tvAreas->Items().AddChild(areas, u"Old Mill");
    TTreeNode* scripts = tvAreas->Items().Add(nullptr, u"Scripts");
    // Enough scripts that the tree shows its scroll bar.
    for (int i = 1; i <= 60; ++i) {
        UString name = u"script_";
        // Widens the ASCII digits one at a time, giving script_1 to script_60.
        for (char c : std::to_string(i)) name += char16_t(c);
        tvAreas->Items().AddChild(scripts, name);
    }
    // Both roots are expanded after their children exist, and the selection falls on Harbour, the
    // first child added.
    areas->Expand(false);
    scripts->Expand(false);
    tvAreas->SetSelected(areas->getFirstChild());
    spLeft = New<TSplitter>(this, this, "spLeft");
    spLeft->SetAlign(alLeft);

    // The basic controls, in labelled flow rows.
    pBasics = New<TPanel>(this, this, "pBasics");
    pBasics->SetAlign(alRight);
    pBasics->SetWidth(270);
    pBasics->SetBevelOuter(bvNone);
    spRight = New<TSplitter>(this, this, "spRight");
    spRight->SetAlign(alRight);
    eName = Labelled<TEdit>(this, pBasics, lName, "lName", u"&Name:", "eName");
    eName->SetText(u"Old Mill");
    meTime = Labelled<TMaskEdit>(this, pBasics, lTime, "lTime", u"Opens at:", "meTime");
    meTime->SetEditMask(u"!90:00;1;_");
    meTime->SetText(u"08:30");
    lKind = Captioned<TLabel>(this, pBasics, "lKind", u"Kind:");
    cbKind = AddPickList(this, pBasics, "cbKind", {u"Placeables", u"Doors"});
    eCount = Labelled<TEdit>(this, pBasics, lCount, "lCount", u"Floors:", "eCount");
    udCount = New<TUpDown>(this, pBasics, "udCount");
    udCount->SetAssociate(eCount);
    udCount->SetPosition(2);
    xbShowAll = Captioned<TCheckBox>(this, pBasics, "xbShowAll", u"Show all");
    xbShowAll->SetChecked(true);
    gbMode = AddModeGroup(this, pBasics, rbFast, rbSafe);
    rgLight = Captioned<TRadioGroup>(this, pBasics, "rgLight", u"Light");
    rgLight->SetColumns(2);
    for (const char16_t* l : {u"Day", u"Night"}) rgLight->Items().Add(l);
    rgLight->SetItemIndex(1);
    trZoom = New<TTrackBar>(this, pBasics, "trZoom");
    // The maximum comes first so that position 4 lies within the range when it is set.
    trZoom->SetMax(10);
    trZoom->SetPosition(4);
    pbLoad = New<TProgressBar>(this, pBasics, "pbLoad");
    pbLoad->SetPosition(60);
    lbItems = New<TListBox>(this, pBasics, "lbItems");
    for (const char16_t* i : {u"Barrel", u"Crate", u"Sack"}) lbItems->Items().Add(i);
    lbItems->SetItemIndex(1);
    clbFlags = New<TCheckListBox>(this, pBasics, "clbFlags");
    for (const char16_t* f : {u"Plot item", u"Stolen", u"Cursed"}) clbFlags->Items().Add(f);
    // Rows are addressed by index and must exist by now: 0 ticks "Plot item", just as 1 picked
    // Crate in the list above.
    clbFlags->SetChecked(0, true);
    mNotes = New<TMemo>(this, pBasics, "mNotes");
    mNotes->SetText(u"Notes for the designer.\r\nA second line.");
    bApply = Captioned<TButton>(this, pBasics, "bApply", u"Apply");
    bbClose = New<TBitBtn>(this, pBasics, "bbClose");
    bbClose->SetKind(bkClose);

    pRight = New<TPanel>(this, this, "pRight");
    pRight->SetAlign(alClient);
    pRight->SetBevelOuter(bvNone);
    lvObjects = New<TListView>(this, pRight, "lvObjects");
    lvObjects->SetAlign(alTop);
    lvObjects->SetHeight(110);
    lvObjects->SetCheckboxes(true);
    lvObjects->AddColumn(u"Name", 140);
    lvObjects->AddColumn(u"Tag", 160);
    for (const char16_t* name : {u"Chair", u"Barrel", u"Lantern"}) {
        TListItem* item = lvObjects->Items().Add();
        item->SetCaption(name);
        // The first sub-item fills the second column, Tag: Chair gets Chair_01.
        item->SubItems().Add(UString(name) + u"_01");
    }
    // Barrel is ticked and Chair selected, so the two states show on different rows.
    lvObjects->Items()[1]->SetChecked(true);
    lvObjects->Items()[0]->SetSelected(true);
    sgTable = New<TStringGrid>(this, pRight, "sgTable");
    sgTable->SetAlign(alTop);
    // Twelve rows of 17 pixels need 204, more than twice this height.
    sgTable->SetHeight(92);
    sgTable->SetColCount(5);
    sgTable->SetRowCount(12);  // more rows than fit: the grid scrolls
    sgTable->SetDefaultRowHeight(17);
    // Adding c to the character '0' works for single digits only, which columns 1 to 4 are; row
    // numbers reach 11 and so go through to_string. Cell (0, 0) stays empty.
    for (int c = 1; c < 5; ++c) sgTable->SetCells(c, 0, UString(u"Col ") + char16_t(u'0' + c));
    for (int r = 1; r < 12; ++r) {
        UString number;
        for (char c : std::to_string(r)) number += char16_t(c);
        sgTable->SetCells(0, r, number);
    }
    sgTable->SetCells(1, 1, u"Label");
    sgTable->SetCells(2, 1, u"****");

    pcViews = New<TPageControl>(this, pRight, "pcViews");
    pcViews->SetAlign(alClient);
    tsDrawing = Captioned<TTabSheet>(this, nullptr, "tsDrawing", u"Drawing");
    tsDrawing->SetPageControl(pcViews);
    tsAbout = Captioned<TTabSheet>(this, nullptr, "tsAbout", u"About");
    tsAbout->SetPageControl(pcViews);
    pbSwatch = New<TPaintBox>(this, tsDrawing, "pbSwatch");
    pbSwatch->SetAlign(alLeft);
    pbSwatch->SetWidth(90);
    // Runs when the box is painted, not here, and reaches the canvas through the captured form,
    // which must therefore outlive the handler. The shapes fit the box's width of 90, as the
    // circle and the triangle both end at x = 80. The brush is cleared last because both shapes
    // need a fill, while the text should have none behind it.
    pbSwatch->OnPaint = [this](TObject*) {
        TCanvas& canvas = pbSwatch->Canvas();
        canvas.Brush().Color = RGB(200, 60, 40);
        canvas.Ellipse(Rect(8, 8, 80, 80));
        canvas.Brush().Color = RGB(40, 120, 200);
        canvas.Polygon({{10, 140}, {45, 90}, {80, 140}});
        canvas.Brush().Style = bsClear;
        canvas.TextOut(10, 150, u"Paint box");
    };
    glView = New<TGLHost>(this, tsDrawing, "glView");
    glView->SetAlign(alRight);
    glView->SetWidth(170);
    sbxShapes = New<TScrollBox>(this, tsDrawing, "sbxShapes");
    sbxShapes->SetAlign(alClient);
    shMarker = New<TShape>(this, sbxShapes, "shMarker");
    shMarker->SetShape(stRoundRect);
    shMarker->Brush().Color = RGB(250, 200, 60);
    // The brush colour is written straight into a field, so Changed has to tell the shape about
    // it.
    shMarker->Changed();
    shMarker->SetBounds(8, 8, 60, 40);
    imgIcon = New<TImage>(this, sbxShapes, "imgIcon");
    TBitmap& icon = imgIcon->Picture().Bitmap();
    // The bitmap needs its size before anything is drawn on it. The white square runs from 8 to
    // 24, which leaves a green border of 8 pixels on each side of the 32.
    icon.SetSize(32, 32);
    icon.Canvas().Brush().Color = RGB(60, 160, 90);
    icon.Canvas().FillRect(Rect(0, 0, 32, 32));
    icon.Canvas().Brush().Color = clWhite;
    icon.Canvas().FillRect(Rect(8, 8, 24, 24));
    // The drawing went straight to the bitmap's canvas, so the picture is told once it is
    // finished.
    imgIcon->Picture().Changed();
    imgIcon->SetBounds(80, 12, 32, 32);
    bvLine = New<TBevel>(this, sbxShapes, "bvLine");
    bvLine->SetShape(bsTopLine);
    // Positions in this box are set by hand and must not collide: the shape ends at y = 48 and the
    // icon at 44, the line spans 58 to 62, the text 70 to 87 and the button 96 to 119.
    bvLine->SetBounds(8, 58, 200, 4);
    stInfo = Captioned<TStaticText>(this, sbxShapes, "stInfo", u"Static text");
    stInfo->SetBounds(8, 70, 120, 17);
    spbPick = Captioned<TSpeedButton>(this, sbxShapes, "spbPick", u"Pick");
    spbPick->SetBounds(8, 96, 60, 23);
    lAbout = New<TLabel>(this, tsAbout, "lAbout");
    lAbout->SetWordWrap(true);
    // No active page is set in this constructor; the text relies on Drawing, the first page
    // joined, being the one in front.
    lAbout->SetCaption(u"The About page is hidden behind the Drawing page.");
}

}  // namespace plat::testkit
