// The sample module's second and third areas in a work directory: their names, their placed
// objects, the ambience presets of the sample's ambient sound table and an update of the
// sample wayfarer across both areas.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "exobase/exoresman.h"
#include "exobase/reshelper.h"
#include "exobase/tlktable.h"
#include "module/areafile.h"
#include "objects/creatureinstance.h"
#include "objects/dialogs/instanceupdater.h"
#include "objects/gitfile.h"
#include "objects/instancelinks.h"
#include "objects/iteminstance.h"
#include "objects/placeableinstance.h"
#include "objects/soundinstance.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "plat/ui/dialogs.h"
#include "services/tlkstrings.h"
#include "support/samplebridgefixture.h"
#include "support/tlkwriter.h"

namespace {

// Passed to CreatePresetSoundInstances; the test then checks the blueprints and generated types of
// the new sounds, not their position.
const Vector kPresetPlace(15.0f, 10.0f, 0.0f);

using plat::testkit::Match;

// The resource type is a template parameter because CResHelper takes it as a template argument, so
// each caller fixes it at compile time. A failed Demand gives an empty string, which SetUp treats
// as a missing resource.
template <uint16_t Type>
std::string ReadAs(const char* name) {
    CResHelper<CRes, Type> holder{CResRef(name)};
    if (holder.m_pRes->Demand() == nullptr) return "";
    // The size is passed explicitly because the data is binary and may hold zero bytes. The copy
    // has to be made before Release, since the string must outlive the hold on the resource.
    std::string bytes(static_cast<const char*>(holder.m_pRes->GetData()), holder.m_pRes->GetSize());
    holder.m_pRes->Release();
    return bytes;
}

plat::rtl::UString Tlk(uint32_t strRef) { return plat::rtl::ToUString(GetTlkString(strRef).Text()); }

// Prepares every test in two phases: the areas' files are read while the module archive is
// registered, then the archive is dropped and a plain folder with the copies takes its place. The
// tests thus work on loose files, which the instance updater can be run against.
class SampleAreas : public krtest::SampleBridgeTest {
protected:
    void SetUp() override {
        SampleBridgeTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the set-up would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(talk.OpenFile(CExoString("HD0LOCINSTALL:data\\dialog")));
        // The global points at a member of the fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        g_pTlkTable = &talk;
        ASSERT_TRUE(services.ResMan().AddKeyTable(CExoString("HD0INSTALL:data\\krv_base")));
        // The areas' files, taken out of the module into a work directory as an opened module
        // has them.
        services.AddFolderAlias("SAMPLEMOD", user + "/modules");
        ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString("SAMPLEMOD:kr_sample")));
        work = folder.MakeSubfolder("work");
        for (const char* area : {"kr_ridge", "kr_hollow"}) {
            // All three resources of an area are read before the first one is written. The
            // extension is kept beside its bytes so that the file name can be put together below,
            // such as kr_ridge.are.
            const std::pair<std::string, std::string> files[] = {
                {".are", ReadAs<2012>(area)}, {".git", ReadAs<2023>(area)}, {".gic", ReadAs<2046>(area)}};
            for (const auto& [extension, bytes] : files) {
                ASSERT_FALSE(bytes.empty()) << area << extension;
                krtest::WriteBytesToFile(work + "/" + area + extension, {bytes.begin(), bytes.end()});
            }
        }
        // Removed before the work folder is added, so that the areas are looked up in the folder
        // and not in this archive.
        ASSERT_TRUE(services.ResMan().RemoveEncapsulatedResourceFile(CExoString("SAMPLEMOD:kr_sample")));
        ASSERT_TRUE(services.AddResourceFolder("WORKTEMP", work));
    }
    void TearDown() override {
        // Both globals are cleared before the base class takes its services down, so nothing
        // reached from there sees a stale pointer.
        g_pInstanceFrame = nullptr;
        g_pTlkTable = nullptr;
        SampleBridgeTest::TearDown();
    }

    CTlkTable talk;
    std::string work;
};

TEST_F(SampleAreas, AreasCarryTheirNamesAndPlacedObjects) {
    EXPECT_EQ(std::string(ReadAreaName("kr_ridge", 0).Text()), "Windy Ridge");
    // The expected name here is the same text as the area's resref, unlike kr_ridge, which has a
    // display name of its own.
    EXPECT_EQ(std::string(ReadAreaName("kr_hollow", 0).Text()), "kr_hollow");

    TGITFile ridge(nullptr, nullptr);
    ridge.Load(CExoString("kr_ridge"));
    AreaAudio audio;
    ridge.GetAreaAudio(audio);
    EXPECT_EQ(audio.AmbientSndDay, 1);
    EXPECT_EQ(audio.AmbientSndNight, 2);
    // The size checks are fatal because the next line indexes the list; a mere expectation would
    // let an empty list be read out of bounds.
    ASSERT_EQ(ridge.CreatureList.size(), 1u);
    EXPECT_EQ(ridge.CreatureList[0]->AsCreature()->TemplateResRef, CResRef("kr_wayfarer"));
    ASSERT_EQ(ridge.ItemList.size(), 1u);
    EXPECT_EQ(ridge.ItemList[0]->AsItem()->TemplateResRef, CResRef("kr_blade001"));
    ASSERT_EQ(ridge.PlaceableList.size(), 1u);
    TKRPlaceableInstance* chest = ridge.PlaceableList[0]->AsPlaceable();
    EXPECT_EQ(chest->TemplateResRef, CResRef("kr_chest001"));
    std::vector<TKRItemInstance*> items;
    std::vector<TKRCreatureInstance*> creatures;
    // The comparison below depends on order and keeps repeats: five items come back, with the
    // amulet and the blade twice each. The creature list is not parallel to them, as it holds a
    // single entry.
    ridge.CollectInventoryItems(items, &creatures, nullptr, nullptr, nullptr, true);
    std::string names;
    for (TKRItemInstance* item : items) names += std::string(item->TemplateResRef.Text()) + " ";
    EXPECT_EQ(names, "kr_amulet001 kr_armour001 kr_blade001 kr_amulet001 kr_blade001 ");
    EXPECT_EQ(creatures.size(), 1u);
}

TEST_F(SampleAreas, AmbiencePresetsReplaceTheGeneratedSounds) {
    TGITFile ridge(nullptr, nullptr);
    ridge.Load(CExoString("kr_ridge"));
    ASSERT_EQ(ridge.SoundList.size(), 2u);
    // The generated sounds are as their blueprints make them: no question, both replaced; the
    // missing blueprint of row 1 is skipped.
    plat::testkit::ModalScript script;
    EXPECT_TRUE(ridge.CreatePresetSoundInstances(kPresetPlace));
    // The count is two before and after the call, which shows replacement; appending the two
    // presets would have given four.
    ASSERT_EQ(ridge.SoundList.size(), 2u);
    EXPECT_EQ(ridge.SoundList[0]->AsSound()->TemplateResRef, CResRef("kr_snd_birds"));
    EXPECT_EQ(ridge.SoundList[0]->AsSound()->GeneratedType, 1);
    EXPECT_EQ(ridge.SoundList[1]->AsSound()->TemplateResRef, CResRef("kr_snd_drips"));
    EXPECT_EQ(ridge.SoundList[1]->AsSound()->GeneratedType, 2);
}

TEST_F(SampleAreas, UpdatingTheWayfarerReachesBothAreas) {
    const unsigned question = 0x23, message = 0x40;
    plat::testkit::ModalScript script;
    // The answers are scripted before the update starts, because a modal box would otherwise wait
    // for a user. Texts are fetched from the talk table by reference, so the test does not depend
    // on their wording.
    script.Box(Match::Exact(Tlk(67189)), Match::Exact(Tlk(63391)), plat::ui::IDYES, question);
    script.Box(Match::Exact(Tlk(67194)), Match::Exact(Tlk(63391)), plat::ui::IDNO, question);
    script.Box(Match::Exact(Tlk(67196)), Match::Exact(Tlk(67198)), plat::ui::IDOK, message);
    TKRInstanceUpdater updater;
    updater.UpdateFromBlueprint(nullptr, nullptr, 2027, CResRef("kr_wayfarer"));
    // Catches the opposite case too: a scripted box that never came up fails the test.
    script.VerifyAllUsed();

    // The folder's index is refreshed before the area is loaded again, so that the load sees the
    // files as the update left them.
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("WORKTEMP:")));
    TGITFile hollow(nullptr, nullptr);
    hollow.Load(CExoString("kr_hollow"));
    ASSERT_EQ(hollow.CreatureList.size(), 2u);
    // The second wayfarer had a tag of its own and keeps its place.
    TKRCreatureInstance* second = hollow.CreatureList[1]->AsCreature();
    // The tag now reads KR_WAYFARER, while the position (15, 12) belongs to the placed object and
    // must survive the update.
    EXPECT_EQ(second->Tag, CExoString("KR_WAYFARER"));
    EXPECT_FLOAT_EQ(second->Position.x, 15.0f);
    EXPECT_FLOAT_EQ(second->Position.y, 12.0f);
}

}  // namespace
