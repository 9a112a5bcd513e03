// The game's tilesets as the designer picks them, and the look-ups that read a tileset's
// general section without loading its tiles.
#include <memory>

#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "module/tileset.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/codepage.h"
#include "services/tlkstrings.h"

namespace {

constexpr uint16_t kTileSetType = 2013;

// A tileset bound to the resref with its text demanded, or null when there is none.
std::unique_ptr<TTileSet> DemandTileSet(const CExoString& resRef) {
    auto tileSet = std::make_unique<TTileSet>();
    tileSet->SetResRef(CResRef(resRef));
    if (tileSet->GetRes() == nullptr || tileSet->GetRes()->Demand() == nullptr) return nullptr;
    return tileSet;
}

}  // namespace

TTileSetTile* FindTileByModel(TTileSet* tileSet, const CExoString& model) {
    if (tileSet == nullptr) return nullptr;
    for (TTileSetTile* tile : tileSet->m_lTiles)
        if (plat::sys::AnsiSameText(tile->GetModelString().Text(), model.Text())) return tile;
    return nullptr;
}

int32_t GetTileSetDisplayName(const CExoString& resRef, CExoString& name) {
    name = CExoString();
    std::unique_ptr<TTileSet> tileSet = DemandTileSet(resRef);
    if (!tileSet) return -1;
    const int32_t strRef = tileSet->GetInt("GENERAL", "DisplayName", -1);
    name = tileSet->GetString("GENERAL", "UnlocalizedName", CExoString());
    if (name.IsEmpty()) name = tileSet->GetString("GENERAL", "Name", CExoString());
    tileSet->GetRes()->Release();
    return strRef;
}

CExoString GetTileSetDefaultAreaProperties(const CExoString& resRef) {
    std::unique_ptr<TTileSet> tileSet = DemandTileSet(resRef);
    if (!tileSet) return CExoString();
    CExoString preset = tileSet->GetString("GENERAL", "DefaultAreaProperties", CExoString());
    tileSet->GetRes()->Release();
    return preset;
}

void ListTileSets(plat::rtl::TStrings* names, plat::rtl::TStrings* resRefs) {
    if (names == nullptr || resRefs == nullptr || g_pExoResMan == nullptr) return;
    std::unique_ptr<CExoStringList> found(g_pExoResMan->GetResOfType(kTileSetType));
    if (!found) return;
    names->Clear();
    resRefs->Clear();
    for (int32_t i = 0; i < found->GetCount(); ++i) {
        const CExoString resRef = *found->GetString(i);
        if (resRef == "KRTEMP") continue;
        CExoString name;
        const int32_t strRef = GetTileSetDisplayName(resRef, name);
        CExoString text;
        if (strRef != -1) text = GetTlkString(static_cast<uint32_t>(strRef));
        else if (!name.IsEmpty()) text = name;
        else continue;
        // A sorted list places the name where it sorts; the resref goes to the same index. A
        // list that refuses duplicates adds nothing, and then neither does the resref list.
        const int before = names->Count();
        const int index = names->Add(plat::rtl::ToUString(text.Text()));
        if (names->Count() == before) continue;
        resRefs->Insert(index, plat::rtl::ToUString(resRef.Text()));
    }
}
