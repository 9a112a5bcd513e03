// Fixture of the item editor tests on the built sample game: its talk table, base items and
// module opened through TModule, the engine's shaders and models served.
#pragma once
#include <memory>
#include <string>

#include "exobase/tlktable.h"
#include "module/module.h"
#include "objects/baseitems.h"
#include "plat/rtl/streams.h"
#include "plat/testkit/driver.h"
#include "services/messagequeue.h"
#include "support/samplefolders.h"
#include "support/samplegamefixture.h"

class SampleItemEditor : public krtest::SampleGameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CTlkTable tlk;
    plat::rtl::TStringList messages;
    TMessageQueue queue;
    CKRBaseItemArray baseItems;
    std::unique_ptr<krtest::ServeSampleFolders> served;
    std::string file;
    std::unique_ptr<plat::rtl::TFileStream> stream;
    TModule module;
    std::string workHost;
    plat::testkit::Driver driver;
};
