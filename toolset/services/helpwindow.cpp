/*
 * Builds the help window in code, fills it from the talk table and replaces it on demand. The
 * constructor takes the bounds from KRTOptions and the destructor puts them back, so a replacement
 * opens where the old window stood. The StrRef on show is kept beside the text, which lets
 * RecreateHelpWindow ask for the same text again.
 */
#include "services/helpwindow.h"

#include "plat/rtl/sysutils.h"
#include "plat/ui/bars.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/stdctrls.h"
#include "services/krtoptions.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

TfrmHelp* frmHelp = nullptr;

namespace {

const LocalizationEntry kHelpTable[] = {
    {0, 0, 0}, {-1, -1, -1}, {7906, -1, -1}, {71, -1, -1},
};

}  // namespace

TfrmHelp::TfrmHelp(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("frmHelp");
    SetTag(2);
    SetFormStyle(fsStayOnTop);
    TSizeConstraints limits;
    limits.MinWidth = 320;
    limits.MinHeight = 240;
    SetConstraints(limits);

    pControl = New<TPanel>(this, this, "pControl");
    pControl->SetTag(1);
    pControl->SetAlign(alBottom);
    pControl->SetHeight(37);
    pControl->SetBevelOuter(bvNone);
    bClose = New<TButton>(this, pControl, "bClose");
    bClose->SetTag(3);
    bClose->SetCancel(true);
    bClose->SetBounds(8, 6, 75, 25);
    bClose->OnClick = [this](plat::rtl::TObject* sender) { bCloseClick(sender); };

    pHelp = New<TPanel>(this, this, "pHelp");
    pHelp->SetAlign(alClient);
    pHelp->SetBevelOuter(bvNone);
    tbHelp = New<TToolBar>(this, pHelp, "tbHelp");
    tbHelp->SetTag(1);
    tbHelp->SetAlign(alTop);
    mHelp = New<TMemo>(this, pHelp, "mHelp");
    mHelp->SetTag(1);
    mHelp->SetAlign(alClient);
    mHelp->SetReadOnly(true);
    mHelp->SetScrollBars(ssVertical);

    LocalizeControls(this, kHelpTable);
    if (KRTOptions) SetBounds(KRTOptions->HelpLeft, KRTOptions->HelpTop, KRTOptions->HelpWidth, KRTOptions->HelpHeight);
    helpStrRef_ = -1;
    SetBorderStyle(bsSizeable);
}

TfrmHelp::~TfrmHelp() {
    // KRTOptions can be null here, and the bounds are then dropped.
    if (KRTOptions) {
        KRTOptions->HelpWidth = Width();
        KRTOptions->HelpHeight = Height();
        KRTOptions->HelpLeft = Left();
        KRTOptions->HelpTop = Top();
    }
    // The test keeps the destruction of some other TfrmHelp from clearing the pointer to the
    // current one.
    if (frmHelp == this) frmHelp = nullptr;
}

void TfrmHelp::ShowHelp(int32_t strRef) {
    CExoString text = StripCarriageReturns(GetTlkString(static_cast<uint32_t>(strRef)));
    mHelp->SetText(plat::rtl::ToUString(text.Text()));
    helpStrRef_ = strRef;
}

void TfrmHelp::bCloseClick(plat::rtl::TObject*) { Hide(); }

void RecreateHelpWindow() {
    if (!frmHelp || !Application) return;
    // Visibility and StrRef are read before Free, since the old window is gone afterwards.
    const bool visible = frmHelp->Visible();
    const int32_t strRef = frmHelp->GetHelpStrRef();
    // Free must precede CreateForm: the destructor stores the bounds that the new constructor
    // reads.
    frmHelp->Free();
    Application->CreateForm(frmHelp);
    frmHelp->ShowHelp(strRef);
    if (visible) frmHelp->Show();
}
