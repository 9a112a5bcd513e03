// Tileset texts: the input is read as a tileset (.set) and as an ini resource through the
// resource manager, then the tileset is matched against and listed. Boxes are answered OK.
#include <cstdint>
#include <string>

#include "services/reshelperini.h"
#include "fuzzmodal.h"
#include "fuzzsupport.h"
#include "module/tileset.h"
#include "plat/rtl/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > krfuzz::kMaxInputBytes) return 0;
  krfuzz::AnswerBoxesOk();
  krfuzz::ScratchFolder& folder = krfuzz::ScratchFolder::Get();
  krfuzz::Services services;
  folder.Write("sets/tfuzz.set", data, size);
  folder.Write("sets/tfuzz.ini", data, size);
  services.ResMan().AddResourceDirectory(CExoString(services.AddFolderAlias("SETS", "sets").c_str()));

  TTileSet tileSet;
  tileSet.SetResRef(CResRef("tfuzz"));
  if (tileSet.Load()) {
    for (const TTileSetTile* tile : tileSet.m_lTiles) {
      const TTileDescriptor wanted = tileSet.GetTileDescriptor(*tile);
      tileSet.FindCandidates(wanted);
      int32_t orientation = 0;
      tileSet.RandomCandidate(orientation);
      tileSet.NextCandidate(wanted, orientation, tile->m_cModel);
      tileSet.HasTileConfiguration(wanted);
      tileSet.m_pPrimaryRules->GetChangedTerrain(tileSet.GetRuleIndex(wanted[0], wanted[1], wanted[3], wanted[2]));
    }
    FindTileByModel(&tileSet, "tfuzz");
  }
  CExoString name;
  GetTileSetDisplayName("tfuzz", name);
  plat::rtl::TStringList names, resRefs;
  ListTileSets(&names, &resRefs);

  CResHelperINI ini("tfuzz");
  if (ini.GetRes() != nullptr) {
    ini.GetRes()->GetIntValue("GENERAL", "Count", 0);
    ini.GetRes()->GetStringValue("TILES", "Count", "");
  }
  return 0;
}
