#include "objects/creaturetemplate.h"

#include "exobase/resgff.h"

TKRCreatureTemplate::TKRCreatureTemplate() : TKRCreature(kBlueprintForm) {}

bool TKRCreatureTemplate::Load(const char*, int32_t) { return false; }

void TKRCreatureTemplate::ReadGFF(CResGFF&) {}

bool TKRCreatureTemplate::SaveToFile(const char*) { return false; }

int TKRCreatureTemplate::WriteGFF(CResGFF&, const CResStruct&) { return 1; }

bool TKRCreatureTemplate::ReadPaletteInfo(const char*, uint8_t&, CExoLocString&) { return false; }
