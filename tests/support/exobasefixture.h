// Test fixture owning a fresh CExoBase over a temporary user folder,
// installed as g_pExoBase for the test and removed after it. The current
// directory is the temporary folder and is restored afterwards.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "exobase/exobase.h"
#include "support/currentdirectoryguard.h"
#include "support/tempfolder.h"

namespace krtest {

class ExoBaseTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Windows form of the user folder "<temp>/user" (created, empty).
    std::string UserFolder() const;
    // Defines `alias` as the temporary folder's `relative` subfolder (created).
    void AddFolderAlias(const std::string& alias, const std::string& relative);

    TemporaryFolder temp;
    CurrentDirectoryGuard currentDirectory;
    std::unique_ptr<CExoBase> base;
};

}  // namespace krtest
