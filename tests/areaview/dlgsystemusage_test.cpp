// The Area Statistics dialog: the engine's model and texture memory in thousands of bytes,
// truncated, as a snapshot taken when it is filled.
#include <gtest/gtest.h>

#include "areaview/dlgsystemusage.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "veyra/render/texture.h"
#include "veyra/render/texturebudget.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "viewwindowfixture.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// One byte a pixel, no mipmaps: width x height bytes, counted as loaded without any pixels.
CVeyTextureBasic* Texture(const char* name, int width, int height) {
    auto* texture = new CVeyTextureBasic(name, name);
    texture->width = width;
    texture->height = height;
    texture->bytesPerPixel = 1;
    texture->format = 3;
    texture->mipmap = 0;
    texture->loaded = 1;
    return texture;
}

using SystemUsageTest = krtest::ViewWindowTest;

TEST_F(SystemUsageTest, ShowsThousandsOfBytesAsASnapshot) {
    ASSERT_EQ(VeyTextureMemoryUsage(), 0);
    ASSERT_EQ(VeyGetModelMemoryUsage(), 0);
    auto* dlg = new TdlgSystemUsage(nullptr);
    EXPECT_EQ(dlg->Caption(), u"Area Statistics");
    EXPECT_EQ(dlg->lModel->Caption(), u"Models:");
    EXPECT_EQ(dlg->lTexture->Caption(), u"Textures:");
    EXPECT_EQ(dlg->bDone->Caption(), u"Done");
    dlg->ShowUsage();
    EXPECT_EQ(dlg->lModelSize->Caption(), u"0 KB");
    EXPECT_EQ(dlg->lTextureSize->Caption(), u"0 KB");

    CVeyTextureBasic* first = Texture("usage999", 27, 37);
    dlg->ShowUsage();
    EXPECT_EQ(dlg->lTextureSize->Caption(), u"0 KB");  // 999 bytes
    CVeyTextureBasic* second = Texture("usage1000", 25, 40);
    dlg->ShowUsage();
    EXPECT_EQ(dlg->lTextureSize->Caption(), u"1 KB");  // 1999 bytes

    Gob* object = VeyObjectCreate("tloop", "usage", nullptr);
    ASSERT_NE(object, nullptr);
    const int modelBytes = VeyGetModelMemoryUsage();
    ASSERT_GT(modelBytes, 0);
    dlg->ShowUsage();
    const UString shown = plat::rtl::ToUString(std::to_string(modelBytes / 1000) + " KB");
    EXPECT_EQ(dlg->lModelSize->Caption(), shown);

    // Shown modally it keeps the values it was filled with; Done closes it.
    delete object;
    plat::testkit::ModalScript script;
    script.Form("TdlgSystemUsage", Match::Exact(u"Area Statistics"), [&](TForm& form, Driver& d) {
        auto& usage = static_cast<TdlgSystemUsage&>(form);
        EXPECT_EQ(usage.lModelSize->Caption(), shown);
        d.Click(usage.bDone);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    dlg->Free();
    CVeyTexture::Release(first);
    CVeyTexture::Release(second);
}

}  // namespace
