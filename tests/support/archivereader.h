// Reads encapsulated files ("ERF ", "HAK ", "MOD ") by their own layout, apart from the
// program's readers, so tests see what a writer laid down.
#pragma once
#include <optional>
#include <string>

#include "support/archivewriter.h"

namespace krtest {

// The entries of an encapsulated file, names as stored (NULs cut); nullopt when the file
// is missing or its tables do not lie within it.
std::optional<ErfContents> ReadEncapsulatedFile(const std::string& hostPath);
// The entry of that name (case ignored) and type; null when there is none.
const ErfEntry* FindErfEntry(const ErfContents& contents, const std::string& name, uint16_t type);

}  // namespace krtest
