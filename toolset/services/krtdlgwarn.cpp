/*
 * Lays out a warning box with a wrapped text, a check box and three answer buttons. Each button
 * carries its modal result, so none needs a click handler here. The constructor localizes the
 * captions and then restores the access letters of Yes and No; FormShow picks the focus and beeps
 * at each showing.
 */
#include "services/krtdlgwarn.h"

#include "services/localize.h"

using namespace plat::ui;

namespace {

const LocalizationEntry kWarningTable[] = {
    {0, 0, 0}, {-1, -1, -1}, {5197, 7205, 7206}, {7824, -1, -1}, {7825, -1, -1}, {67274, -1, -1},
};

TButton* MakeButton(TdlgWarning* form, const char* name, int left, TModalResult result, intptr_t tag) {
    auto* b = New<TButton>(form, form, name);
    b->SetBounds(left, 56, 75, 25);
    b->SetAnchors(akLeft | akBottom);
    b->SetModalResult(result);
    b->SetTag(tag);
    return b;
}

}  // namespace

TdlgWarning::TdlgWarning(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgWarning");
    SetTag(1);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(414);
    SetClientHeight(86);
    lWarning = New<TLabel>(this, this, "lWarning");
    lWarning->SetTag(-1);
    lWarning->SetWordWrap(true);
    lWarning->SetBounds(6, 8, 402, 13);
    xbNoDisplay = New<TCheckBox>(this, this, "xbNoDisplay");
    xbNoDisplay->SetCaption(u"Never warn again");
    xbNoDisplay->SetTag(5);
    xbNoDisplay->SetBounds(6, 60, 118, 17);
    xbNoDisplay->SetAnchors(akLeft | akBottom);
    bYes = MakeButton(this, "bYes", 128, mrYes, 3);
    // bOk covers 160 to 235 and so overlaps bYes (128 to 203) and bNo (216 to 291): it cannot
    // stand beside them.
    bOk = MakeButton(this, "bOk", 160, mrOk, 2);
    bNo = MakeButton(this, "bNo", 216, mrNo, 4);
    bOk->SetDefault(true);
    OnShow = [this](plat::rtl::TObject* s) { FormShow(s); };
    // Must come before the KeepAccessLetter calls, which start from the captions as they stand by
    // then.
    LocalizeControls(this, kWarningTable);
    // The answers keep the letters of the program's other question boxes; the check box takes a
    // free one.
    bYes->SetCaption(KeepAccessLetter(u"&Yes", bYes->Caption()));
    bNo->SetCaption(KeepAccessLetter(u"&No", bNo->Caption()));
}

void TdlgWarning::FormShow(plat::rtl::TObject*) {
    // No takes the focus when it is offered, otherwise bOk does.
    if (bNo->Visible()) bNo->SetFocus();
    else bOk->SetFocus();
    Beep();
}
