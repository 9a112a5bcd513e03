// The sample module's first area: its instance and comment files read from the packed module
// into a real engine scene, every object with its comment, and written again unchanged.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/exostringlist.h"
#include "exobase/resgff.h"
#include "exobase/tlktable.h"
#include "objects/baseitems.h"
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/encounterinstance.h"
#include "objects/gitfile.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/placeableinstance.h"
#include "objects/ruletables.h"
#include "objects/soundinstance.h"
#include "objects/storeinstance.h"
#include "objects/storetemplate.h"
#include "objects/triggerinstance.h"
#include "objects/waypointinstance.h"
#include "services/tlkstrings.h"
#include "support/objects/sampleobjectsfixture.h"
#include "veyra/scene/gob.h"
#include "veyra/scene/gobregistry.h"
#include "veyra/scene/scene.h"

namespace {

class SampleGitFile : public krtest::SampleObjectsTest {
protected:
    void SetUp() override {
        SampleObjectsTest::SetUp();
        if (HasFatalFailure()) return;
        services.AddFolderAlias("SAMPLEMODS", user + "/modules");
        ASSERT_TRUE(services.ResMan().AddEncapsulatedResourceFile(CExoString("SAMPLEMODS:kr_sample")));
    }
    void FreeUsers() override {
        file.reset();
        SampleObjectsTest::FreeUsers();
    }

    std::unique_ptr<TGITFile> file;
};

struct KindCase {
    int32_t kind;
    const char* blueprint;
    const char* comment;
    bool builtAtLoad;  // the kinds whose scene object the load builds
    size_t count = 1;  // the waypoints include the wayfarer's walk path, the sounds one at a spot
};

TEST_F(SampleGitFile, TheFirstAreaHoldsOneObjectOfEveryKindWithItsComment) {
    file = std::make_unique<TGITFile>(nullptr, scene);
    file->Load(CExoString("kr_clearing"));
    CResRef resRef;
    file->GetAreaResRef(resRef);
    EXPECT_STREQ(CExoString(resRef).Text(), "kr_clearing");
    AreaAudio audio;
    file->GetAreaAudio(audio);
    EXPECT_EQ(audio.AmbientSndDay, 1);
    EXPECT_EQ(audio.AmbientSndNight, 2);
    EXPECT_EQ(audio.AmbientSndDayVol, 100);
    EXPECT_EQ(audio.MusicDay, 1);
    EXPECT_EQ(audio.MusicDelay, 5000);

    const KindCase cases[] = {
        {1, "kr_wayfarer", "Waits by the road.", false, 2},  // and the merchant by the store
        {2, "kr_blade001", "Dropped by a traveller.", false},
        {4, "kr_enc_beasts", "Beasts come out at night.", false},
        {5, "kr_trg_generic", "Greets whoever enters.", false, 2},  // and a second overlapping it
        {6, "kr_wp_note", "Marks the old well.", true, 5},
        {8, "kr_door_tsample", "The way to the cellar.", true},
        {9, "kr_chest001", "Holds the reward.", false},
        {12, "kr_store001", "The pedlar's stall.", true},
        {15, "kr_snd_wind", "Wind over the clearing.", true, 2},  // and the birds at a spot
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.blueprint);
        TInstanceList* list = file->GetInstanceList(c.kind);
        ASSERT_EQ(list->size(), c.count);
        TKRBase* object = (*list)[0].get();
        const TKRObject* data = nullptr;
        switch (c.kind) {
            case 1: data = object->AsCreature(); break;
            case 2: data = object->AsItem(); break;
            case 4: data = object->AsEncounter(); break;
            case 5: data = object->AsTrigger(); break;
            case 6: data = object->AsWaypoint(); break;
            case 8: data = object->AsDoor(); break;
            case 9: data = object->AsPlaceable(); break;
            case 12: data = object->AsStore(); break;
            case 15: data = object->AsSound(); break;
            default: data = nullptr; break;
        }
        ASSERT_NE(data, nullptr);
        EXPECT_STREQ(CExoString(data->TemplateResRef).Text(), c.blueprint);
        EXPECT_STREQ(data->Comment.Text(), c.comment);
        if (c.builtAtLoad) {
            EXPECT_NE(object->SceneObject, nullptr);
        }
    }
    EXPECT_EQ(file->EncounterList[0]->AsEncounter()->SpawnPoints.size(), 2u);
    EXPECT_EQ(file->TriggerList[0]->AsTrigger()->Vertices.Count(), 4);

    // Saved again, the comment file pairs the same comments with the same lists.
    const std::string saved = folder.Path() + "\\kr_clear_saved";
    ASSERT_TRUE(file->Save(CExoString(saved.c_str())));
    TGITFile again(nullptr, nullptr);
    services.AddFolderAlias("SAVEDAREA", folder.HostPath());
    ASSERT_TRUE(services.ResMan().AddResourceDirectory(CExoString("SAVEDAREA:")));
    again.Load(CExoString("kr_clear_saved"));
    for (const KindCase& c : cases) EXPECT_EQ(again.GetInstanceList(c.kind)->size(), c.count) << c.blueprint;
    EXPECT_STREQ(again.WaypointList[0]->AsWaypoint()->Comment.Text(), "Marks the old well.");
}

// The sample names and files what it holds as the editor shows it: an item whose name ends in
// the word that ends a base item's name is of that base item (a "Copper Amulet" that is a staff
// misleads whoever picks it), and every store page holds only items whose base item files them
// on that page, as the store's inventory shows its pages. Built from every item and store the
// game and the module hold and every store placed in the module's areas.
TEST_F(SampleGitFile, ItemsAreNamedAndStoresFiledAsTheirBaseItemsSay) {
    const auto lastWord = [](const std::string& text) {
        const size_t blank = text.find_last_of(' ');
        return blank == std::string::npos ? text : text.substr(blank + 1);
    };
    std::map<std::string, std::set<int32_t>> rowsEndingIn;
    for (int32_t row = 0; row < baseItems.GetCount(); ++row)
        if (const CKRBaseItem* base = baseItems.GetBaseItem(row); base && base->GetName().Text())
            rowsEndingIn[lastWord(base->GetName().Text())].insert(row);
    ASSERT_FALSE(rowsEndingIn.empty());

    const auto names = [&](uint16_t type) {
        std::vector<std::string> found;
        std::unique_ptr<CExoStringList> list(services.ResMan().GetResOfType(type));
        for (int32_t i = 0; list && i < list->GetCount(); ++i) found.emplace_back((*list)[i]->Text());
        return found;
    };
    const std::vector<std::string> items = names(2025);
    ASSERT_FALSE(items.empty());
    for (const std::string& name : items) {
        TKRItemTemplate item;
        if (!item.Load(name.c_str(), -1)) continue;
        CExoString shown;
        if (!item.LocName.GetText(0, shown) || !shown.Text()) continue;
        const auto named = rowsEndingIn.find(lastWord(shown.Text()));
        if (named == rowsEndingIn.end()) continue;
        EXPECT_EQ(named->second.count(item.BaseItem), 1u)
            << name << " \"" << shown.Text() << "\" is of base item " << item.BaseItem;
    }

    const auto expectFiled = [&](const TKRStore& store, const std::string& where) {
        for (uint32_t page = 0; page < TKRStore::kPageCount; ++page) {
            const TKRContainer* container = store.Page(page);
            if (!container || !container->Items) continue;
            for (const auto& entry : *container->Items) {
                int32_t baseItem = -1;
                std::string name;
                if (entry->Instance) {
                    baseItem = entry->Instance->BaseItem;
                    name = CExoString(entry->Instance->TemplateResRef).Text();
                } else if (entry->ResRef) {
                    TKRItemTemplate item;
                    name = CExoString(*entry->ResRef).Text();
                    if (item.Load(name.c_str(), -1)) baseItem = item.BaseItem;
                }
                const CKRBaseItem* base = baseItems.GetBaseItem(baseItem);
                ASSERT_NE(base, nullptr) << where << " " << name;
                EXPECT_EQ(base->StorePanel, page) << where << ": " << name << " on page " << page;
            }
        }
    };
    for (const std::string& name : names(2051)) {
        TKRStoreTemplate store;
        if (store.Load(name.c_str(), -1)) expectFiled(store, name);
    }
    size_t placedStores = 0;
    for (const char* area : {"kr_clearing", "kr_ridge", "kr_hollow"}) {
        file = std::make_unique<TGITFile>(nullptr, scene);
        file->Load(CExoString(area));
        for (const auto& placed : file->StoreList)
            if (const TKRStoreInstance* store = dynamic_cast<const TKRStoreInstance*>(placed.get())) {
                expectFiled(*store, std::string(area) + " " + store->Tag.Text());
                ++placedStores;
            }
        file.reset();
    }
    EXPECT_GT(placedStores, 0u);
}

}  // namespace
