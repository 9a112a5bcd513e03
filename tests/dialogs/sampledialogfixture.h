// The built sample game's resources and talk table for the dialog tests, with an optional empty
// work folder under WORKTEMP where the dialogs write their blueprints.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "exobase/tlktable.h"
#include "services/tlkstrings.h"
#include "support/scratchfolder.h"

class SampleDialogFixture : public ::testing::Test {
protected:
    // Reads the sample's key table and makes its talk table the current one; `withWork` also
    // adds the work folder (`workHost`). Call it through ASSERT_NO_FATAL_FAILURE.
    void OpenSampleGame(bool withWork) {
        services.AddFolderAlias("HD0INSTALL", KR_SAMPLEGAME_DIR);
        ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        if (withWork) {
            workHost = folder.MakeSubfolder("work");
            ASSERT_TRUE(services.AddResourceFolder("WORKTEMP", workHost));
        }
        ASSERT_TRUE(tlk.OpenFile(CExoString("HD0INSTALL:data\\dialog")));
        g_pTlkTable = &tlk;
    }

    krtest::ScratchFolder folder;
    krtest::BaseServices services{folder};
    CTlkTable tlk;
    std::string workHost;
};
