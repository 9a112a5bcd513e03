/*
 * Empties, reads and writes the blueprint list and fields of a random item generator. Both GFF
 * methods use the same labels, so a label changed in one must change in the other.
 */
#include "objects/itemgenerator.h"

#include "exobase/resgff.h"

void TKRItemGenerator::ClearResRefs() { ResRefList.clear(); }

void TKRItemGenerator::ReadGFF(CResGFF& gff, const CResStruct& structure) {
    bool found = false;
    TemplateResRef = gff.GetResRef(&structure, "ResRef", found);
    LocName = gff.GetLocString(&structure, "LocName", found);
    Tag = gff.GetString(&structure, "Tag", found);
    Scale = gff.GetByte(&structure, "Scale", found, 0);
    Value = gff.GetByte(&structure, "Value", found, kDefaultValue);

    CResList list;
    if (!gff.GetList(&list, &structure, "ResRefList")) return;
    // Cleared only once the list is known to exist, which lets an absent list keep the old
    // entries.
    ClearResRefs();
    const uint32_t count = gff.GetListCount(&list);
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff.GetListElement(&element, &list, i)) continue;
        const CResRef resRef = gff.GetResRef(&element, "ResRefElement", found);
        // found is shared by all reads, so it has to be tested straight after the one it
        // describes.
        if (found) ResRefList.push_back(resRef);
    }
}

void TKRItemGenerator::WriteGFF(CResGFF& gff, const CResStruct& structure) const {
    gff.SetResRef(&structure, TemplateResRef, "ResRef");
    gff.SetLocString(&structure, LocName, "LocName");
    gff.SetString(&structure, Tag, "Tag");
    gff.SetByte(&structure, Scale, "Scale");
    gff.SetByte(&structure, Value, "Value");
    CResList list;
    if (!gff.AddList(&list, &structure, "ResRefList")) return;
    for (const CResRef& resRef : ResRefList) {
        CResStruct element;
        if (gff.AddListElement(&element, &list, kResRefElementStructId))
            gff.SetResRef(&element, resRef, "ResRefElement");
    }
}
