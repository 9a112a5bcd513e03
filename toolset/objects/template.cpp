#include "objects/template.h"

#include "exobase/exolocstring.h"
#include "services/tlkstrings.h"

TKRTemplate::~TKRTemplate() = default;

void TKRTemplate::SetDisplayName(const CExoLocString& name) {
    CExoString text;
    if (name.GetText(EditingLanguage, text, 0, true)) DisplayName = text;
}
