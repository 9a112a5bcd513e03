// The blueprint mode the door and placeable dialogs share: the palette category, the area the
// instance update reaches, and the steps of OK that save a blueprint.
#include "dialogs/blueprintdialog_internal.h"
#include "dialogs/blueprintresref.h"
#include "dialogs/dlgsituated.h"
#include "dialogs/frasituatedadvanced.h"
#include "dialogs/situatedframes_internal.h"
#include "exobase/exoresman.h"
#include "palette/dlgpalettechooser.h"
#include "objects/template.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/localize.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"

using namespace plat::ui;
using plat::rtl::TObject;
using namespace situated_frames;

namespace {

constexpr uint32_t kRefusalCaption = 63838;
constexpr uint32_t kNoCategoryText = 67083;

}  // namespace

// The stored id and the shown name change together here, so that the box matches what
// WriteBlueprint puts in PaletteID. PaletteChooser and ePaletteCategory are used without a null
// test, so the subclass must have made both before the first call.
void TdlgSituatedEdit::SetPaletteCategory(uint8_t category) {
    PaletteCategory = category;
    ePaletteCategory->SetText(Wide(PaletteChooser->GetCategoryName(category)));
}

int TdlgSituatedEdit::ShowChooser() { return PaletteChooser->ShowModal(); }

void TdlgSituatedEdit::bPaletteCategoryClick(TObject*) {
    blueprint_dialog::ChoosePaletteCategory(PaletteChooser, PaletteCategory, [this] { return ShowChooser(); },
                                            [this](uint8_t chosen) { SetPaletteCategory(chosen); });
}

TGITFile* TdlgSituatedEdit::InstanceUpdateArea() const {
    return AreaInstanceFile != nullptr ? AreaInstanceFile : blueprint_dialog::OpenAreaInstanceFile();
}

bool TdlgSituatedEdit::PaletteCategoryChosen() {
    if (PaletteCategory != kNoCategory) return true;
    ShowMessageBox(this, GetTlkString(kNoCategoryText).Text(), GetTlkString(kRefusalCaption).Text(), MB_OK, nullptr);
    return false;
}

bool TdlgSituatedEdit::AcceptBlueprint(const CResRef& resRef, uint16_t type,
                                       const std::function<bool(bool& cancelled)>& save) {
    // A caller that clears the write flag keeps the values itself: no file of that name is
    // touched, so a taken name is no reason to refuse.
    if (WriteFlag && (CopyMode || NewBlueprint) && blueprint_resref::RefuseTaken(this, resRef, type)) return false;
    // `save` reports two kinds of failure through one false. With this flag set, the designer
    // turned the save down and nothing more is said; left clear, the file could not be written and
    // the warning below follows.
    bool cancelled = false;
    if (save(cancelled)) return true;
    if (!cancelled) WarnResourceFileProblem(this, resRef, type, false);
    return false;
}

bool TdlgSituatedEdit::WriteBlueprint(TKRTemplate& blueprint, CResRef& resRef, const char* fallback, uint16_t type,
                                      const char* extension, bool& cancelled) {
    cancelled = false;
    if (!blueprint_resref::MakeSafe(this, resRef, fallback, type, fraSituatedAdvanced1->eTemplate)) {
        cancelled = true;
        return false;
    }
    // The path is built only after MakeSafe, which takes `resRef` by reference and may change it;
    // built earlier, it could name a different file from the resref that is saved.
    const std::string path = blueprint_resref::WorkFilePath(WorkFolder(), resRef, extension);
    blueprint.SetResourceType(type);
    if (CopyMode && g_pExoResMan && g_pExoResMan->Exists(resRef, type) && plat::sys::FileExists(path))
        plat::sys::DeleteFile(path);
    // Set before the write flag is tested, so a caller that takes the values itself still finds
    // the category in the blueprint. That caller gets true, which AcceptBlueprint counts as saved.
    blueprint.PaletteID = PaletteCategory;
    if (!WriteFlag) return true;
    const bool written = blueprint.SaveToFile(path.c_str());
    return blueprint_resref::TakeSaved(written, path, resRef, BlueprintResRef);
}
