// Every model of the sample game, read through the engine's resource bridge
// over a copy of the installation, written as a compiled image and read back
// from it: the same trees, fields and buffer contents.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "compiledtestsupport.h"
#include "support/modelcleanup.h"
#include "support/samplebridgefixture.h"
#include "veyra/model/modelcache.h"
#include "veyra/model/modeldata.h"
#include "veyra/render/resourcestream.h"
#include "veyra/render/veyrainterface.h"

namespace {

using CompiledSampleModels = krtest::SampleBridgeTest;

TEST_F(CompiledSampleModels, EveryModelRoundTrips) {
    const int warnings = VeyModelWarningCount();
    for (const char* name : {"kr_box", "kr_lamp", "kr_swing_base", "kr_swing"}) {
        SCOPED_TRACE(name);
        Model* text = Model::FindOrLoad(name);
        ASSERT_NE(text, nullptr);
        const std::string before = compiledtest::DescribeModel(text);
        const std::vector<uint8_t> image = compiledtest::ImageOf(text);
        const std::string super = text->supermodel != nullptr ? text->supermodel->name : "";
        MaxTree::Free(text);

        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(image.data(), 1, image.size(), file), image.size());
        std::rewind(file);
        Model* loaded = Model::LoadFromFile(file);
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded->compiledSource, nullptr);
        EXPECT_EQ(loaded->supermodel != nullptr ? loaded->supermodel->name : "", super);
        EXPECT_EQ(compiledtest::DescribeModel(loaded), before);
        compiledtest::ExpectLinked(loaded);
        EXPECT_EQ(compiledtest::ImageOf(loaded), image);
    }
    EXPECT_EQ(VeyModelWarningCount(), warnings);
}

}  // namespace
