// Test fixture for the resource system: a fresh CExoBase (see ExoBaseTest),
// the aliases of a temporary install tree and a fresh CExoResMan installed as
// g_pExoResMan, destroyed after the test.
//
// Folders below the temporary folder and their aliases:
//   install/               HD0INSTALL      (key files in install/data)
//   install/loc/           HD0LOCINSTALL
//   install/override/      OVERRIDEINSTALL
//   user/override/         OVERRIDE
//   user/hak/              HAK
//   user/modules/          MODULES
//   user/logs/             LOGS
//   work/                  WORKTEMP
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "support/archivewriter.h"
#include "support/exobasefixture.h"

namespace krtest {

class ResManTest : public ExoBaseTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the key file `keyFile` (relative to the temporary folder, with
    // extension) and its archives below `archiveRoot`, where each archive's
    // listed name ("data\\x.vlt") is taken relative to that folder.
    void WriteKeySet(const std::string& keyFile, const std::vector<ArchiveContents>& archives,
                     const std::string& archiveRoot = "install");
    // Writes an encapsulated file (relative to the temporary folder).
    void WriteEncapsulated(const std::string& file, const ErfContents& contents);
    // Writes a loose file (relative to the temporary folder).
    void WriteLoose(const std::string& file, const std::string& bytes);

    std::unique_ptr<CExoResMan> resman;
};

}  // namespace krtest
