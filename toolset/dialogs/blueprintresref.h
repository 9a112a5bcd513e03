// The resref rules the blueprint dialogs share: the resref offered for a new blueprint or a
// copy, and the safe form of a resref typed by the designer.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exostring.h"

namespace plat::ui {
class TEdit;
class TCustomForm;
}  // namespace plat::ui

namespace blueprint_resref {

// The resref a copy of blueprint `name` is offered under: the name without its reserved prefix,
// made unique among resources of `type`; the stripped name when no unique one can be made.
CResRef CopyProposal(const CExoString& name, uint16_t type);
// The first resref free among resources of `type` that starts from `base`.
CResRef NewProposal(const char* base, uint16_t type);
// Shows `resRef` in the resref box and opens the box for edits.
void OfferForEdit(plat::ui::TEdit* edit, const CResRef& resRef);
// Tells the designer and returns true when a resource of `type` already has `resRef`.
bool RefuseTaken(plat::ui::TCustomForm* owner, const CResRef& resRef, uint16_t type);
// Makes `resRef` safe (`fallback` stands for a name with nothing usable in it), asking the designer
// first when it changes, and made unique among resources of `type`; the box shows the new form.
// False when the designer declines or the resref is reserved.
bool MakeSafe(plat::ui::TCustomForm* owner, CResRef& resRef, const char* fallback, uint16_t type,
              plat::ui::TEdit* edit);

// The host path of blueprint `resRef` with `extension` (".UTS") in the work `folder`.
std::string WorkFilePath(const CExoString& folder, const CResRef& resRef, const char* extension);
// After a blueprint was written to `path`: rereads the work folder and sets `result` to the saved
// resref when the file is there, else to an empty one. True when the file is there and `written`.
bool TakeSaved(bool written, const std::string& path, const CResRef& resRef, CResRef& result);

}  // namespace blueprint_resref
