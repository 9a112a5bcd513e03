#include "objects/template.h"

#include "exobase/exolocstring.h"
#include "services/tlkstrings.h"

TKRTemplate::~TKRTemplate() = default;

void TKRTemplate::SetDisplayName(const CExoLocString& name) {
    CExoString text;
    // An empty text, as a name without texts and StrRef gives, counts as none found.
    if (name.GetText(EditingLanguage, text, 0, true) && !text.IsEmpty()) DisplayName = text;
}
