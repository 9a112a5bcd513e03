// Moving resources between modules: export of module resources, with everything they depend
// on, into a new or an extended erf package or into a folder as loose files, and import of
// packages and single resource files into the open module's work directory. Every step that
// reads a folder through the resource manager registers it as an alias and a resource
// directory for that step only. Paths are in Windows form.
#pragma once
#include <cstdint>
#include <functional>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"

namespace plat::ui { class TOpenDialog; class TSaveDialog; class TWinControl; }
class TdlgProgress;

// Asks the main window whether an area of this name may be imported now (it refuses, with its
// own warning, an area open in an area viewer). With none installed every area may be imported.
using AreaImportCheck = std::function<bool(const CExoString& areaName)>;
void SetAreaImportCheck(AreaImportCheck check);

// Called once the export's progress dialog is shown, before the first resource is collected.
extern std::function<void(TdlgProgress&)> OnExportProgressShown;

// The erf folder of the program: the "HD0" folder followed by "erf", made when missing.
void EnsureErfFolder();
// Copies the resource and what it depends on into the folder of `targetPath` once the designer
// confirmed the list; false without a folder or when cancelled.
bool ExportResourceToFolder(uint16_t type, const CExoString& targetPath, const CResRef& name);

bool ExportSingleResource(const CResRef& name, uint16_t type, plat::ui::TSaveDialog* dialog,
                          plat::ui::TWinControl* owner);
// Lets the designer pick the resources first; false when the picker is cancelled.
bool ExportChosenResources(plat::ui::TSaveDialog* dialog, plat::ui::TWinControl* owner);
// True when the designer confirmed the review dialog and the package was written whole.
bool ExportToErf(const CExoString& defaultName, const plat::rtl::TStrings& chosen, plat::ui::TSaveDialog* dialog,
                 plat::ui::TWinControl* owner);

bool ImportResourceFile(uint16_t type, plat::ui::TOpenDialog* dialog, plat::ui::TWinControl* owner);
// A package (type 9997) or one resource file with what it depends on from its folder.
bool ImportFile(const CExoString& baseName, const CExoString& path, uint16_t type);
bool ImportErfPackage(const CExoString& path);
// Copies the listed resources from the folder of `path` into the work directory; false only
// for a path without a folder.
bool ImportFilesIntoModule(const CExoString& path, const plat::rtl::TStrings& importList);

// Runs the dialog until the designer chose a usable resource name: the chosen base name, or ""
// when cancelled. For a save dialog on an existing file, `merge` tells whether the designer
// chose to extend the package (Yes) or to replace it (No).
CExoString ChooseResourceFile(plat::ui::TOpenDialog* dialog, bool* merge, plat::ui::TWinControl* owner);

// Sets the faction of every creature, door, placeable and trigger blueprint file of the folder
// to its parent faction, where it has one. False, doing nothing, without `reset`.
bool ResetExportedFactions(const CExoString& folder, bool reset);
// Writes every listed resource into the folder; the names of those not written are appended to
// `left` when given. False for an empty folder text.
bool CopyResourcesToFolder(const CExoString& folder, const plat::rtl::TStrings& list,
                           plat::rtl::TStrings* left = nullptr);
// Writes the resource's data as folder + (base name, or the resource name) + extension, through
// a temporary file that replaces the old one only when written whole. False when the name
// makes no file of the folder, the resource cannot be read or the file cannot be written.
bool WriteResourceToFile(const CResRef& name, uint16_t type, const CExoString& folder,
                         const CExoString* baseName = nullptr);
