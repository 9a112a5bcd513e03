#include "creature/creaturelistfiles.h"

#include "build/reshelperini.h"
#include "exobase/c2da.h"

namespace {

const char kTemplateTable[] = "CRTemplates";
const char kTemplatePrefix[] = "TMLT_";
const char kNewHitDieKey[] = "NEWHD";

}  // namespace

TCreatureListFiles::TCreatureListFiles(TKRCreatureTemplate* /*blueprint*/, TKRCreatureInstance* /*instance*/)
    : CRTemplateTable(std::make_unique<C2DA>(CResRef(kTemplateTable))) {
    // A table that does not load leaves the list empty, so every template id is out of range.
    if (!CRTemplateTable->Load()) return;
    const CExoString nameColumn("NAME");
    CRTemplateNames.reserve(static_cast<size_t>(CRTemplateTable->m_nNumRows));
    for (int row = 0; row < CRTemplateTable->m_nNumRows; ++row) {
        CExoString name;
        CRTemplateTable->GetString(row, nameColumn, name);
        CRTemplateNames.push_back(name);
    }
}

TCreatureListFiles::~TCreatureListFiles() {
    if (CRTemplateTable) CRTemplateTable->Unload();
}

int TCreatureListFiles::GetTemplateNewHitDie(int32_t templateId) const {
    if (templateId < 0 || static_cast<size_t>(templateId) >= CRTemplateNames.size()) return 0;
    const CExoString& name = CRTemplateNames[static_cast<size_t>(templateId)];
    // The resref keeps the first 16 characters; the section is the whole name upper-cased.
    CResHelperINI ini(CExoString(kTemplatePrefix) + name);
    if (!ini.m_bDemanded || ini.GetRes() == nullptr) return 0;
    return ini.GetRes()->GetIntValue(name.UpperCase(), CExoString(kNewHitDieKey), 0);
}
