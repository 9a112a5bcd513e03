// Door, placeable and store blueprints: loading in either form, saving twice
// byte for byte, the category labels, the palette readers and the previews.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "exobase/resgff.h"
#include "objects/doortemplate.h"
#include "objects/placeabletemplate.h"
#include "objects/storetemplate.h"
#include "situatedfixture.h"

namespace {

using krtest::SituatedTest;

// Adds a writer for blueprints that carry both category labels, so the value read back tells which
// label a kind uses.
class SituatedTemplateTest : public SituatedTest {
protected:
    void WriteKind(const char* name, uint16_t type, const char* fileType, const char* tag) {
        krtest::BlueprintBuilder builder(fileType);
        // PaletteID is 4 and ID is 6 in every kind of file: doors and placeables must report 4,
        // stores 6. With equal values a reader using the wrong label would pass.
        builder.String("Tag", tag).Byte("PaletteID", 4).Byte("ID", 6).String("Comment", "kept note");
        CExoLocString locName;
        locName.AddString(0, CExoString("Named"), 0);
        builder.LocString("LocName", locName);
        WriteBlueprint(builder, name, type);
    }
};

// One kind of blueprint seen through the base, with its types.
struct Kind {
    // Names the kind in the failure trace.
    const char* label;
    // Resource types of the newer form (ut) and the older one (bt); the test expects ut to be
    // tried first.
    uint16_t ut, bt;
    // Four-character file types with their trailing space, as they stand at the start of the file.
    const char *utFile, *btFile;
    // Makes a fresh blueprint for each case, so no value carries over unless a test reuses the
    // object on purpose.
    std::function<std::unique_ptr<TKRTemplate>()> make;
    // The static reader that fetches category and name without making a blueprint.
    std::function<bool(const char*, uint8_t&, CExoLocString&)> palette;
    uint8_t category;  // what the files written above give
};

// Type numbers, file types and readers belong together by row; a new kind also needs a branch in
// DataOf and in the extension choices of the tests.
std::vector<Kind> Kinds() {
    return {{"door", 2042, 2041, "UTD ", "BTD ", [] { return std::make_unique<TKRDoorTemplate>(); },
             TKRDoorTemplate::ReadPaletteInfo, 4},
            {"placeable", 2044, 2043, "UTP ", "BTP ", [] { return std::make_unique<TKRPlaceableTemplate>(); },
             TKRPlaceableTemplate::ReadPaletteInfo, 4},
            {"store", 2051, 2050, "UTM ", "BTM ", [] { return std::make_unique<TKRStoreTemplate>(); },
             TKRStoreTemplate::ReadPaletteInfo, 6}};
}

// TKRTemplate doesn't give access to the object fields, so the concrete type is asked for first. A
// cast to another kind returns null, which is why the store can be the last resort: the three
// kinds of Kinds() are then used up.
const TKRObject& DataOf(TKRTemplate& blueprint) {
    if (TKRDoorTemplate* door = blueprint.AsDoor()) return *door;
    if (TKRPlaceableTemplate* placeable = blueprint.AsPlaceable()) return *placeable;
    return *blueprint.AsStore();
}

TEST_F(SituatedTemplateTest, LoadInEitherFormAndSaveTwiceAlike) {
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.label);
        // "both" exists in two forms with different tags, so the tag shows which file was read;
        // "oldonly" exists in the older form alone.
        WriteKind("both", kind.ut, kind.utFile, "UT");
        WriteKind("both", kind.bt, kind.btFile, "BT");
        WriteKind("oldonly", kind.bt, kind.btFile, "OLD");
        // The third character of the file type, as the D in "UTD ", selects the extension.
        WriteOverrideFile(std::string("broken.") + (kind.utFile[2] == 'D' ? "utd" : kind.utFile[2] == 'P' ? "utp" : "utm"),
                          "not a gff file at all");
        struct Case {
            const char* resRef;
            int32_t type;
            bool loaded;
            const char* tag;
            int32_t resourceType;
        };
        // Type -1 tries the newer form, then the older: "both" gives UT, "oldonly" gives OLD. A
        // given type is used as it is. On failure the tag stays "before", but the resource type
        // tells how far Load came: 7 is untouched because nothing was found, kind.ut was either
        // asked for or found and then not readable.
        const Case cases[] = {{"both", -1, true, "UT", kind.ut},       {"both", kind.bt, true, "BT", kind.bt},
                              {"oldonly", -1, true, "OLD", kind.bt},   {"missing", -1, false, "before", 7},
                              {"missing", kind.ut, false, "before", kind.ut}, {"broken", -1, false, "before", kind.ut}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.resRef << " " << c.type);
            std::unique_ptr<TKRTemplate> blueprint = kind.make();
            // DataOf returns a const reference; casting it away is allowed because make() creates
            // a non-const object.
            TKRObject& data = const_cast<TKRObject&>(DataOf(*blueprint));
            // 7 is none of the types in use, so an untouched field can be told from one Load has
            // set.
            data.ResourceType = 7;
            data.Tag = CExoString("before");
            EXPECT_EQ(blueprint->Load(c.resRef, c.type), c.loaded);
            EXPECT_STREQ(data.Tag.Text(), c.tag);
            EXPECT_EQ(data.ResourceType, c.resourceType);
            // The name is stored even when loading fails.
            EXPECT_EQ(krtest::NameOf(data.TemplateResRef), c.resRef);
            if (!c.loaded) continue;
            EXPECT_EQ(blueprint->PaletteID, kind.category);
            EXPECT_STREQ(data.Comment.Text(), "kept note");
            EXPECT_STREQ(blueprint->DisplayName.Text(), "Named");
            const std::string first = temp.HostPathOf("first"), second = temp.HostPathOf("second");
            ASSERT_TRUE(blueprint->SaveToFile(first.c_str()));
            ASSERT_TRUE(blueprint->SaveToFile(second.c_str()));
            const std::string bytes = krtest::ReadFileBytes(first);
            // The saved file has the newer file type even when the blueprint came from the older
            // form. Type and version take four characters each, hence the eight.
            EXPECT_EQ(bytes.substr(0, 8), std::string(kind.utFile) + "V3.2");
            EXPECT_EQ(krtest::ReadFileBytes(second), bytes);
            // Saving must leave the blueprint itself as it was.
            EXPECT_STREQ(data.Comment.Text(), "kept note");
            // Read back and saved again, the file is the same.
            WriteOverrideFile(std::string("again.") + (kind.ut == 2042 ? "utd" : kind.ut == 2044 ? "utp" : "utm"), bytes);
            // The saved bytes go through a fresh object, so a field that is written but not read
            // back would change the second file.
            std::unique_ptr<TKRTemplate> again = kind.make();
            ASSERT_TRUE(again->Load("again", -1));
            // Load has set this to "again"; with the first blueprint's name restored, the two
            // files can be equal.
            const_cast<TKRObject&>(DataOf(*again)).TemplateResRef = data.TemplateResRef;
            ASSERT_TRUE(again->SaveToFile(second.c_str()));
            EXPECT_EQ(krtest::ReadFileBytes(second), bytes);
        }
        // A file without category or comment: 255 and the comment kept.
        krtest::BlueprintBuilder bare(kind.utFile);
        bare.String("Tag", "BARE");
        WriteBlueprint(bare, "bare", kind.ut);
        std::unique_ptr<TKRTemplate> blueprint = kind.make();
        // The same object loads twice on purpose: the first load fills it, and the second shows
        // which values a file without those fields resets and which it keeps.
        ASSERT_TRUE(blueprint->Load("both", -1));
        ASSERT_TRUE(blueprint->Load("bare", -1));
        EXPECT_EQ(blueprint->PaletteID, 255);
        EXPECT_STREQ(DataOf(*blueprint).Comment.Text(), "kept note");
        // The bare file has no LocName either, so the name of the earlier load remains.
        EXPECT_STREQ(blueprint->DisplayName.Text(), "Named");

        // 9 is neither a category in the files nor the 255 for a missing one, so it shows whether
        // the reader wrote anything.
        uint8_t category = 9;
        CExoLocString name;
        EXPECT_TRUE(kind.palette("both", category, name));
        EXPECT_EQ(category, kind.category);
        CExoString text;
        EXPECT_TRUE(name.GetText(0, text));
        EXPECT_STREQ(text.Text(), "Named");
        EXPECT_TRUE(kind.palette("bare", category, name));
        EXPECT_EQ(category, 255);
        category = 9;
        EXPECT_FALSE(kind.palette("oldonly", category, name));  // the older form is not tried
        EXPECT_FALSE(kind.palette("missing", category, name));
        // A failed read leaves the caller's category alone.
        EXPECT_EQ(category, 9);
    }
}

TEST_F(SituatedTemplateTest, CategoryLabelsAndInventoryLists) {
    // A store's category is "ID"; a "PaletteID" in a store file is ignored.
    WriteKind("shop", 2051, "UTM ", "SHOP");
    // The file holds PaletteID 4 and ID 6; 6 must win.
    TKRStoreTemplate store;
    ASSERT_TRUE(store.Load("shop", -1));
    EXPECT_EQ(store.PaletteID, 6);
    const std::string path = temp.HostPathOf("shop.utm");
    ASSERT_TRUE(store.SaveToFile(path.c_str()));
    WriteOverrideFile("saved.utm", krtest::ReadFileBytes(path));
    std::unique_ptr<CResGFF> gff;
    CResStruct top;
    ASSERT_TRUE(OpenGFFResource(gff, top, "saved", "UTM ", 2051));
    // GetFieldType answers 0xFFFFFFFF for a field that doesn't exist, so this checks that the
    // ignored label isn't written back.
    EXPECT_EQ(gff->GetFieldType(&top, "PaletteID"), 0xFFFFFFFFu);
    EXPECT_EQ(gff->GetFieldType(&top, "ID"), CResGFF::FIELD_BYTE);
    const std::vector<std::string> labels = krtest::FieldLabels(*gff, top);
    // Guards the step of three back from the end below.
    ASSERT_GE(labels.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(labels.end() - 3, labels.end()),
              (std::vector<std::string>{"StoreList", "ID", "Comment"}));

    // A placeable without items writes no inventory lists; with one it writes "ItemList"
    // before the category.
    WriteItemBlueprint("kr_ring");
    TKRPlaceableTemplate placeable;
    CResGFF out;
    // CreateFile points top at the new file's root, so the one variable can serve several files in
    // turn, but never two at a time.
    ASSERT_TRUE(out.CreateFile(&top, "UTP ", "V3.2"));
    EXPECT_EQ(placeable.WriteGFF(out, top), 1);
    EXPECT_EQ(out.GetFieldType(&top, "ItemList"), 0xFFFFFFFFu);
    // The list takes over the resref. The item blueprint was written above so that the name can be
    // found.
    ASSERT_TRUE(placeable.AddItemByResRef(std::make_unique<CResRef>("kr_ring")));
    CResGFF withItem;
    // A new file is used because the first already holds this placeable's fields; writing there
    // again would not show the order of a first save.
    ASSERT_TRUE(withItem.CreateFile(&top, "UTP ", "V3.2"));
    placeable.WriteGFF(withItem, top);
    const std::vector<std::string> placeableLabels = krtest::FieldLabels(withItem, top);
    ASSERT_GE(placeableLabels.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(placeableLabels.end() - 3, placeableLabels.end()),
              (std::vector<std::string>{"ItemList", "PaletteID", "Comment"}));

    TKRDoorTemplate door;
    CResGFF doorFile;
    ASSERT_TRUE(doorFile.CreateFile(&top, "UTD ", "V3.2"));
    EXPECT_EQ(door.WriteGFF(doorFile, top), 1);
    const std::vector<std::string> doorLabels = krtest::FieldLabels(doorFile, top);
    // Field order matters because saved files are compared byte for byte.
    EXPECT_EQ(std::vector<std::string>(doorLabels.end() - 3, doorLabels.end()),
              (std::vector<std::string>{"OnFailToOpen", "PaletteID", "Comment"}));
    // A door has no inventory, so this label must not appear.
    EXPECT_EQ(doorFile.GetFieldType(&top, "ItemList"), 0xFFFFFFFFu);
}

TEST_F(SituatedTemplateTest, Previews) {
    StartEngine();
    TKRDoorTemplate door;
    EXPECT_EQ(door.AsDoor(), &door);
    // Asked through the base, as code that only knows TKRTemplate would do; the wrong kind gives
    // null.
    EXPECT_EQ(static_cast<TKRTemplate&>(door).AsPlaceable(), nullptr);
    door.Appearance = krtest::kDoorArch;
    // Visibility is stored in the blueprint and doesn't follow Appearance by itself. Without this
    // call BuildModel would go by the flag of the earlier appearance.
    door.UpdateVisibleModel();
    std::unique_ptr<Gob> gob(door.BuildModel());
    ASSERT_NE(gob, nullptr);
    // The user tag tells what kind of object a gob stands for: 8 for doors, 9 for placeables and
    // 12 for stores.
    EXPECT_EQ(gob->GetUserTag(), 8);
    EXPECT_EQ(NewestAnimation(gob.get()), "trans");
    // A preview belongs to the caller and is in no scene, unlike the object of a placed instance.
    EXPECT_EQ(gob->GetScene(), nullptr);
    door.Appearance = krtest::kDoorWood;
    door.UpdateVisibleModel();
    gob.reset(door.BuildModel());
    ASSERT_NE(gob, nullptr);
    // A visible door is previewed in its rest pose, with no animation started.
    EXPECT_EQ(NewestAnimation(gob.get()), "");
    door.Appearance = krtest::kDoorNoModel;
    // An empty model cell and a model that can't be found both end in null, not in an empty gob.
    EXPECT_EQ(door.BuildModel(), nullptr);
    door.Appearance = krtest::kDoorMissing;
    EXPECT_EQ(door.BuildModel(), nullptr);

    TKRPlaceableTemplate placeable;
    EXPECT_EQ(placeable.AsPlaceable(), &placeable);
    struct Case {
        uint32_t appearance;
        bool built, environmentMap;
    };
    // Mirror has the reflection "default" and gets the chrome map; Stone has an empty cell and
    // gets none. The last two rows can't be built, for want of a name and of a model file.
    const Case cases[] = {{krtest::kPlcMirror, true, true}, {krtest::kPlcStone, true, false},
                          {krtest::kPlcNothing, false, false}, {krtest::kPlcMissing, false, false}};
    for (const Case& c : cases) {
        placeable.Appearance = c.appearance;
        gob.reset(placeable.BuildModel());
        ASSERT_EQ(gob != nullptr, c.built) << c.appearance;
        // Expected for the rows that don't build; there is no gob to look at.
        if (!gob) continue;
        EXPECT_EQ(gob->GetUserTag(), 9);
        EXPECT_EQ(bool(gob->environmentTexture), c.environmentMap);
        if (c.environmentMap) {
            EXPECT_STREQ(gob->environmentTexture->GetName(), "chrome1");
        }
    }

    TKRStoreTemplate store;
    EXPECT_EQ(store.AsStore(), &store);
    EXPECT_EQ(store.AsDoor(), nullptr);
    gob.reset(store.BuildModel());
    ASSERT_NE(gob, nullptr);
    EXPECT_EQ(gob->GetUserTag(), 12);
    EXPECT_STREQ(gob->GetModelName(), "gi_waypoint");
    // The store's marker gets an environment map without any table row asking for one.
    EXPECT_TRUE(gob->environmentTexture);
}

}  // namespace
