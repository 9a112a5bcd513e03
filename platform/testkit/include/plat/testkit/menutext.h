// The texts a form's menu bar shows, as a person opening its menus reads them.
#pragma once
#include <vector>

#include "plat/rtl/strings.h"
#include "plat/ui/forms.h"

namespace plat::testkit {

// Every item's text in the form's menu bar and its menus, depth first: the caption with its
// '&' mnemonic markers, then a tab and the shortcut text when the item shows one.
std::vector<rtl::UString> ShownMenuTexts(const ui::TCustomForm* form);

}  // namespace plat::testkit
