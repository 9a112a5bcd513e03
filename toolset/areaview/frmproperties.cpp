#include "areaview/frmproperties.h"

using namespace plat::ui;

TfrmProperties::TfrmProperties(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("frmProperties");
    SetCaption(u"Properties");
    SetBorderStyle(bsDialog);
    SetPosition(poMainFormCenter);
    SetClientWidth(280);
    SetClientHeight(376);

    m_bOK = New<TButton>(this, this, "m_bOK");
    m_bOK->SetCaption(u"OK");
    m_bOK->SetModalResult(mrOk);
    // Enter presses OK and Escape presses Cancel in every property dialog built on this form.
    m_bOK->SetDefault(true);
    m_bOK->SetBounds(112, 343, 75, 25);
    m_bCancel = New<TButton>(this, this, "m_bCancel");
    m_bCancel->SetCaption(u"Cancel");
    m_bCancel->SetModalResult(mrCancel);
    m_bCancel->SetCancel(true);
    m_bCancel->SetBounds(197, 343, 75, 25);
}
