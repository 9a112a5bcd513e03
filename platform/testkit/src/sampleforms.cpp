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

}  // namespace plat::testkit
