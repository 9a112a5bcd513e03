// Opening the script editor modally on one script from any dialog that names
// a script.
#pragma once
#include <functional>

#include "build/reseditor.h"
#include "exobase/exostring.h"

namespace plat::rtl { class TComponent; }
namespace plat::ui { class TComboBox; }

// Shows the script editor on the script (a new one of the kind when it does not
// exist; compiled first with `compileAtOnce`) and returns the name it was saved
// under, or "" when it was not saved or the name was refused. A condition script
// has `conditionScript`; with `kindMayChange` clear the kind stays as given.
CExoString EditScript(plat::rtl::TComponent* owner, const CExoString& name, bool compileAtOnce,
                      bool conditionScript, bool kindMayChange);
// EditScript for an event-script combo box: puts the saved name into the box,
// first handing a fresh list of script names to `refresh` when `refreshList` is set.
void EditScriptForCombo(plat::rtl::TComponent* owner, const CExoString& name, plat::ui::TComboBox* combo,
                        const TResRefListCallback& refresh, bool refreshList, bool conditionScript);
