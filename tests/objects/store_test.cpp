// Stores: the five pages in their stored order and ids, unknown page ids, the
// base item lists with bad entries, the values of a new store against those of
// a file without the fields, the heading vector, the compare, and placed stores
// made from blueprints with items on several pages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "module/scriptvariables.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "objects/storeinstance.h"
#include "objects/storetemplate.h"
#include "situatedfixture.h"

namespace {

using krtest::SituatedTest;

// Exercises stores in their blueprint form and their placed form, mostly by filling a GFF struct
// in memory, reading it into a store and checking the fields, the pages and the order of what is
// written back. Stock sits on five pages that are looked up by id; the id is the struct id of the
// page's list element and is not its place in the list. The last test calls StartEngine and goes
// the whole way, from blueprint files through placed stores with scene objects to a save and a
// reload.
class StoreTest : public SituatedTest {
protected:
    // A store blueprint with one item blueprint on each of the given pages.
    void WriteStore(const char* name, const std::vector<uint32_t>& pages, const char* item) {
        krtest::BlueprintBuilder builder("UTM ");
        builder.ResRef("ResRef", name).String("Tag", name).Byte("ID", 7).Byte("PaletteID", 2);
        builder.Gff().SetInt(&builder.Top(), 120, "MarkUp");
        CResList list;
        ASSERT_TRUE(builder.Gff().AddList(&list, &builder.Top(), "StoreList"));
        // A page id given twice makes two list elements with the same struct id, each holding one
        // item. That is how a caller puts two items on one page.
        for (uint32_t page : pages) {
            CResStruct element, item_;
            ASSERT_TRUE(builder.Gff().AddListElement(&element, &list, page));
            CResList items;
            ASSERT_TRUE(builder.Gff().AddList(&items, &element, "ItemList"));
            ASSERT_TRUE(builder.Gff().AddListElement(&item_, &items, 0));
            builder.Gff().SetResRef(&item_, CResRef(item), "InventoryRes");
        }
        WriteBlueprint(builder, name, 2051);
    }
};

TEST_F(StoreTest, PagesAreWrittenInOrderWithTheirIdsEvenWhenEmpty) {
    // The store is written untouched, so this covers pages that hold no items.
    TKRStore store(TKRContainer::kBlueprintForm);
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTM ", "V3.2"));
    store.WriteBlueprintPages(gff, top);
    CResList list;
    ASSERT_TRUE(gff.GetList(&list, &top, "StoreList"));
    ASSERT_EQ(gff.GetListCount(&list), 5u);
    // List position and page id are different numbers: the element at index 1 has id 4 and the one
    // at index 4 has id 1. Code that takes one for the other goes wrong on just these two pages.
    const uint32_t ids[] = {0, 4, 2, 3, 1};
    for (uint32_t i = 0; i < 5; ++i) {
        CResStruct element;
        ASSERT_TRUE(gff.GetListElement(&element, &list, i));
        EXPECT_EQ(gff.GetStructID(&element), ids[i]);
        // An empty page is a bare element, without even an empty ItemList, yet it must still be
        // present to keep the order.
        EXPECT_EQ(gff.GetFieldCount(&element), 0u);
    }
    for (uint32_t id = 0; id < 5; ++id) {
        ASSERT_NE(store.Page(id), nullptr);
        EXPECT_EQ(store.Page(id)->ContainerKind, TKRContainer::kStorePage);
    }
    EXPECT_EQ(store.Page(5), nullptr);
    // Page takes an id while Pages is indexed by stored position, so id 4 is found at index 1.
    EXPECT_EQ(store.Page(4), store.Pages[1].get());
}

TEST_F(StoreTest, PagesAreReadByStructIdAndUnknownIdsSkipped) {
    WriteItemBlueprint("kr_ring");
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTM ", "V3.2"));
    CResList list;
    ASSERT_TRUE(gff.AddList(&list, &top, "StoreList"));
    // Page 3 with two items, page 1 with one, and an element of id 7 that is no page.
    for (uint32_t page : {3u, 7u, 1u, 3u}) {
        CResStruct element, entry;
        ASSERT_TRUE(gff.AddListElement(&element, &list, page));
        CResList items;
        ASSERT_TRUE(gff.AddList(&items, &element, "ItemList"));
        ASSERT_TRUE(gff.AddListElement(&entry, &items, 0));
        gff.SetResRef(&entry, CResRef("kr_ring"), "InventoryRes");
    }
    TKRStore store(TKRContainer::kBlueprintForm);
    store.ReadBlueprintPages(gff, top);
    // Indexed by page id. The elements 3, 7, 1, 3 give page 3 two items and page 1 one; the second
    // element for page 3 adds to the first instead of replacing it, and the item under 7 lands
    // nowhere.
    const size_t counts[] = {0, 1, 0, 2, 0};
    for (uint32_t id = 0; id < 5; ++id) EXPECT_EQ(store.Page(id)->Items->size(), counts[id]) << id;
}

TEST_F(StoreTest, BaseItemListsDropMissingAndNegativeEntries) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTM ", "V3.2"));
    CResList list;
    ASSERT_TRUE(gff.AddList(&list, &top, "WillNotBuy"));
    struct Entry {
        const char* label;
        int32_t value;
        bool asInt;
    };
    // Of the five entries two survive. 73 is kept, -1 is dropped as negative, "Other" has no
    // BaseItem field, and 9 is stored as a WORD where an INT is expected. The final 0 is kept, so
    // zero counts as a valid base item and only values below it are refused.
    const Entry entries[] = {{"BaseItem", 73, true}, {"BaseItem", -1, true}, {"Other", 5, true},
                             {"BaseItem", 9, false}, {"BaseItem", 0, true}};
    for (const Entry& e : entries) {
        CResStruct element;
        ASSERT_TRUE(gff.AddListElement(&element, &list, 97869));
        if (e.asInt)
            gff.SetInt(&element, e.value, e.label);
        else
            gff.SetWord(&element, static_cast<uint16_t>(e.value), e.label);  // the wrong type
    }
    TKRStore store(TKRContainer::kBlueprintForm);
    // Filled beforehand to show that reading replaces the lists: 1 and 2 must not be left in front
    // of 73 and 0.
    store.WillNotBuy = {1, 2};
    store.WillOnlyBuy = {3};
    store.ReadGFF(gff, top);
    EXPECT_EQ(store.WillNotBuy, (std::vector<int32_t>{73, 0}));
    EXPECT_TRUE(store.WillOnlyBuy.empty());  // emptied even without its list

    CResGFF out;
    // The top struct is reused here and now belongs to the new file, so from this point it must
    // not be used with the first one.
    ASSERT_TRUE(out.CreateFile(&top, "UTM ", "V3.2"));
    store.WriteGFF(out, top);
    ASSERT_TRUE(out.GetList(&list, &top, "WillNotBuy"));
    ASSERT_EQ(out.GetListCount(&list), 2u);
    CResStruct element;
    ASSERT_TRUE(out.GetListElement(&element, &list, 1));
    EXPECT_EQ(out.GetStructID(&element), 97869u);
    EXPECT_EQ(out.GetFieldType(&element, "BaseItem"), CResGFF::FIELD_INT);
    // The list is written even when it has no entries, so GetList succeeds and the count is zero.
    ASSERT_TRUE(out.GetList(&list, &top, "WillOnlyBuy"));
    EXPECT_EQ(out.GetListCount(&list), 0u);
}

TEST_F(StoreTest, NewStoreValuesDifferFromThoseOfAFileWithoutThem) {
    struct Case {
        const char* label;
        // A pointer to member lets one table drive both the constructor check and the read check
        // for each field.
        int32_t TKRStore::*field;
        int32_t constructed, readMissing;
    };
    const Case cases[] = {{"MarkUp", &TKRStore::MarkUp, 100, 0},
                          {"MarkDown", &TKRStore::MarkDown, 65, 0},
                          {"BlackMarket", &TKRStore::BlackMarket, 0, 0},
                          {"BM_MarkDown", &TKRStore::BM_MarkDown, 25, 0},
                          {"IdentifyPrice", &TKRStore::IdentifyPrice, 100, 100},
                          {"MaxBuyPrice", &TKRStore::MaxBuyPrice, -1, -1},
                          {"StoreGold", &TKRStore::StoreGold, -1, -1}};
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTM ", "V3.2"));
    TKRStore store(TKRContainer::kBlueprintForm);
    for (const Case& c : cases) EXPECT_EQ(store.*c.field, c.constructed) << c.label;
    // 555 is neither a constructor value nor a fallback in the table, so a field that ReadGFF left
    // alone would show up.
    for (const Case& c : cases) store.*c.field = 555;
    store.Tag = CExoString("held");
    store.ReadGFF(gff, top);
    // Reading does not fall back to the constructor's values throughout. MarkUp is 100 in a new
    // store but 0 when the field is absent, whereas MaxBuyPrice is -1 both ways.
    for (const Case& c : cases) EXPECT_EQ(store.*c.field, c.readMissing) << c.label;
    EXPECT_TRUE(store.Tag.IsEmpty());

    // The stored order and types; no TemplateResRef and no Description.
    store.VarTable->GetList().push_back(new TKRScriptVariable("count", int32_t(3)));
    CResGFF out;
    ASSERT_TRUE(out.CreateFile(&top, "UTM ", "V3.2"));
    store.WriteGFF(out, top);
    // The comparison covers order as well as names, so moving a write in WriteGFF fails here even
    // if the same fields are stored.
    EXPECT_EQ(krtest::FieldLabels(out, top),
              (std::vector<std::string>{"ResRef", "LocName", "Tag", "MarkUp", "MarkDown", "BlackMarket", "BM_MarkDown",
                                        "IdentifyPrice", "MaxBuyPrice", "StoreGold", "OnOpenStore", "OnStoreClosed",
                                        "WillNotBuy", "WillOnlyBuy", "VarTable"}));
    EXPECT_EQ(out.GetFieldType(&top, "BlackMarket"), CResGFF::FIELD_BYTE);
    EXPECT_EQ(out.GetFieldType(&top, "MarkUp"), CResGFF::FIELD_INT);
}

TEST_F(StoreTest, HeadingVectorRoundTrips) {
    struct Case {
        float heading;  // degrees
        float x, y;     // written
    };
    // The written vector is (-sin h, cos h): heading 0 points along +Y and positive headings turn
    // counterclockwise. For 90 degrees that is (-1, 0), for -90 it is (1, 0), and for 45 both
    // parts have size 0.7071 with x negative.
    const Case cases[] = {{0, 0, 1}, {90, -1, 0}, {180, 0, -1}, {-90, 1, 0}, {45, -0.70710678f, 0.70710678f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        TKRStoreInstance store(nullptr);
        const Quaternion q = EulerDegreesToQuaternion(c.heading, 0, 0);
        store.SetOrientation(q.w, q.x, q.y, q.z);
        store.SetPosition(1, 2, 3);
        CResGFF git;
        CResStruct top;
        ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
        store.SaveGIT(&git, &top, nullptr, nullptr);
        bool found = false;
        EXPECT_NEAR(git.GetFloat(&top, "XOrientation", found), c.x, 1e-5f);
        EXPECT_NEAR(git.GetFloat(&top, "YOrientation", found), c.y, 1e-5f);
        const std::vector<std::string> labels = krtest::FieldLabels(git, top);
        // Fatal on purpose, since the range of six labels and the call to back() below need at
        // least that many entries.
        ASSERT_GE(labels.size(), 7u);
        EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 6),
                  (std::vector<std::string>{"XPosition", "YPosition", "ZPosition", "XOrientation", "YOrientation",
                                            "ResRef"}));
        EXPECT_EQ(labels.back(), "StoreList");
        EXPECT_EQ(git.GetFieldType(&top, "VisualTransform"), 0xFFFFFFFFu);

        TKRStoreInstance back(nullptr);
        back.LoadGIT(&git, &top, nullptr, nullptr);
        // A quaternion and its negative are the same rotation, so the size of the dot product is
        // compared with 1 instead of the components one by one.
        EXPECT_NEAR(std::fabs(Quaternion::Dot(back.Orientation, q)), 1.0f, 1e-5f);
        EXPECT_EQ(back.Position, Vector(1, 2, 3));
    }
    // A zero vector reads as heading 0.
    CResGFF git;
    CResStruct top;
    ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
    TKRStoreInstance store(nullptr);
    // The struct has no fields at all, so the zero vector comes from missing values. The same call
    // also shows that a store can be loaded from an empty struct.
    store.LoadGIT(&git, &top, nullptr, nullptr);
    EXPECT_NEAR(std::fabs(Quaternion::Dot(store.Orientation, Quaternion())), 1.0f, 1e-6f);
}

TEST_F(StoreTest, CompareLeavesTheCommentOut) {
    // The two stores also differ in form, blueprint against placed, and Compare must not count
    // that either.
    TKRStore a(TKRContainer::kBlueprintForm), b(TKRContainer::kPlacedForm);
    a.Comment = CExoString("one");
    b.Comment = CExoString("two");
    EXPECT_TRUE(a.Compare(b));
    const std::vector<std::function<void(TKRStore&)>> changes = {
        [](TKRStore& s) { s.StoreGold = 5; },
        [](TKRStore& s) { s.Tag = CExoString("t"); },
        [](TKRStore& s) { s.Description.AddString(0, CExoString("d"), 0); },
        [](TKRStore& s) { s.WillOnlyBuy.push_back(2); },
        [](TKRStore& s) { s.OnStoreClosed = CResRef("closed"); },
        [](TKRStore& s) { s.ResourceType = 2050; },
    };
    // A fresh store is used for each change, so every one of them has to be enough by itself to
    // make Compare fail.
    for (size_t i = 0; i < changes.size(); ++i) {
        TKRStore changed(TKRContainer::kBlueprintForm);
        changes[i](changed);
        EXPECT_FALSE(changed.Compare(a)) << i;
    }
    TKRStore withVariable(TKRContainer::kBlueprintForm);
    withVariable.VarTable->GetList().push_back(new TKRScriptVariable("v", int32_t(1)));
    // These two stores differ in a script variable and in Comment. Compare passes over both
    // differences, while Equals is stricter and tells the stores apart.
    EXPECT_TRUE(withVariable.Compare(a));
    EXPECT_FALSE(withVariable.Equals(a));
}

TEST_F(StoreTest, PlacedStoresFromBlueprintsWithItemsOnSeveralPages) {
    StartEngine();
    WriteItemBlueprint("kr_ring");
    WriteStore("kr_shop", {0, 2, 2, 4}, "kr_ring");
    TKRStoreTemplate blueprint;
    ASSERT_TRUE(blueprint.Load("kr_shop", -1));
    // Changed in memory after Load, so these values can reach the placed stores only from the
    // template object, not from the blueprint file.
    blueprint.Comment = CExoString("shop note");
    blueprint.WillNotBuy = {4};

    TKRStoreInstance later(scene.get(), &blueprint);
    EXPECT_EQ(later.SceneObject, nullptr);  // built on first use
    EXPECT_EQ(later.Position, Vector(-1, -1, -1));
    EXPECT_EQ(later.Orientation, Quaternion(0, 0, 0, 0));
    // This constructor leaves the placeholder placement and no scene object; asking for the Gob is
    // what builds it. The constructor with a placement, used next, builds the object at once.
    ASSERT_NE(later.GetGob(), nullptr);

    const Quaternion facing = EulerDegreesToQuaternion(90, 0, 0);
    TKRStoreInstance store(scene.get(), &blueprint, facing, Vector(5, 6, 0));
    ASSERT_NE(store.SceneObject, nullptr);
    Gob* gob = static_cast<Gob*>(store.SceneObject);
    EXPECT_EQ(gob->GetUserTag(), 12);
    // User data is a bare pointer, so the cast fixes which address is expected. In a class with
    // several bases, the TKRBase part need not start where the whole object does.
    EXPECT_EQ(gob->GetUserData(), static_cast<TKRBase*>(&store));
    EXPECT_STREQ(gob->GetModelName(), "gi_waypoint");
    ASSERT_TRUE(gob->environmentTexture);
    EXPECT_EQ(store.ModelNames->GetCount(), 0);
    EXPECT_STREQ(store.Comment.Text(), "shop note");
    // 120 comes from the blueprint file; a store that had missed the copy would still have the
    // constructor's 100.
    EXPECT_EQ(store.MarkUp, 120);
    EXPECT_EQ(store.WillNotBuy, std::vector<int32_t>{4});
    // Indexed by page id and derived from the pages 0, 2, 2, 4 given to WriteStore: one item on
    // page 0, two on page 2, one on page 4.
    const size_t counts[] = {1, 0, 2, 0, 1};
    for (uint32_t id = 0; id < 5; ++id) {
        ASSERT_EQ(store.Page(id)->Items->size(), counts[id]) << id;
        // In a placed store each stock entry must own up to a real item instance, not just a
        // blueprint name; the reload check below reads the tag through it.
        for (const auto& entry : *store.Page(id)->Items) EXPECT_TRUE(entry->Instance != nullptr);
    }
    EXPECT_TRUE(store.Compare(blueprint));

    // Saved and read back in placed form, the stock is the same.
    CResGFF git, gic;
    CResStruct top, gicTop;
    ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
    ASSERT_TRUE(gic.CreateFile(&gicTop, "GIC ", "V3.2"));
    store.SaveGIT(&git, &top, &gicTop, &gic);
    TKRStoreInstance back(scene.get());
    back.LoadGIT(&git, &top, &gicTop, &gic);
    // The resource type is no field of the instance struct.
    back.ResourceType = store.ResourceType;
    EXPECT_TRUE(back.Compare(store));
    for (uint32_t id = 0; id < 5; ++id) {
        ASSERT_EQ(back.Page(id)->Items->size(), counts[id]) << id;
        for (const auto& entry : *back.Page(id)->Items) EXPECT_STREQ(entry->Instance->Tag.Text(), "kr_ring");
    }
    // Needs its own check because Compare ignores Comment and would not notice its loss.
    EXPECT_STREQ(back.Comment.Text(), "shop note");

    // Assigned from the blueprint, a placed store makes placed items of its pages.
    TKRStoreInstance assigned(nullptr);
    assigned.Assign(blueprint);
    EXPECT_EQ(assigned.Page(2)->Items->size(), 2u);
    EXPECT_TRUE(assigned.Compare(blueprint));
    // From a placed store into a blueprint, the pages stay as they are.
    TKRStoreTemplate other;
    // The target starts with empty pages and stays that way although the source has two items on
    // page 2. Stock is carried from blueprint to placed store, not in this direction.
    other.Assign(store);
    EXPECT_TRUE(other.Page(2)->Items->empty());

    TKRItemTemplate ring;
    // The template is of the wrong kind, an item instead of a store. Even with a scene and a
    // placement no object is built, and MarkUp keeps its constructor value of 100.
    TKRStoreInstance none(scene.get(), &ring, facing, Vector());
    EXPECT_EQ(none.SceneObject, nullptr);
    EXPECT_EQ(none.MarkUp, 100);
}

}  // namespace
