// The rules object of the creature tools: the rule lists of one creature blueprint,
// placed creature or none. For now it holds the creature templates and answers the
// hit die a template raises a creature to.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "exobase/exostring.h"

class C2DA;
class TKRCreatureTemplate;
class TKRCreatureInstance;

class TCreatureListFiles {
public:
    // Either argument may be null; with both null only the lists and tables are usable.
    TCreatureListFiles(TKRCreatureTemplate* blueprint, TKRCreatureInstance* instance);
    ~TCreatureListFiles();
    TCreatureListFiles(const TCreatureListFiles&) = delete;
    TCreatureListFiles& operator=(const TCreatureListFiles&) = delete;

    // The integer "NEWHD" of the template's "TMLT_" ini resource (default 0); 0 for an id
    // outside the template list or a template without a readable resource.
    int GetTemplateNewHitDie(int32_t templateId) const;

    std::vector<CExoString> CRTemplateNames;  // "NAME" of every template row, in row order
    std::unique_ptr<C2DA> CRTemplateTable;    // "CRTemplates", loaded for the object's life
};
