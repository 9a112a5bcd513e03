#include "veyra/render/texturebudget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "texturetestsupport.h"
#include "veyra/render/frameclock.h"
#include "veyra/render/texture.h"

namespace rendertest {
namespace {

// Texture data of a given size, counted as loaded without any pixels.
CVeyTextureBasic* Sized(const char* name, int width, int height, int bytes, int format, bool mipmap) {
    auto* texture = new CVeyTextureBasic(name, name);
    texture->width = width;
    texture->height = height;
    texture->bytesPerPixel = bytes;
    texture->format = format;
    texture->mipmap = mipmap ? 1 : 0;
    texture->loaded = 1;
    return texture;
}

// The built-in master palette is in the normal group and counts there.
int PaletteSize() { return VeyTextureFind("masterPalette", nullptr, nullptr, 0, 1)->GetMemorySize(); }

uint32_t g_ticks = 0;
uint32_t FakeTicks() { return g_ticks; }

class TextureBudgetTest : public TextureFixture {
protected:
    void TearDown() override {
        VeySetFrameClockSource(nullptr);
        VeyFrameClockResetForTesting();
        VeySetTextureMemoryShare(0.5f);
        VeySetMaxTextureMemory(16777216);
        TextureFixture::TearDown();
    }
};

TEST_F(TextureBudgetTest, MemorySizes) {
    struct Case {
        int width, height, bytes, format;
        bool mipmap;
        int pending;
        int expected;
    };
    const Case cases[] = {
        {256, 256, 4, 0, true, 0, 349525},  // 262144 x 4 / 3
        {256, 256, 4, 0, true, 1, 87381},   // counted as 128 x 128 with its mips
        {1, 1, 3, 1, false, 0, 16},         // sides raised to 2, three bytes counted as four
        {64, 2, 1, 3, false, 0, 128},
        {8, 8, 3, 7, true, 0, 56},  // DXT1 chain 32 + 8 + 8 + 8
        {8, 8, 4, 8, false, 0, 112},
        {8, 8, 3, 12, false, 1, 24},  // ETC2, one level pending: a 4 x 4 chain
    };
    for (const Case& c : cases) {
        CVeyTextureBasic* texture = Sized("sized", c.width, c.height, c.bytes, c.format, c.mipmap);
        texture->currentLevel = static_cast<int16_t>(c.pending);
        EXPECT_EQ(texture->GetMemorySize(), c.expected) << c.width << " x " << c.height << " format " << c.format;
        texture->width = 1024;  // cached while the size is not dirty
        EXPECT_EQ(texture->GetMemorySize(), c.expected);
        CVeyTexture::Release(texture);
    }
    CVeyTextureBasic* unloaded = Sized("unloaded", 64, 64, 4, 0, false);
    unloaded->loaded = 0;
    EXPECT_EQ(unloaded->GetMemorySize(), 0);
    EXPECT_EQ(unloaded->sizeDirty, 1);
    CVeyTexture::Release(unloaded);
}

TEST_F(TextureBudgetTest, ShrinkChoiceOnTiesAndLimits) {
    CVeyTextureBasic* small = Sized("small", 16, 16, 4, 0, false);       // 1024
    CVeyTextureBasic* first = Sized("first", 32, 32, 4, 0, false);       // 4096
    CVeyTextureBasic* roomier = Sized("roomier", 32, 32, 4, 0, false);   // 4096, more room to shrink
    CVeyTextureBasic* fixed = Sized("fixed", 64, 64, 4, 0, false);       // 16384, never shrinks
    first->downsampleMax = 3;
    roomier->downsampleMax = 6;
    fixed->downsampleMax = 0;
    const int palette = PaletteSize();
    EXPECT_EQ(VeyBalanceTextureGroup(false, 100000, 1.0f), 1024 + 4096 + 4096 + 16384 + palette);
    EXPECT_EQ(roomier->currentLevel, 0);
    // Over the budget: the largest that can shrink, the roomier one of a tie, one level.
    const int use = VeyBalanceTextureGroup(false, 10000, 1.0f);
    EXPECT_EQ(roomier->currentLevel, 1);
    EXPECT_EQ(first->currentLevel + fixed->currentLevel + small->currentLevel, 0);
    EXPECT_EQ(use, 1024 + 4096 + 1024 + 16384 + palette);
    EXPECT_FLOAT_EQ(VeyTextureOverBudgetTime(), 25.0f);
    // Next time the first one: it is now the largest that can shrink.
    VeyBalanceTextureGroup(false, 10000, 1.0f);
    EXPECT_EQ(first->currentLevel, 1);
    for (CVeyTextureBasic* texture : {small, first, roomier, fixed}) CVeyTexture::Release(texture);
    VeyTextureRefreshPass();
}

TEST_F(TextureBudgetTest, OverBudgetTimerRunsOnTheFrameClock) {
    CVeyTextureBasic* texture = Sized("timed", 32, 32, 4, 0, false);  // 4096
    const int use = 4096 + PaletteSize();
    const int budget = use + 100;  // the soft limit, 0.8 of it, lies below the use
    VeyFrameClockResetForTesting();
    VeySetFrameClockSource(&FakeTicks);
    g_ticks = 1000;
    VeyFrameClockTick();
    auto tickSeconds = [](uint32_t seconds) {
        g_ticks += seconds * 1000;
        VeyFrameClockTick();
    };
    // Between the soft limit and the budget: only time makes it overdue.
    tickSeconds(30);
    VeyBalanceTextureGroup(false, budget, 0.8f);
    EXPECT_FLOAT_EQ(VeyTextureOverBudgetTime(), 30.0f);
    EXPECT_EQ(texture->currentLevel, 0);
    tickSeconds(21);
    VeyBalanceTextureGroup(false, budget, 0.8f);
    EXPECT_EQ(texture->currentLevel, 1);  // 51 seconds: one level down
    EXPECT_FLOAT_EQ(VeyTextureOverBudgetTime(), 25.0f);
    // Within the soft limit the timer starts again.
    tickSeconds(1);
    VeyBalanceTextureGroup(false, 100000, 0.8f);
    EXPECT_FLOAT_EQ(VeyTextureOverBudgetTime(), 0.0f);
    CVeyTexture::Release(texture);
    VeyTextureRefreshPass();
}

TEST_F(TextureBudgetTest, SetMaxTextureMemoryReloadsAndAnswersWhetherItFits) {
    AddRgba("one", 64, 64);  // 21845 with mips
    AddRgba("two", 64, 64);
    CVeyTexture* one = VeyTextureAcquire("one", nullptr, 0);
    CVeyTexture* two = VeyTextureAcquire("two", nullptr, 0);
    VeyTextureFrameUpdate();
    const int palette = PaletteSize();
    EXPECT_EQ(VeyTextureMemoryUse(), 2 * 21845 + palette);
    EXPECT_FALSE(VeySetMaxTextureMemory(20000));  // one shrink leaves 21845 + 5461
    EXPECT_EQ(VeyTextureNormalUse(), 21845 + 5461 + palette);
    EXPECT_TRUE(one->IsLoaded() && two->IsLoaded());
    EXPECT_NE(VeyTextureGLName(one), 0u);
    const int shrunk = one->GetWidth() == 32 ? 1 : two->GetWidth() == 32 ? 2 : 0;
    EXPECT_NE(shrunk, 0);
    EXPECT_TRUE(VeySetMaxTextureMemory(16777216));  // unloaded and reloaded at the minimum level
    EXPECT_EQ(one->GetWidth() + two->GetWidth(), 128);
    EXPECT_EQ(VeyTextureMemoryUse(), 2 * 21845 + palette);
    CVeyTexture::Release(one);
    CVeyTexture::Release(two);
}

TEST_F(TextureBudgetTest, ALevelRaisedAfterUploadReloadsTheImage) {
    AddRgba("late", 64, 64);
    CVeyTexture* late = VeyTextureAcquire("late", nullptr, 0);
    VeyTextureFrameUpdate();
    CVeyTextureBasic* data = late->Resolve()->AsBasic();
    ASSERT_EQ(data->pixels, nullptr);  // uploaded and given back
    data->currentLevel = 1;
    data->sizeDirty = 1;
    VeyTextureQueueRefresh(data);
    VeyTextureFrameUpdate();
    EXPECT_EQ(late->GetWidth(), 32);
    EXPECT_EQ(data->appliedLevel, 1);
    EXPECT_EQ(data->GetMemorySize(), 32 * 32 * 4 * 4 / 3);
    CVeyTexture::Release(late);
}

TEST_F(TextureBudgetTest, NameListAfterARefreshPassFollowsAlphaMeans) {
    AddRgba("seethrough", 4, 4, 0x80FFFFFFu);
    AddRgba("opaque", 4, 4, 0xFFFFFFFFu);
    AddRgba("frames", 8, 4, 0xFFFFFFFFu);
    Txi()["frames"] = "numx 2\n";
    CVeyTexture* seeThrough = VeyTextureAcquire("seethrough", nullptr, 0);
    CVeyTexture* missing = VeyTextureAcquire("nowhere", nullptr, 0);
    CVeyTexture* opaque = VeyTextureAcquire("opaque", nullptr, 0);
    CVeyTexture* frames = VeyTextureAcquire("frames", nullptr, 0);
    const int counterBefore = VeyTextureFrameCounter();
    VeyTextureFrameUpdate();
    EXPECT_EQ(VeyTextureFrameCounter(), counterBefore + 1);
    const List<int>& names = VeyGetTextureNameList();
    const auto* framesData = frames->Resolve()->AsBasic();
    std::vector<int> expected;
    for (CVeyTexture* texture : {opaque, frames, seeThrough}) {
        for (uint32_t name : texture->Resolve()->AsBasic()->glNames) expected.push_back(static_cast<int>(name));
    }
    // The opaque textures keep their group order; the translucent one comes last.
    std::vector<int> actual(names.begin(), names.end());
    EXPECT_EQ(actual.size(), 4u);
    EXPECT_EQ(framesData->glNames.size(), 2u);
    EXPECT_EQ(actual.back(), static_cast<int>(seeThrough->Resolve()->AsBasic()->glNames[0]));
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected);
    uint32_t largest = 0;
    for (int name : expected) largest = std::max(largest, static_cast<uint32_t>(name));
    EXPECT_EQ(VeyGetMaxTextureName(), largest);
    // 85 for each 4 x 4 one, 170 for the sheet; the missing texture keeps format 7 and
    // counts one block; the empty master palette nothing.
    EXPECT_EQ(VeyTextureFullSizeMemory(), 85 + 170 + 85 + 8);
    for (CVeyTexture* texture : {seeThrough, missing, opaque, frames}) CVeyTexture::Release(texture);
}

}  // namespace
}  // namespace rendertest
