#include "plat/testkit/sampleforms.h"

namespace plat::testkit {

using namespace plat::ui;

TfrmSample::TfrmSample(TComponent* owner) : TForm(owner) {
    SetName("frmSample");
    SetCaption(u"Sample Properties");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(420);
    lName = New<TLabel>(this, this, "lName");
    lName->SetCaption(u"&Name:");
    eName = New<TEdit>(this, this, "eName");
    eName->SetText(u"Old Mill");
    lKind = New<TLabel>(this, this, "lKind");
    lKind->SetCaption(u"Kind of building:");
    cbKind = New<TComboBox>(this, this, "cbKind");
    cbKind->SetStyle(csDropDownList);
    for (const char16_t* k : {u"Mill", u"Tower", u"Tavern"}) cbKind->Items().Add(k);
    cbKind->SetItemIndex(0);
    lCount = New<TLabel>(this, this, "lCount");
    lCount->SetCaption(u"Floors:");
    eCount = New<TEdit>(this, this, "eCount");
    udCount = New<TUpDown>(this, this, "udCount");
    udCount->SetAssociate(eCount);
    udCount->SetPosition(2);
    bBrowse = New<TButton>(this, this, "bBrowse");
    bBrowse->SetCaption(u"...");
    bBrowse->SetWidth(24);
    xbEnabled = New<TCheckBox>(this, this, "xbEnabled");
    xbEnabled->SetCaption(u"Enabled in the game");
    xbEnabled->SetChecked(true);
    pcMain = New<TPageControl>(this, this, "pcMain");
    tsGeneral = New<TTabSheet>(this, nullptr, "tsGeneral");
    tsGeneral->SetCaption(u"General");
    tsGeneral->SetPageControl(pcMain);
    tsList = New<TTabSheet>(this, nullptr, "tsList");
    tsList->SetCaption(u"Contents");
    tsList->SetPageControl(pcMain);
    gbMode = New<TGroupBox>(this, tsGeneral, "gbMode");
    gbMode->SetCaption(u"Mode");
    rbFast = New<TRadioButton>(this, gbMode, "rbFast");
    rbFast->SetCaption(u"Fast");
    rbFast->SetChecked(true);
    rbSafe = New<TRadioButton>(this, gbMode, "rbSafe");
    rbSafe->SetCaption(u"Safe");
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
    bOK = New<TButton>(this, pButtons, "bOK");
    bOK->SetCaption(u"OK");
    bOK->SetDefault(true);
    bOK->SetModalResult(mrOk);
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetCaption(u"Cancel");
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);
    bHelp = New<TButton>(this, pButtons, "bHelp");
    bHelp->SetCaption(u"&Help");
}

TfrmGallery::TfrmGallery(TComponent* owner) : TForm(owner) {
    SetName("frmGallery");
    SetCaption(u"Control Gallery");
    SetPosition(poScreenCenter);
    SetClientWidth(640);
    SetClientHeight(420);

    tbMain = New<TToolBar>(this, this, "tbMain");
    tbMain->SetAlign(alTop);
    tbMain->SetShowCaptions(true);
    tbNew = New<TToolButton>(this, tbMain, "tbNew");
    tbNew->SetCaption(u"New");
    tbOpen = New<TToolButton>(this, tbMain, "tbOpen");
    tbOpen->SetCaption(u"Open");
    tbSep = New<TToolButton>(this, tbMain, "tbSep");
    tbSep->SetStyle(tbsDivider);
    tbPaint = New<TToolButton>(this, tbMain, "tbPaint");
    tbPaint->SetCaption(u"Paint");
    tbPaint->SetStyle(tbsCheck);
    tbPaint->SetGrouped(true);
    tbPaint->SetDown(true);
    tbSelect = New<TToolButton>(this, tbMain, "tbSelect");
    tbSelect->SetCaption(u"Select");
    tbSelect->SetStyle(tbsCheck);
    tbSelect->SetGrouped(true);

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
    tvAreas->Items().AddChild(scripts, u"on_enter");
    areas->Expand(false);
    tvAreas->SetSelected(areas->getFirstChild());

    pRight = New<TPanel>(this, this, "pRight");
    pRight->SetAlign(alClient);
    pRight->SetBevelOuter(bvNone);
    lvObjects = New<TListView>(this, pRight, "lvObjects");
    lvObjects->SetAlign(alTop);
    lvObjects->SetHeight(110);
    lvObjects->SetCheckboxes(true);
    lvObjects->AddColumn(u"Name", 140);
    lvObjects->AddColumn(u"Tag", 120);
    for (const char16_t* name : {u"Chair", u"Barrel", u"Lantern"}) {
        TListItem* item = lvObjects->Items().Add();
        item->SetCaption(name);
        item->SubItems().Add(UString(name) + u"_01");
    }
    lvObjects->Items()[1]->SetChecked(true);
    lvObjects->Items()[0]->SetSelected(true);
    sgTable = New<TStringGrid>(this, pRight, "sgTable");
    sgTable->SetAlign(alTop);
    sgTable->SetHeight(92);
    sgTable->SetColCount(4);
    sgTable->SetRowCount(4);
    sgTable->SetDefaultRowHeight(17);
    for (int c = 1; c < 4; ++c) sgTable->SetCells(c, 0, UString(u"Col ") + char16_t(u'0' + c));
    for (int r = 1; r < 4; ++r) sgTable->SetCells(0, r, UString(1, char16_t(u'0' + r)));
    sgTable->SetCells(1, 1, u"Label");
    sgTable->SetCells(2, 1, u"****");

    pBottom = New<TPanel>(this, pRight, "pBottom");
    pBottom->SetAlign(alClient);
    pBottom->SetBevelOuter(bvNone);
    pbSwatch = New<TPaintBox>(this, pBottom, "pbSwatch");
    pbSwatch->SetAlign(alLeft);
    pbSwatch->SetWidth(90);
    pbSwatch->OnPaint = [this](TObject*) {
        TCanvas& canvas = pbSwatch->Canvas();
        canvas.Brush().Color = RGB(200, 60, 40);
        canvas.Ellipse(Rect(8, 8, 80, 80));
        canvas.Brush().Color = RGB(40, 120, 200);
        canvas.Polygon({{10, 140}, {45, 90}, {80, 140}});
        canvas.Brush().Style = bsClear;
        canvas.TextOut(10, 150, u"Paint box");
    };
    glView = New<TGLHost>(this, pBottom, "glView");
    glView->SetAlign(alRight);
    glView->SetWidth(150);
    eFilter = New<TEdit>(this, pBottom, "eFilter");
    eFilter->SetText(u"chair");
    cbKind = New<TComboBox>(this, pBottom, "cbKind");
    cbKind->SetStyle(csDropDownList);
    for (const char16_t* k : {u"Placeables", u"Doors"}) cbKind->Items().Add(k);
    cbKind->SetItemIndex(0);
    xbShowAll = New<TCheckBox>(this, pBottom, "xbShowAll");
    xbShowAll->SetCaption(u"Show all");
    bApply = New<TButton>(this, pBottom, "bApply");
    bApply->SetCaption(u"Apply");
}

}  // namespace plat::testkit
