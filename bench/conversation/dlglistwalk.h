// The floor both conversation benches measure against: every line's text and child references
// read from a DLG's two line lists as plain GFF.
#pragma once

#include <cstdint>

#include "exobase/resgff.h"

inline uint64_t WalkLists(CResGFF& gff, const CResStruct& top) {
  uint64_t sum = 0;
  bool found;
  for (const char* label : {"EntryList", "ReplyList"}) {
    CResList list;
    if (!gff.GetList(&list, &top, label)) continue;
    for (uint32_t i = 0; i < gff.GetListCount(&list); ++i) {
      CResStruct element;
      if (!gff.GetListElement(&element, &list, i)) continue;
      sum += gff.GetLocString(&element, "Text", found).GetStringCount();
      CResList children;
      if (!gff.GetList(&children, &element, label[0] == 'E' ? "RepliesList" : "EntriesList")) continue;
      for (uint32_t j = 0; j < gff.GetListCount(&children); ++j) {
        CResStruct reference;
        if (gff.GetListElement(&reference, &children, j)) sum += gff.GetDword(&reference, "Index", found);
      }
    }
  }
  return sum;
}
