// Giving a new module of the sample game a new area on the sample tileset: the area, instance
// and comment files it writes and reads back, the area list, and every refusal writing nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exobase/exoresman.h"
#include "module/area.h"
#include "module/areatile.h"
#include "module/module.h"
#include "module/tileset.h"
#include "objects/gitfile.h"
#include "objects/soundinstance.h"
#include "plat/rtl/strings.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/ui/forms.h"
#include "services/messagequeue.h"
#include "services/toolsetglobals.h"
#include "support/samplegamefixture.h"

namespace {

std::string TextOf(const CExoString& text) { return text.Text() ? text.Text() : ""; }

class AddAreaTest : public krtest::SampleGameTest {
protected:
    void SetUp() override {
        SampleGameTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(services.ResMan().AddKeyTable("HD0INSTALL:data\\krv_base"));
        services.AddFolderAlias("MODULES", user + "/modules");
        queue.AddStringList(&messages);
        ToolsetGlobals.MessageQueue = &queue;
        ASSERT_EQ(module.New(), kModuleOk);
        workHost = plat::sys::ToHost(TextOf(module.WorkDirectory));
        ASSERT_TRUE(std::filesystem::is_directory(workHost));
    }
    void TearDown() override {
        module.Close();
        ToolsetGlobals.MessageQueue = nullptr;
    }

    // A new area as the wizard hands it over: resref and size set, no scene, no tileset.
    static std::unique_ptr<TArea> NewArea(const char* resref, int16_t width, int16_t height) {
        auto area = std::make_unique<TArea>(nullptr, width, height, nullptr);
        area->ResRef = CResRef(resref);
        return area;
    }
    // The names of the work directory's files.
    std::set<std::string> WorkFiles() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(workHost))
            names.insert(entry.path().filename().string());
        return names;
    }
    std::vector<std::string> AreaList() const {
        std::vector<std::string> names;
        for (const auto& area : module.ModuleInfo->Areas) names.push_back(TextOf(area->CopyToString()));
        return names;
    }

    plat::rtl::TStringList messages;
    TMessageQueue queue;
    TModule module;
    std::string workHost;
};

TEST_F(AddAreaTest, TheNewAreaIsWrittenListedAndServed) {
    module.ModuleInfo->EntryArea = CResRef("kr_start");
    std::unique_ptr<TArea> area = NewArea("kr_meadow", 3, 2);
    ASSERT_TRUE(module.AddArea(area.get(), CResRef("tsample")));

    // The tileset is the area's, its first tiles laid out and its preset applied.
    ASSERT_NE(area->m_pTileSet, nullptr);
    EXPECT_STREQ(TextOf(area->m_pTileSet->GetResRef()).c_str(), "tsample");
    EXPECT_EQ(area->m_pTileSet->m_cResRef, CResRef("tsample"));
    for (int32_t cell = 0; cell < area->GetCellCount(); ++cell) EXPECT_NE(area->GetTileByIndex(cell), nullptr) << cell;
    // The tileset's own preset: the meadow by day, the cave by night.
    EXPECT_EQ(area->m_sAudio.AmbientSndDay, 1);
    EXPECT_EQ(area->m_sAudio.AmbientSndNight, 2);
    EXPECT_EQ(area->m_sAudio.AmbientSndDayVol, 60);

    const std::set<std::string> files = WorkFiles();
    for (const char* file : {"kr_meadow.are", "kr_meadow.git", "kr_meadow.gic"})
        EXPECT_EQ(files.count(file), 1u) << file;
    EXPECT_EQ(AreaList(), std::vector<std::string>{"kr_meadow"});
    EXPECT_EQ(module.ModuleInfo->EntryArea, CResRef("kr_start"));
    EXPECT_TRUE(g_pExoResMan->Exists(CResRef("kr_meadow"), 2012));

    // The area file reads back with its size, tileset and tiles.
    TArea read(nullptr, 0, 0, nullptr);
    ASSERT_TRUE(read.ReadGFF("kr_meadow", false));
    EXPECT_EQ(read.Width, 3);
    EXPECT_EQ(read.Height, 2);
    ASSERT_NE(read.m_pTileSet, nullptr);
    EXPECT_EQ(read.m_pTileSet->m_cResRef, CResRef("tsample"));
    for (int32_t cell = 0; cell < area->GetCellCount(); ++cell) {
        ASSERT_NE(read.GetTileByIndex(cell), nullptr) << cell;
        EXPECT_EQ(read.GetTileByIndex(cell)->m_nTileId, area->GetTileByIndex(cell)->m_nTileId) << cell;
        EXPECT_EQ(read.GetTileByIndex(cell)->m_nOrientation, area->GetTileByIndex(cell)->m_nOrientation) << cell;
    }

    // The instance file holds the area's audio block and the sounds of its presets: the meadow's
    // birds by day (its second sound has no blueprint) and the cave's drips by night.
    TGITFile instances(nullptr, nullptr);
    instances.Load(CExoString("kr_meadow"));
    CResRef areaName;
    instances.GetAreaResRef(areaName);
    EXPECT_EQ(areaName, CResRef("kr_meadow"));
    AreaAudio audio;
    instances.GetAreaAudio(audio);
    const TAreaAudio& expected = area->m_sAudio;
    EXPECT_EQ(audio.AmbientSndDay, expected.AmbientSndDay);
    EXPECT_EQ(audio.AmbientSndNight, expected.AmbientSndNight);
    EXPECT_EQ(audio.AmbientSndDayVol, expected.AmbientSndDayVol);
    EXPECT_EQ(audio.AmbientSndNitVol, expected.AmbientSndNitVol);
    EXPECT_EQ(audio.EnvAudio, expected.EnvAudio);
    EXPECT_EQ(audio.MusicBattle, expected.MusicBattle);
    EXPECT_EQ(audio.MusicDay, expected.MusicDay);
    EXPECT_EQ(audio.MusicNight, expected.MusicNight);
    EXPECT_EQ(audio.MusicDelay, expected.MusicDelay);
    std::vector<std::pair<std::string, int>> sounds;
    for (const auto& held : instances.SoundList) {
        TKRSoundInstance* sound = held->AsSound();
        ASSERT_NE(sound, nullptr);
        sounds.emplace_back(sound->TemplateResRef.Text(), sound->GeneratedType);
        // In the middle of the 3 x 2 tiles on the ground, never at the corner, where the ranges
        // of a positional one would spill off the map.
        EXPECT_FLOAT_EQ(held->Position.x, 15.0f) << sound->TemplateResRef.Text();
        EXPECT_FLOAT_EQ(held->Position.y, 10.0f) << sound->TemplateResRef.Text();
        EXPECT_FLOAT_EQ(held->Position.z, area->GroundCentre().z) << sound->TemplateResRef.Text();
    }
    EXPECT_EQ(sounds, (std::vector<std::pair<std::string, int>>{{"kr_snd_birds", 1}, {"kr_snd_drips", 2}}));

    // A second area goes after the first.
    std::unique_ptr<TArea> second = NewArea("kr_cellar", 2, 2);
    ASSERT_TRUE(module.AddArea(second.get(), CResRef("tsample")));
    EXPECT_EQ(AreaList(), (std::vector<std::string>{"kr_meadow", "kr_cellar"}));
    EXPECT_EQ(module.ModuleInfo->EntryArea, CResRef("kr_start"));
    EXPECT_TRUE(g_pExoResMan->Exists(CResRef("kr_cellar"), 2012));
}

TEST_F(AddAreaTest, RefusalsWriteNothingAndLeaveTheListAlone) {
    // A tileset text the reader refuses, served from the work directory.
    std::filesystem::path badSet = std::filesystem::path(workHost) / "tbroken.set";
    {
        std::FILE* file = std::fopen(badSet.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs("[GENERAL]\nType=XYZ\nVersion=V9.9\n", file);
        std::fclose(file);
    }
    g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
    // An area file already there that may not be replaced.
    const std::string lockedArea = TextOf(module.WorkDirectory) + "\\kr_locked.are";
    {
        std::FILE* file = std::fopen(plat::sys::ToHost(lockedArea).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    ASSERT_TRUE(plat::sys::SetFileAttributes(lockedArea, plat::sys::kAttrReadOnly));

    struct Case {
        const char* label;
        const char* resref;
        int16_t width, height;
        const char* tileSet;
    };
    const Case cases[] = {
        {"a tileset no source holds", "kr_new", 2, 2, "tnothing"},
        {"a tileset text the reader refuses", "kr_new", 2, 2, "tbroken"},
        {"no tileset named", "kr_new", 2, 2, ""},
        {"an area file that cannot be written", "kr_locked", 2, 2, "tsample"},
        {"a resref with a parent folder", "..\\kr_new", 2, 2, "tsample"},
        {"a resref with a separator", "sub/kr_new", 2, 2, "tsample"},
        {"an empty resref", "", 2, 2, "tsample"},
        {"no columns", "kr_new", 0, 2, "tsample"},
        {"too many rows", "kr_new", 2, 33, "tsample"},
    };
    const std::set<std::string> before = WorkFiles();
    module.ModuleInfo->Areas.push_back(std::make_unique<CResRef>("kr_old"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::unique_ptr<TArea> area = NewArea(c.resref, c.width, c.height);
        EXPECT_FALSE(module.AddArea(area.get(), CResRef(c.tileSet)));
        EXPECT_EQ(WorkFiles(), before);
        EXPECT_EQ(AreaList(), std::vector<std::string>{"kr_old"});
        // Only a tileset that loads becomes the area's.
        if (std::string(c.resref) != "kr_locked") {
            EXPECT_EQ(area->m_pTileSet, nullptr);
        }
    }
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(workHost).parent_path() / "kr_new.are"));
    EXPECT_FALSE(module.AddArea(nullptr, CResRef("tsample")));
    EXPECT_EQ(WorkFiles(), before);
    plat::sys::SetFileAttributes(lockedArea, plat::sys::kAttrNormal);
}

TEST_F(AddAreaTest, AGoneWorkDirectoryFailsTheWrite) {
    std::filesystem::remove_all(workHost);
    std::unique_ptr<TArea> area = NewArea("kr_new", 2, 2);
    EXPECT_FALSE(module.AddArea(area.get(), CResRef("tsample")));
    EXPECT_TRUE(module.ModuleInfo->Areas.empty());
    EXPECT_FALSE(std::filesystem::exists(workHost));
}

TEST_F(AddAreaTest, TheCursorIsTheOneBeforeTheCall) {
    ASSERT_NE(plat::ui::Screen, nullptr);
    for (plat::ui::TCursor cursor : {plat::ui::crHandPoint, plat::ui::crDefault}) {
        plat::ui::Screen->SetCursor(cursor);
        std::unique_ptr<TArea> refused = NewArea("kr_new", 2, 2);
        EXPECT_FALSE(module.AddArea(refused.get(), CResRef("tnothing")));
        EXPECT_EQ(plat::ui::Screen->Cursor(), cursor);
        EXPECT_FALSE(module.AddArea(nullptr, CResRef("tsample")));
        EXPECT_EQ(plat::ui::Screen->Cursor(), cursor);
        std::unique_ptr<TArea> added = NewArea(cursor == plat::ui::crDefault ? "kr_plain" : "kr_hand", 2, 2);
        EXPECT_TRUE(module.AddArea(added.get(), CResRef("tsample")));
        EXPECT_EQ(plat::ui::Screen->Cursor(), cursor);
    }
    plat::ui::Screen->SetCursor(plat::ui::crDefault);
}

}  // namespace
