// The strip along the bottom edge of a dialog that holds its closing buttons.
#pragma once
#include <string_view>

#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"

inline plat::ui::TPanel* NewButtonStrip(plat::ui::TForm* form, std::string_view name) {
    auto* strip = plat::ui::New<plat::ui::TPanel>(form, form, name);
    strip->SetTag(-1);
    strip->SetCaption(u"");
    strip->SetAlign(plat::ui::alBottom);
    strip->SetHeight(41);
    strip->SetBevelOuter(plat::ui::bvNone);
    return strip;
}
