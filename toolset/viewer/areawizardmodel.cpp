/*
 * Derives a new area's name, resref and tag from text; the resref has to be settled before the
 * tag, which falls back on it.
 */
#include "viewer/areawizardmodel.h"

#include <cstdio>

#include "exobase/exoresman.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "services/resrefrules.h"

std::string TAreaWizardModel::DefaultName(const std::string& base, const plat::rtl::TStrings* existing) {
    if (existing == nullptr) return base;
    for (int counter = 1; counter <= kLastCounter; ++counter) {
        char number[8];
        std::snprintf(number, sizeof number, "%03d", counter);
        const std::string candidate = base + " " + number;
        // With "Area 001" already in the list, base "Area" gives "Area 002".
        if (existing->IndexOf(plat::rtl::ToUString(candidate)) < 0) return candidate;
    }
    return base;
}

CResRef TAreaWizardModel::ResRefFromName(const CExoString& name) {
    CResRef resRef = MakeResRefFromName(name, 0, CExoString("area"));
    if (g_pExoResMan != nullptr && g_pExoResMan->Exists(resRef, kAreaResType)) {
        CResRef unique;
        // When no unique variant can be made, resRef keeps its value, so the caller can receive
        // one that is already in use.
        if (g_pExoResMan->MakeUniqueResRef(resRef, kAreaResType, unique)) resRef = unique;
    }
    return resRef;
}

CExoString TAreaWizardModel::TagFromName(const CExoString& name, const CResRef& resRef) {
    CExoString tag = MakeTagFromName(name, 0);
    if (tag.IsEmpty()) tag = CExoString(resRef);
    return tag;
}
