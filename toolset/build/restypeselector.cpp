/*
 * Builds the dialog in code: a panel of radio buttons fills the space above a panel with OK and
 * Cancel. The caller adds types one at a time, may preselect one, and asks for the selection once
 * the form is closed. The selection is not stored separately; it is read from the radio buttons
 * through the list that pairs each button with its type. A double click on a radio button acts as
 * a click on OK.
 */
#include "build/restypeselector.h"

#include "plat/rtl/sysutils.h"
#include "services/localize.h"
#include "services/tlkstrings.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

const LocalizationEntry kLocalization[] = {
    {0, 0, 0}, {-1, -1, -1}, {7889, -1, -1}, {5197, 7205, 7206}, {67, 7207, 7208},
};

constexpr int kRowHeight = 25;

// 0xFFFFFFFF means that the type has no caption here; AddType then leaves the button's caption
// unset.
uint32_t CaptionOfType(uint16_t type) {
    switch (type) {
        case 2027: return 7241;
        case 2042: return 62019;
        case 2044: return 6591;
        default: return 0xFFFFFFFF;
    }
}

}  // namespace

TdlgResTypeSelector::TdlgResTypeSelector(plat::rtl::TComponent* owner) : TForm(owner) {
    SetName("dlgResTypeSelector");
    SetCaption(u"Resource Type Selection");
    SetTag(2);
    SetBorderStyle(bsDialog);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(275);
    SetClientHeight(96);

    pButtonPanel = New<TPanel>(this, this, "pButtonPanel");
    pButtonPanel->SetTag(1);
    pButtonPanel->SetAlign(alBottom);
    pButtonPanel->SetHeight(41);
    pButtonPanel->SetBevelOuter(bvNone);
    OK = New<TButton>(this, pButtonPanel, "OK");
    OK->SetTag(3);
    OK->SetBounds(112, 8, 75, 25);
    OK->SetAnchors(akRight | akBottom);
    OK->SetDefault(true);
    bCancel = New<TButton>(this, pButtonPanel, "bCancel");
    bCancel->SetTag(4);
    bCancel->SetBounds(192, 8, 75, 25);
    bCancel->SetAnchors(akRight | akBottom);
    bCancel->SetCancel(true);
    pRadioButtons = New<TPanel>(this, this, "pRadioButtons");
    pRadioButtons->SetTag(1);
    pRadioButtons->SetAlign(alClient);
    pRadioButtons->SetBevelOuter(bvNone);

    // No radio button exists yet at this point, so AddType has to caption the ones it makes later.
    LocalizeControls(this, kLocalization);
    OK->OnClick = [this](TObject*) { SetModalResult(mrOk); };
    bCancel->OnClick = [this](TObject*) { SetModalResult(mrCancel); };
}

TdlgResTypeSelector::~TdlgResTypeSelector() { entries.clear(); }

void TdlgResTypeSelector::AddType(uint16_t type) {
    if (IndexOfType(type) >= 0) return;
    const int n = static_cast<int>(entries.size());
    // n is the number of rows before the new one. With a button panel 41 high, the third type (n =
    // 2) gives a client height of 50 + 41 + 50 = 141; its button runs from 75 to 92, inside the
    // 100 left above the panel.
    SetClientHeight(n * kRowHeight + pButtonPanel->Height() + 50);
    auto* radio = New<TRadioButton>(this, pRadioButtons);
    radio->SetTag(-1);  // its caption comes from the type
    radio->SetBounds(10, n * kRowHeight + kRowHeight, pRadioButtons->Width() - 20, 17);
    const uint32_t caption = CaptionOfType(type);
    if (caption != 0xFFFFFFFF) radio->SetCaption(plat::rtl::ToUString(GetTlkString(caption).Text()));
    radio->OnDblClick = [this](TObject* s) { RadioDblClick(s); };
    entries.push_back({radio, type});
}

int TdlgResTypeSelector::SelectType(uint16_t type) {
    const int index = IndexOfType(type);
    // The result equals `type` only if that type is now selected; otherwise it may also be -1.
    if (index < 0) return GetSelectedType();
    entries[static_cast<size_t>(index)].Radio->SetChecked(true);
    return type;
}

int TdlgResTypeSelector::GetSelectedType() const {
    for (const Entry& entry : entries)
        if (entry.Radio->Checked()) return entry.Type;
    return -1;
}

int TdlgResTypeSelector::IndexOfType(uint16_t type) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Type == type) return static_cast<int>(i);
    return -1;
}

void TdlgResTypeSelector::RadioDblClick(TObject*) { OK->Click(); }
