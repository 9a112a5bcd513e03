// The About box: the application, the game version it works with, the
// editor's build and the installed expansions.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgAbout : public plat::ui::TForm {
    PLAT_CLASS(TdlgAbout, plat::ui::TForm)
public:
    // Filled from the program's build string and the installed expansions.
    TdlgAbout(plat::rtl::TComponent* owner, const CExoString& text);
    // The version and expansion texts for a build string and an expansion mask.
    void FillTexts(const CExoString& build, uint16_t expansions);

    plat::ui::TLabel *lApplicationName, *lInternal, *lVersionGame, *lVersionToolset, *lKeyFileString,
        *lExpansionPacks;
    plat::ui::TMemo* mExpansionPacks;
    plat::ui::TButton* bOK;
};
