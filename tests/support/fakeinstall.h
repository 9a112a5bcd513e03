// A fake game install inside a temporary folder: "<root>/game" with the
// program folder two levels below it ("game/bin/win32"), so the install
// folder derived from the current directory is "<root>/game".
#pragma once

#include <string>

#include "support/tempfolder.h"

namespace krtest {

class FakeInstallTree {
public:
    explicit FakeInstallTree(const TemporaryFolder& root);

    // Windows form, no trailing separator.
    std::string InstallPath() const;
    std::string ProgramFolder() const;
    // Adds "<install>/lang/<language>/data/dialog.tlk" (contents irrelevant).
    void AddLanguageTalkTable(const std::string& language) const;
    // Writes a file below the install folder.
    void WriteFile(const std::string& relative, const std::string& bytes) const;

private:
    const TemporaryFolder& root_;  // not owned
};

}  // namespace krtest
