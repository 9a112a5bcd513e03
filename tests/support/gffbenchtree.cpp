/*
 * Fills a GFF document with a repeatable tree whose values depend on nothing but the element
 * number. One top struct holds a list, and each pass of the loop adds an element, fills it, then
 * hangs a nested struct and a short inner list below it. The struct and list handles are reused,
 * so a parent must be added before anything is written through its handle.
 */
#include "support/gffbenchtree.h"

#include "exobase/resgff.h"

namespace krtest {

void BuildGffBenchmarkTree(CResGFF& gff, uint32_t elements) {
  CResStruct top, element, child, inner;
  CResList items, innerList;
  gff.CreateFile(&top, "GIT ", "V3.2");
  gff.SetString(&top, CExoString("benchmark"), "Name");
  gff.AddList(&items, &top, "Items");
  CExoLocString name;
  name.StrRef = 100;
  name.AddString(0, CExoString("A placed object"));
  name.AddString(1, CExoString("Un objet"), 1);
  const uint8_t blob[24] = {1, 2, 3, 4, 5, 6, 7, 8};
  for (uint32_t n = 0; n < elements; ++n) {
    gff.AddListElement(&element, &items, n);
    // The narrow types keep the low bits: element 300 stores 44 here.
    gff.SetByte(&element, static_cast<uint8_t>(n), "Byte");
    gff.SetWord(&element, static_cast<uint16_t>(n), "Word");
    // The mask keeps the value within 0..32767 so that its negative fits 16 bits; element 32769
    // stores -1.
    gff.SetShort(&element, static_cast<int16_t>(-static_cast<int32_t>(n & 0x7FFF)), "Short");
    gff.SetDword(&element, n * 7, "Dword");
    gff.SetInt(&element, -static_cast<int32_t>(n), "Int");
    gff.SetFloat(&element, static_cast<float>(n) * 0.5f, "Float");
    gff.SetString(&element, CExoString("a tag of some length"), "Tag");
    gff.SetResRef(&element, CResRef("template_01"), "TemplateResRef");
    gff.SetLocString(&element, name, "LocName");
    gff.SetData(&element, blob, sizeof blob, "Blob");
    gff.AddStruct(&child, &element, "Position", 7);
    gff.SetFloat(&child, 1.0f, "X");
    gff.SetFloat(&child, 2.0f, "Y");
    gff.AddList(&innerList, &element, "Inner");
    for (int i = 0; i < 2; ++i) {
      gff.AddListElement(&inner, &innerList, 1);
      gff.SetDword(&inner, static_cast<uint32_t>(i), "Slot");
    }
  }
}

}  // namespace krtest
