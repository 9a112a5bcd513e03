// Giving the open module a new area: its tileset loaded, its first terrain and tiles laid out,
// and its area, instance and comment files written into the work directory. Kept with the object
// model because the instance file lives here; the module library never links it.
#include <memory>

#include "exobase/exoresman.h"
#include "module/area.h"
#include "module/module.h"
#include "module/resourcefilename.h"
#include "module/tileset.h"
#include "objects/gitfile.h"
#include "services/messagequeue.h"

namespace {

// A size the area file can hold, with grids made for that size.
bool HasUsableSize(const TArea& area) {
    if (area.Width < 1 || area.Width > TArea::kMaxSide || area.Height < 1 || area.Height > TArea::kMaxSide) return false;
    return area.m_lTiles.size() == static_cast<size_t>(area.GetCellCount()) &&
           area.m_nCodeRowLength == 2 * area.Width + 1 && area.m_nCodeRowCount == 2 * area.Height + 1 &&
           area.m_lCodeGrid.size() == static_cast<size_t>(area.m_nCodeRowLength) * area.m_nCodeRowCount;
}

}  // namespace

bool TModule::AddArea(TArea* area, const CResRef& tileSet) {
    if (area == nullptr) return false;
    TMousePtr cursor;
    // Nothing is written without a work directory, nor for a name that is no resource name.
    if (!ModuleInfo || WorkDirectory.IsEmpty() || !HasUsableSize(*area)) return false;
    CExoString path;
    if (!ResourceFilePath(WorkDirectory, area->ResRef.CopyToString(), CExoString(".are"), path)) return false;

    auto loaded = std::make_unique<TTileSet>();
    loaded->SetName(tileSet.CopyToString());
    loaded->CResHelper<CResSET, 2013>::SetResRef(tileSet, false);
    if (!loaded->Load()) return false;
    delete area->m_pTileSet;
    area->m_pTileSet = loaded.release();
    area->InitialiseTerrain();
    if (!area->WriteGFF(path)) return false;

    auto instances = std::make_unique<TGITFile>(nullptr, nullptr);
    TAreaAudio audio;
    area->GetAreaAudio(audio);
    instances->SetAreaAudio(audio);
    instances->CreatePresetSoundInstances(area->GroundCentre());
    const bool saved = instances->Save(path);
    if (saved) {
        ModuleInfo->Areas.push_back(std::make_unique<CResRef>(area->ResRef));
        if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    }
    return saved;
}
