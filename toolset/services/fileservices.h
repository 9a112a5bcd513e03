// Files and folders for the editor: listing by mask and attribute filter,
// deleting a folder tree, the lock on the open module file, the folder
// browser, version strings and resource counts. Paths are in Windows form.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"

namespace plat::rtl { class TStrings; class TFileStream; }
namespace plat::ui { class TWinControl; }

// Every attribute: what every caller of the editor passes.
inline constexpr uint32_t kAllFileAttributes = 511;

// Appends the full paths of the entries of `directory` matching `mask` to the
// list, in the platform's search order. With `recurse` the folders are
// searched instead of listed, whatever their names; without it a matching
// folder is listed like a file. `attributes` follows the platform's search
// filter (16 admits folders). Symbolic links are listed, never followed.
void FindFilesRecursive(const CExoString& directory, const CExoString& mask, plat::rtl::TStrings& list,
                        bool recurse, uint32_t attributes);
// Deletes the folder with everything in it, clearing read-only first; carries
// on past a failure and returns false then. A symbolic link inside is removed
// itself, never what it points to.
bool DeleteFolder(const CExoString& path);
// Opens (or creates) the module file for reading and writing, denying others
// the right to write, and returns false. When another opener holds the
// existing file it is opened read-only instead and the result is true. A
// failure to create the file throws, as the stream does.
bool OpenLockedFileStream(const CExoString& path, std::unique_ptr<plat::rtl::TFileStream>& stream);
// The chosen folder lower-cased, or "" when cancelled.
CExoString BrowseForFolder(plat::ui::TWinControl* owner, const CExoString& title);
// Distinct resrefs of the type over every source of the resource manager.
int32_t CountResourcesOfType(uint16_t type);
