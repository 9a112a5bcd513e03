#include "objects/displaynames.h"

#include "services/tlkstrings.h"

namespace {

struct TypeName {
    uint16_t type;
    uint32_t strRef;
};

constexpr TypeName kTypeNames[] = {
    {2009, 67206}, // kss: the Build names scripts that use or lack a resource
    {2012, 7373},  // are
    {2025, 6586},  // uti
    {2027, 7241},  // utc
    {2029, 7382},  // dlg
    {2032, 7167},  // utt
    {2035, 62018}, // uts
    {2040, 6587},  // ute
    {2042, 62019}, // utd
    {2044, 6591},  // utp
    {2051, 62020}, // utm
    {2058, 6588},  // utw
};

}  // namespace

CExoString ResourceTypeDisplayName(uint16_t resourceType) {
    for (const TypeName& entry : kTypeNames)
        if (entry.type == resourceType) return GetTlkString(entry.strRef);
    return CExoString();
}
