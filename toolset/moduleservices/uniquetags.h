// Tags that no placed object and no blueprint of the open module uses yet,
// for the Tag boxes of new creatures and items.
#pragma once
#include <string>
#include <vector>

#include "exobase/exostring.h"

namespace plat::rtl { class TStrings; }
class TGITFile;

// Each entry of the list reduced to its file name without folder and
// extension.
void StripPathsAndExtensions(plat::rtl::TStrings& list);

// Appends the Tag of every object of the file's nine instance lists.
void CollectInstanceTags(TGITFile& file, std::vector<CExoString>& tags);
// Appends the Tag of every blueprint file of the work folder, kind by kind
// (creatures, items, doors, encounters, placeables, sounds, triggers,
// waypoints, stores). Duplicates stay; a file that does not load adds none.
void CollectBlueprintTags(std::vector<CExoString>& tags);
// The placed objects' tags of every area of the open module, then the
// blueprints' tags.
std::vector<CExoString> CollectUsedTags();

// The first of format(0), format(1), ... that no placed object or blueprint
// uses, compared without case. `format` is the program's own and takes one
// int; the candidates are unbounded, so the search always ends.
CExoString MakeUniqueTag(const char* format);
CExoString MakeUniqueCreatureTag();  // "KR_CREATURE_%03d"
CExoString MakeUniqueItemTag();      // "KR_ITEM_%03d"
