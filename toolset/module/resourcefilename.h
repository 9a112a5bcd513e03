// Turns a resource name read from a package or module file into a file inside a folder.
// Names come from files, so only the resource-name characters are accepted: a name
// holding a separator, a drive colon, "..", NUL or a control character never names a path.
#pragma once
#include "exobase/exostring.h"

// Letters, digits and underscores, 1 to 16 characters.
bool IsSafeResourceName(const CExoString& name);

// folder + "\" + name + extension (extension with its dot, or empty); the name's case is kept.
// A trailing separator of the folder is not doubled. False, path untouched, for an unsafe name.
bool ResourceFilePath(const CExoString& folder, const CExoString& name, const CExoString& extension,
                      CExoString& path);

// The path of a file the program creates: as ResourceFilePath, with the name and the extension
// lower-cased, the form under which the resource system finds it on a case-sensitive disk.
bool NewResourceFilePath(const CExoString& folder, const CExoString& name, const CExoString& extension,
                         CExoString& path);
