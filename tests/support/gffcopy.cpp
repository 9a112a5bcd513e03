/*
 * Walks a GFF struct depth first, taking labels and types by field index and values by label.
 * Every value read goes into one running sum that the nested calls share by reference, so the same
 * walk serves as a pure read when there is no target document. With a target, each nested struct
 * or list is created in it before the walk descends, because the deeper call writes through the
 * new handle. Field types with no case are passed over.
 */
#include "support/gffcopy.h"

#include <string>

#include "exobase/resgff.h"

namespace krtest {

// The target must be a struct of `to`, and is not used when `to` is null. The sum is added to and
// not reset, so the caller gives it its starting value.
void CopyStruct(CResGFF& from, const CResStruct& source, CResGFF* to, const CResStruct* target, uint64_t& sum) {
    const uint32_t count = from.GetFieldCount(&source);
    for (uint32_t i = 0; i < count; ++i) {
        const char* found = from.GetFieldLabel(&source, i);
        if (!found) continue;
        // An own copy, so the label stays usable through the later calls on the document, whatever
        // becomes of the returned pointer.
        const std::string label = found;
        const uint32_t type = from.GetFieldType(&source, nullptr, i);
        bool present = false;
        switch (type) {
            case CResGFF::FIELD_BYTE: {
                const uint8_t v = from.GetByte(&source, label.c_str(), present);
                sum += v;
                if (to) to->SetByte(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_WORD: {
                const uint16_t v = from.GetWord(&source, label.c_str(), present);
                sum += v;
                if (to) to->SetWord(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_SHORT: {
                const int16_t v = from.GetShort(&source, label.c_str(), present);
                // Sign-extended to 64 bits, so -1 lowers the sum by one, modulo 2 to the 64th.
                sum += static_cast<uint64_t>(v);
                if (to) to->SetShort(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_DWORD: {
                const uint32_t v = from.GetDword(&source, label.c_str(), present);
                sum += v;
                if (to) to->SetDword(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_INT: {
                const int32_t v = from.GetInt(&source, label.c_str(), present);
                sum += static_cast<uint64_t>(v);
                if (to) to->SetInt(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_FLOAT: {
                const float v = from.GetFloat(&source, label.c_str(), present);
                // The fraction is dropped: 2.5 adds 2 and 0.5 adds nothing.
                sum += static_cast<uint64_t>(v);
                if (to) to->SetFloat(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_CEXOSTRING: {
                const CExoString v = from.GetString(&source, label.c_str(), present);
                sum += static_cast<uint64_t>(v.GetLength());
                if (to) to->SetString(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_RESREF: {
                const CResRef v = from.GetResRef(&source, label.c_str(), present);
                // One byte stands for the whole name; the cast keeps bytes above 127 from counting
                // as negative.
                sum += static_cast<uint8_t>(v.Text()[0]);
                if (to) to->SetResRef(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_CEXOLOCSTRING: {
                const CExoLocString v = from.GetLocString(&source, label.c_str(), present);
                // The embedded strings are copied with the value but do not count in the sum.
                sum += v.StrRef;
                if (to) to->SetLocString(target, v, label.c_str());
                break;
            }
            case CResGFF::FIELD_STRUCT: {
                CResStruct child, copy;
                // This leaves the switch and not the loop, so a struct that cannot be opened costs
                // one field and the walk goes on.
                if (!from.GetStruct(&child, &source, label.c_str())) break;
                if (to) to->AddStruct(&copy, target, label.c_str(), from.GetStructID(&child));
                CopyStruct(from, child, to, to ? &copy : nullptr, sum);
                break;
            }
            case CResGFF::FIELD_LIST: {
                CResList list, copyList;
                if (!from.GetList(&list, &source, label.c_str())) break;
                // Added before the elements are counted, so an empty list is still present in the
                // copy.
                if (to) to->AddList(&copyList, target, label.c_str());
                const uint32_t elements = from.GetListCount(&list);
                for (uint32_t e = 0; e < elements; ++e) {
                    CResStruct element, copy;
                    // A skipped element leaves no gap: those after it move up by one in the copy.
                    if (!from.GetListElement(&element, &list, e)) continue;
                    if (to) to->AddListElement(&copy, &copyList, from.GetStructID(&element));
                    CopyStruct(from, element, to, to ? &copy : nullptr, sum);
                }
                break;
            }
            default: break;
        }
    }
}

}  // namespace krtest
