// "Area Statistics": how much memory the 3-D engine holds for models (with the live engine
// objects) and for textures, in thousands of bytes, as a snapshot taken when it is filled.
#pragma once

#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgSystemUsage : public plat::ui::TForm {
    PLAT_CLASS(TdlgSystemUsage, plat::ui::TForm)
public:
    explicit TdlgSystemUsage(plat::rtl::TComponent* owner);

    // Fills the two values from the engine's counters.
    void ShowUsage();

    plat::ui::TLabel *lModel, *lModelSize, *lTexture, *lTextureSize;
    plat::ui::TButton* bDone;
};
