// Shared by the module contents pane and the find dialog: the kinds of placed objects with
// their captions, the data part of a placed object and text conversions.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exolocstring.h"
#include "exobase/exostring.h"
#include "plat/rtl/strings.h"

class TKRBase;
class TKRObject;

namespace contents {

// The nine kinds in the order the pane builds an area's groups.
struct TreeKind {
    int32_t Code;            // the instance file's list code
    uint32_t CaptionStrRef;  // group caption
    uint32_t StatusStrRef;   // progress status while the group is built
};
inline constexpr TreeKind kTreeKinds[9] = {
    {1, 6585, 10377},  {8, 7366, 10378},  {4, 7367, 10379}, {2, 7368, 10380},  {12, 6789, 10381},
    {9, 7369, 10382},  {15, 7370, 10383}, {5, 7371, 10384}, {6, 6798, 10385},
};

// The data part of a placed object of any kind; null for none or an unknown kind.
TKRObject* ObjectDataOf(TKRBase* object);
// The text a leaf of the object shows: creatures their first name, items and placeables their
// name (both localized in the editing language), the other kinds their tag.
CExoString LeafTextOf(TKRBase* object);
// The text of a localized string in the editing language, gender 0, with its fallbacks.
CExoString LocalizedText(const CExoLocString& text);

std::string Ansi(const CExoString& text);
plat::rtl::UString Wide(const CExoString& text);
plat::rtl::UString Tlk(uint32_t strRef);

}  // namespace contents
