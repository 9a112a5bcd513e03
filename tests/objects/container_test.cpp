// The inventory container: kinds, the grid search with its marking rule, repacking,
// the GFF lists of both forms, conversions between the forms, comparison and the
// collection of nested items.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "itemfixture.h"
#include "objects/container.h"
#include "objects/iteminstance.h"
#include "objects/itemtemplate.h"
#include "plat/testkit/modalscript.h"
#include "support/gffimage.h"

namespace {

using krtest::ItemTest;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// The exact text of the message box expected when a search finds no room for an item.
constexpr const char16_t* kNoCell = u"There is no free cell for this item.";

class ContainerTest : public ItemTest {
protected:
    static std::unique_ptr<TKRItemInstance> Placed(int32_t baseItem) {
        auto item = std::make_unique<TKRItemInstance>(nullptr);
        MakeItem(*item, baseItem);
        return item;
    }
    // Stores the entry without looking for a free cell, so tests can build overlapping or off-grid
    // layouts. The returned reference survives later additions, because the list holds pointers to
    // the entries; it ends when the entry is removed.
    static KRInventoryObjectRef& Put(TKRContainer& container, int32_t baseItem, int x, int y) {
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->x = static_cast<int16_t>(x);
        entry->y = static_cast<int16_t>(y);
        entry->Instance = Placed(baseItem);
        container.Items->push_back(std::move(entry));
        return *container.Items->back();
    }
    // Gives the positions in list order, so it checks order and placement together. Each entry is
    // dereferenced, so the list must hold no null entries.
    static std::vector<std::pair<int, int>> Positions(const TKRContainer& container) {
        std::vector<std::pair<int, int>> positions;
        for (const auto& entry : *container.Items) positions.emplace_back(entry->x, entry->y);
        return positions;
    }
    // An item blueprint of that base item in the override folder.
    void WriteItemBlueprint(const char* name, int32_t baseItem, const char* tag = "", uint32_t cost = 0) {
        krtest::BlueprintBuilder builder("UTI ");
        builder.Gff().SetInt(&builder.Top(), baseItem, "BaseItem");
        builder.String("Tag", tag).Dword("Cost", cost);
        WriteBlueprint(builder, name, 2025);
    }
    std::unique_ptr<CResGFF> Open(const char* name, uint16_t type, CResStruct& top) {
        auto gff = std::make_unique<CResGFF>(type, "UTI ", CResRef(name));
        EXPECT_TRUE(gff->IsLoaded());
        gff->GetTopLevelStruct(&top);
        return gff;
    }
};

// The kind alone decides the grid and which lists exist. Kinds 4 and 200 are unknown and get a
// zero grid and no lists, so code that handles such a container must test the pointers first.
TEST_F(ContainerTest, KindsSetSizesAndLists) {
    struct Case {
        uint8_t kind;
        int pages, columns, rows;
        bool equipment, random;
    };
    const Case cases[] = {{0, 6, 10, 6, true, true},     {1, 1, 7, 5, false, false}, {2, 255, 7, 5, false, true},
                          {3, 255, 10, 10, false, false}, {4, 0, 0, 0, false, false}, {200, 0, 0, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        // 7 is not a known form; the container is expected to hold form 1 instead.
        TKRContainer container(c.kind, 7);
        EXPECT_EQ(container.ContainerForm, 1);
        EXPECT_EQ(container.PageCount, c.pages);
        EXPECT_EQ(container.Columns, c.columns);
        EXPECT_EQ(container.Rows, c.rows);
        EXPECT_EQ(container.Items != nullptr, c.kind <= 3);
        EXPECT_EQ(container.Equipment != nullptr, c.equipment);
        if (c.equipment) {
            EXPECT_EQ(container.Equipment->size(), 22u);
        }
        EXPECT_EQ(container.RandomList != nullptr, c.random);
    }
}

// Each case stores entries directly and then asks where one more item would go. Rows are numbered
// through all pages, so in a kind with 5 rows a page, row 5 is the first row of the second page.
TEST_F(ContainerTest, FindFreeCell) {
    struct Stored {
        int32_t baseItem;
        int x, y;
    };
    struct Case {
        const char* name;
        uint8_t kind;
        std::vector<Stored> stored;
        int repeat;  // the last stored entry repeated on every page from the first
        int32_t item;
        bool fits;
        int x, y;
    };
    // Cells are tried along a row before the next row begins. In the case with an item three rows
    // high, the arrow at (0, 2) blocks column 0, and the answer is (1, 0) and not a lower row.
    const Case cases[] = {
        {"empty", 1, {}, 0, krtest::kBag, true, 0, 0},
        // The candidate at (0, 0) finds row 1 taken and marks row 0 of its two columns, so
        // column 1 is refused as well.
        {"marking rule", 1, {{krtest::kArrow, 0, 1}}, 0, krtest::kBag, true, 2, 0},
        {"three rows high", 1, {{krtest::kArrow, 0, 2}}, 0, krtest::kBlade, true, 1, 0},
        {"full page", 1, {{krtest::kSlab, 0, 0}}, 0, krtest::kArrow, false, 0, 0},
        {"unknown base item in a store page", 3, {}, 0, 999, true, 0, 0},
        {"unknown base item takes one cell", 1, {{999, 0, 0}}, 0, krtest::kArrow, true, 1, 0},
        {"second page", 2, {{krtest::kSlab, 0, 0}}, 0, krtest::kArrow, true, 0, 5},
        // 52 full pages: the item goes to row 260, past what a byte holds.
        {"row past 255", 2, {{krtest::kSlab, 0, 0}}, 52, krtest::kArrow, true, 0, 260},
        // An entry sticking out right and below marks only the cells inside the page.
        {"stored entry sticks out", 1, {{krtest::kWide, 6, 3}}, 0, krtest::kWide, true, 0, 0},
        {"stored entry off the grid", 1, {{krtest::kSlab, -3, -9}, {krtest::kBag, 40, 2}}, 0, krtest::kSlab, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TKRContainer container(c.kind, TKRContainer::kPlacedForm);
        for (const Stored& s : c.stored) Put(container, s.baseItem, s.x, s.y);
        // Starts at 1 because the stored entry already fills page 0. With 52 repeats the slabs
        // cover rows 0 to 259, since 52 * 5 = 260, which makes 260 the first free row.
        for (int page = 1; page < c.repeat; ++page)
            Put(container, c.stored.back().baseItem, c.stored.back().x, page * container.Rows);
        const auto item = Placed(c.item);
        ModalScript script;
        // A message is scripted only for the case that does not fit; the others must find their
        // cell without one.
        if (!c.fits) script.Box(Match::Exact(kNoCell), Match::Exact(u"Editor"), plat::ui::IDOK, 0u);
        // Starting from -1 shows that a result of (0, 0) was really written.
        int16_t x = -1, y = -1;
        // The form stands between the two outputs in the argument list, so x and y are easy to
        // misplace.
        EXPECT_EQ(container.FindFreeCell(item.get(), x, TKRContainer::kPlacedForm, y), c.fits);
        if (c.fits) {
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
    TKRContainer container(1, 1);
    int16_t x = 0, y = 0;
    EXPECT_FALSE(container.FindFreeCell(nullptr, x, 1, y));  // no item: no message
}

// Adds single-cell items until all six pages of 10 by 6 cells are used, then tries one more.
TEST_F(ContainerTest, FillsACreatureToItsLastCell) {
    TKRContainer container(TKRContainer::kCreature, TKRContainer::kPlacedForm);
    // The container takes ownership of an item it accepts, which is why the pointer is released
    // here.
    for (int i = 0; i < 6 * 10 * 6; ++i) ASSERT_TRUE(container.AddItemInstance(Placed(krtest::kArrow).release())) << i;
    // Six pages of six rows give rows 0 to 35, so the last cell is column 9 of row 35.
    EXPECT_EQ(Positions(container).back(), std::make_pair(9, 35));
    ModalScript script;
    script.Box(Match::Exact(kNoCell), Match::Exact(u"Editor"), plat::ui::IDOK, 0u);
    auto last = Placed(krtest::kArrow);
    // A refused item still belongs to the caller. It is passed with get() and freed by the test,
    // so a container that kept it would cause a double delete.
    EXPECT_FALSE(container.AddItemInstance(last.get()));
    EXPECT_EQ(container.Items->size(), 360u);
    EXPECT_FALSE(container.AddItemInstance(nullptr));
}

TEST_F(ContainerTest, RepackKeepsWhatDoesNotFit) {
    TKRContainer container(TKRContainer::kItem, TKRContainer::kPlacedForm);
    Put(container, krtest::kArrow, 5, 4);
    Put(container, krtest::kBag, 0, 0);
    Put(container, krtest::kArrow, 2, 2);
    // Entries are placed again in list order from an empty grid. The first arrow takes (0, 0), the
    // bag is two columns wide and takes (1, 0), and the second arrow follows at (3, 0).
    container.RepackItems();
    EXPECT_EQ(Positions(container), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {3, 0}}));

    // The arrow goes first; the slab then finds no cell, is reported and keeps its stored
    // position after the placed entries.
    TKRContainer full(TKRContainer::kItem, TKRContainer::kPlacedForm);
    Put(full, krtest::kArrow, 3, 3);
    Put(full, krtest::kSlab, 4, 4);
    ModalScript script;
    script.Box(Match::Exact(kNoCell), Match::Exact(u"Editor"), plat::ui::IDOK, 0u);
    full.RepackItems();
    // An item that finds no cell must not be lost from the list, even though its old position lies
    // partly outside the page.
    ASSERT_EQ(full.Items->size(), 2u);
    EXPECT_EQ((*full.Items)[0]->Instance->BaseItem, krtest::kArrow);
    EXPECT_EQ((*full.Items)[1]->Instance->BaseItem, krtest::kSlab);
    EXPECT_EQ(Positions(full), (std::vector<std::pair<int, int>>{{0, 0}, {4, 4}}));
}

// Entries in blueprint form hold only a resource name, so the size needed for placing them comes
// from the blueprints written here.
TEST_F(ContainerTest, BlueprintEntriesAndRemoval) {
    WriteItemBlueprint("kr_bag", krtest::kBag);
    WriteItemBlueprint("kr_arrow", krtest::kArrow);
    TKRContainer container(TKRContainer::kPlaceable, TKRContainer::kBlueprintForm);
    EXPECT_TRUE(container.AddItemByResRef(std::make_unique<CResRef>("kr_bag")));
    EXPECT_TRUE(container.AddItemByResRef(std::make_unique<CResRef>("kr_arrow")));
    // Names match without regard to case, so this is a second entry for the same blueprint. The
    // bag covers columns 0 and 1, which puts the two arrows in columns 2 and 3.
    EXPECT_TRUE(container.AddItemByResRef(std::make_unique<CResRef>("KR_ARROW")));
    EXPECT_FALSE(container.AddItemByResRef(nullptr));
    EXPECT_EQ(Positions(container), (std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {3, 0}}));
    // The number counts from zero among the entries with that name and is not a list index. 1
    // removes the second arrow; the same call then fails, although an arrow still stands at list
    // index 1.
    EXPECT_TRUE(container.RemoveItemByResRef(CResRef("kr_arrow"), 1));
    ASSERT_EQ(container.Items->size(), 2u);
    EXPECT_EQ(krtest::NameOf(*(*container.Items)[1]->ResRef), "kr_arrow");
    EXPECT_FALSE(container.RemoveItemByResRef(CResRef("kr_arrow"), 1));
    TKRContainer placed(TKRContainer::kPlaceable, TKRContainer::kPlacedForm);
    // Removal by name is refused for a container in placed form.
    EXPECT_FALSE(placed.RemoveItemByResRef(CResRef("kr_arrow"), 0));
}

// Writes a container of each kind to a GFF and reads it into a fresh one, checking both the stored
// fields and the result.
TEST_F(ContainerTest, BlueprintListsRoundTrip) {
    WriteItemBlueprint("kr_bag", krtest::kBag);
    WriteItemBlueprint("kr_arrow", krtest::kArrow);
    struct Case {
        uint8_t kind;
        uint8_t flags;
        uint8_t readFlags;
    };
    // Each kind keeps only its own flags.
    const Case cases[] = {{0, 3, 3}, {1, 7, 0}, {2, 7, 0}, {3, 7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        TKRContainer container(c.kind, TKRContainer::kBlueprintForm);
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>("kr_arrow");
        entry->flags = c.flags;
        container.Items->push_back(std::move(entry));
        // A null entry between two real ones must be skipped on writing, so the file gets two
        // elements and not three.
        container.Items->push_back(nullptr);
        entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>("kr_bag");
        container.Items->push_back(std::move(entry));
        // Slot 17 names a blueprint that does not exist and is still written, while slot 20 names
        // an existing one and is left out. What counts for equipment is whether the slot has a
        // struct id.
        if (container.Equipment) {
            (*container.Equipment)[17] = std::make_unique<KRInventoryObjectRef>();
            (*container.Equipment)[17]->ResRef = std::make_unique<CResRef>("kr_gone");  // not tested
            (*container.Equipment)[20] = std::make_unique<KRInventoryObjectRef>();
            (*container.Equipment)[20]->ResRef = std::make_unique<CResRef>("kr_arrow");  // no struct id
        }
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "UTI ", "V3.2"));
        container.WriteBlueprintLists(gff, top);
        CResList list;
        ASSERT_TRUE(gff.GetList(&list, &top, "ItemList"));
        ASSERT_EQ(gff.GetListCount(&list), 2u);
        CResStruct element;
        ASSERT_TRUE(gff.GetListElement(&element, &list, 1));
        EXPECT_EQ(gff.GetStructID(&element), 1u);  // the entry's index in the repacked list
        // The field name is spelled with a small y at its end, unlike "Repos_PosX"; reading and
        // writing must use this exact spelling.
        EXPECT_STREQ(gff.GetFieldLabel(&element, 2), "Repos_Posy");

        TKRContainer back(c.kind, TKRContainer::kBlueprintForm);
        back.ReadBlueprintLists(gff, top, CResRef("owner"));
        ASSERT_EQ(back.Items->size(), 2u);
        EXPECT_EQ((*back.Items)[0]->flags, c.readFlags);
        // Both entries started without a position of their own; the repacking done on writing put
        // the arrow at column 0 and the bag beside it.
        EXPECT_EQ(Positions(back), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}}));
        if (c.kind == 0) {
            ASSERT_TRUE(gff.GetList(&list, &top, "Equip_ItemList"));
            ASSERT_EQ(gff.GetListCount(&list), 1u);
            ASSERT_TRUE(gff.GetListElement(&element, &list, 0));
            // The struct id is the slot's bit: slot 17 gives 1 << 17 = 0x20000.
            EXPECT_EQ(gff.GetStructID(&element), 0x20000u);
            ASSERT_TRUE((*back.Equipment)[17]);
            EXPECT_EQ(krtest::NameOf(*(*back.Equipment)[17]->ResRef), "kr_gone");
            EXPECT_FALSE((*back.Equipment)[20]);
        } else {
            EXPECT_FALSE(gff.GetList(&list, &top, "Equip_ItemList"));
        }
    }

    // Equipment elements whose struct id is no slot bit are ignored, in both forms.
    {
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
        CResList list;
        ASSERT_TRUE(gff.AddList(&list, &top, "Equip_ItemList"));
        // 3 has two bits set, 0x40000 is bit 18, which belongs to no slot, and 0 has no bit at
        // all. Only 1 << 9 is accepted, and it fills slot 9.
        for (uint32_t id : {3u, 0x40000u, 0u, 1u << 9}) {
            CResStruct element;
            ASSERT_TRUE(gff.AddListElement(&element, &list, id));
            // Each element carries a resource name for the blueprint reader and a base item for
            // the instance reader, so the same list serves both.
            gff.SetResRef(&element, CResRef("kr_arrow"), "EquippedRes");
            gff.SetInt(&element, krtest::kArrow, "BaseItem");
        }
        TKRContainer creature(TKRContainer::kCreature, TKRContainer::kBlueprintForm);
        creature.ReadBlueprintLists(gff, top, CResRef("owner"));
        TKRContainer placedCreature(TKRContainer::kCreature, TKRContainer::kPlacedForm);
        placedCreature.ReadInstanceLists(gff, top);
        for (const TKRContainer* c : {&creature, &placedCreature}) {
            // Counting the filled slots catches a rejected id that landed in some other slot,
            // which checking slot 9 alone would miss.
            int filled = 0;
            for (const auto& slot : *c->Equipment) filled += slot ? 1 : 0;
            EXPECT_EQ(filled, 1);
            EXPECT_TRUE((*c->Equipment)[9]);
        }
    }

    // A creature writes an empty equipment list; an empty item list is not written.
    TKRContainer creature(TKRContainer::kCreature, TKRContainer::kBlueprintForm);
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTC ", "V3.2"));
    // Nothing was added to this creature, so the two lists show their different rules for being
    // empty.
    creature.WriteBlueprintLists(gff, top);
    CResList list;
    EXPECT_FALSE(gff.GetList(&list, &top, "ItemList"));
    ASSERT_TRUE(gff.GetList(&list, &top, "Equip_ItemList"));
    EXPECT_EQ(gff.GetListCount(&list), 0u);
}

TEST_F(ContainerTest, MissingBlueprintIsReportedAndSkipped) {
    WriteItemBlueprint("kr_arrow", krtest::kArrow);
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTP ", "V3.2"));
    CResList list;
    ASSERT_TRUE(gff.AddList(&list, &top, "ItemList"));
    // The last name contains printf conversions. It must appear unchanged in the message, which
    // fails if the name is ever used as a format string.
    for (const char* name : {"kr_gone", "kr_arrow", "%s%n%s"}) {
        CResStruct element;
        ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
        gff.SetResRef(&element, CResRef(name), "InventoryRes");
        gff.SetWord(&element, 3, "Repos_PosX");
        // 300 does not fit in a byte, so the row shows whether the full 16-bit value is read.
        gff.SetWord(&element, 300, "Repos_Posy");
    }
    CResStruct element;
    ASSERT_TRUE(gff.AddListElement(&element, &list, 0));  // no "InventoryRes": skipped silently
    TKRContainer container(TKRContainer::kPlaceable, TKRContainer::kBlueprintForm);
    {
        // The boxes are expected in list order, one for each missing blueprint. The script lives
        // only in this block, around the single call that may show them.
        ModalScript script;
        script.Box(Match::Exact(u"Item kr_gone.UTI in kr_chest.UTP is missing."), Match::Exact(u"Warning"),
                   plat::ui::IDOK, 48u);
        script.Box(Match::Exact(u"Item %s%n%s.UTI in kr_chest.UTP is missing."), Match::Exact(u"Warning"),
                   plat::ui::IDOK, 48u);
        container.ReadBlueprintLists(gff, top, CResRef("kr_chest"));
    }
    ASSERT_EQ(container.Items->size(), 1u);
    // Reading keeps the stored position as it is. Nothing is repacked here, so the entry stays at
    // (3, 300) although the entry before it was dropped.
    EXPECT_EQ(Positions(container), (std::vector<std::pair<int, int>>{{3, 300}}));
}

// Items are containers themselves: the bag put into the chest holds an arrow in its own list, and
// one write and read has to carry both levels.
TEST_F(ContainerTest, InstanceListsRoundTripWithNesting) {
    TKRContainer chest(TKRContainer::kStorePage, TKRContainer::kPlacedForm);
    KRInventoryObjectRef& bag = Put(chest, krtest::kBag, 4, 4);
    bag.flags = kInventoryInfinite;
    Put(*bag.Instance, krtest::kArrow, 3, 3);
    bag.Instance->Tag = CExoString("OUTER");
    bag.Instance->CalculateCost();
    (*bag.Instance->Items)[0]->Instance->CalculateCost();
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTM ", "V3.2"));
    // Writing also changes the chest in memory, because the entries are repacked first: the bag
    // moves from (4, 4) to (0, 0).
    chest.WriteInstanceLists(gff, top);

    TKRContainer back(TKRContainer::kStorePage, TKRContainer::kPlacedForm);
    back.ReadInstanceLists(gff, top);
    ASSERT_EQ(back.Items->size(), 1u);
    const KRInventoryObjectRef& outer = *(*back.Items)[0];
    EXPECT_EQ(outer.flags, kInventoryInfinite);
    EXPECT_EQ(outer.x, 0);  // repacked on writing
    EXPECT_EQ(outer.y, 0);
    EXPECT_STREQ(outer.Instance->Tag.Text(), "OUTER");
    ASSERT_EQ(outer.Instance->Items->size(), 1u);
    // Positions take part in the comparison, so this holds only because the write repacked the
    // chest too and not just the stored copy.
    EXPECT_TRUE(back.Equals(chest));
}

TEST_F(ContainerTest, ListPointingBackAtItsAncestorIsSkipped) {
    // Struct 0 holds an "ItemList" of struct 1, a bag whose own "ItemList" names struct 1 and
    // struct 0 again and then struct 2, an arrow.
    krtest::GffImage image;
    // The file is built by hand so that the lists can form a loop.
    image.fileType = "UTP ";
    const uint32_t lList = image.Label("ItemList"), lBase = image.Label("BaseItem");
    // Each list starts with its count. {1, 1} is one element, struct 1, and {3, 1, 0, 2} is three
    // elements, structs 1, 0 and 2. The structs below refer to these fields by index, 0 to 3.
    image.fields = {
        {CResGFF::FIELD_LIST, lList, krtest::GffImage::Words(image.listIndices, {1, 1})},
        {CResGFF::FIELD_INT, lBase, static_cast<uint32_t>(krtest::kBag)},
        {CResGFF::FIELD_LIST, lList, krtest::GffImage::Words(image.listIndices, {3, 1, 0, 2})},
        {CResGFF::FIELD_INT, lBase, static_cast<uint32_t>(krtest::kArrow)},
    };
    // The last number is the field count. With one field, the number before it is the field's own
    // index, 0 or 3; with two, it is an offset into the field index array, where struct 1 finds
    // fields 1 and 2.
    image.structs = {
        {0xFFFFFFFF, 0, 1},
        {0, krtest::GffImage::Words(image.fieldIndices, {1, 2}), 2},
        {0, 3, 1},
    };
    const std::vector<uint8_t> bytes = image.Bytes();
    // Built from a pair of iterators, so zero bytes in the image do not end the string early.
    WriteOverrideFile("loop.utp", std::string(bytes.begin(), bytes.end()));
    CResGFF gff(2044, "UTP ", CResRef("loop"));
    ASSERT_TRUE(gff.IsLoaded());
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    TKRContainer container(TKRContainer::kPlaceable, TKRContainer::kPlacedForm);
    // A reader that followed each list element blindly would never return: struct 1 leads back to
    // itself and to struct 0.
    container.ReadInstanceLists(gff, top);
    ASSERT_EQ(container.Items->size(), 1u);
    const TKRItemInstance& bag = *(*container.Items)[0]->Instance;
    EXPECT_EQ(bag.BaseItem, krtest::kBag);
    // Only the two elements that name an ancestor are dropped. The arrow after them is still read,
    // so the loop check skips an element and does not end the list.
    ASSERT_EQ(bag.Items->size(), 1u);
    EXPECT_EQ((*bag.Items)[0]->Instance->BaseItem, krtest::kArrow);
}

// The random list is handled apart from the item lists and works the same for a container of
// either form: it is written from blueprint form and read into placed form.
TEST_F(ContainerTest, RandomList) {
    TKRContainer container(TKRContainer::kPlaceable, TKRContainer::kBlueprintForm);
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTP ", "V3.2"));
    container.WriteRandomList(gff, top);
    CResList list;
    // An empty list leaves no field in the file.
    EXPECT_FALSE(gff.GetList(&list, &top, "RandomList"));
    container.RandomList->assign({CResRef("kr_rig_a"), CResRef("kr_rig_b")});
    container.WriteRandomList(gff, top);
    TKRContainer back(TKRContainer::kPlaceable, TKRContainer::kPlacedForm);
    // Reading appends and does not clear first, so one old entry and two read ones make three. A
    // caller that wants only the stored names has to empty the list before reading.
    back.RandomList->push_back(CResRef("kept"));
    back.ReadRandomList(gff, top);
    ASSERT_EQ(back.RandomList->size(), 3u);
    EXPECT_EQ(krtest::NameOf((*back.RandomList)[2]), "kr_rig_b");
    EXPECT_FALSE(TKRContainer::EqualResRefLists(container.RandomList.get(), back.RandomList.get()));
    // With the old entry gone, both lists hold the same two names in the same order.
    back.RandomList->erase(back.RandomList->begin());
    EXPECT_TRUE(TKRContainer::EqualResRefLists(container.RandomList.get(), back.RandomList.get()));
    // A null list equals only another null list.
    EXPECT_FALSE(TKRContainer::EqualResRefLists(container.RandomList.get(), nullptr));
    EXPECT_TRUE(TKRContainer::EqualResRefLists(nullptr, nullptr));
}

// Follows one inventory from blueprint form to placed form and back, then through Assign, with a
// missing blueprint in both the items and the equipment.
TEST_F(ContainerTest, ConversionsBetweenForms) {
    WriteItemBlueprint("kr_bag", krtest::kBag, "BAG");
    WriteItemBlueprint("kr_arrow", krtest::kArrow, "ARROW");
    TKRContainer blueprint(TKRContainer::kCreature, TKRContainer::kBlueprintForm);
    // The missing name stands in the middle, so dropping it moves the arrow from index 2 to index
    // 1.
    for (const char* name : {"kr_bag", "kr_gone", "kr_arrow"}) {
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(name);
        entry->x = 1;
        entry->y = 2;
        entry->flags = 1;
        blueprint.Items->push_back(std::move(entry));
    }
    (*blueprint.Equipment)[4] = std::make_unique<KRInventoryObjectRef>();
    (*blueprint.Equipment)[4]->ResRef = std::make_unique<CResRef>("kr_arrow");
    (*blueprint.Equipment)[5] = std::make_unique<KRInventoryObjectRef>();
    (*blueprint.Equipment)[5]->ResRef = std::make_unique<CResRef>("kr_gone");  // silently left out

    TKRContainer placed(TKRContainer::kCreature, TKRContainer::kPlacedForm);
    {
        ModalScript script;
        // Exactly one message is scripted, for the item entry; the equipment slot with the same
        // missing name must add none.
        script.Box(Match::Contains(u"kr_gone"), Match::Any(), plat::ui::IDOK);
        placed.AssignFromBlueprint(blueprint);
    }
    ASSERT_EQ(placed.Items->size(), 2u);
    EXPECT_STREQ((*placed.Items)[1]->Instance->Tag.Text(), "ARROW");
    // The flags move over with the entry.
    EXPECT_EQ((*placed.Items)[1]->flags, 1);
    ASSERT_TRUE((*placed.Equipment)[4]);
    EXPECT_FALSE((*placed.Equipment)[5]);

    // Back into blueprint form: null entries and slots keep their places.
    placed.Items->push_back(nullptr);
    TKRContainer again(TKRContainer::kCreature, TKRContainer::kBlueprintForm);
    // The resource names come from the placed items. The null at index 2 remains null, unlike the
    // missing blueprint in the other direction, which was dropped.
    again.AssignFromInstances(placed);
    ASSERT_EQ(again.Items->size(), 3u);
    EXPECT_EQ(krtest::NameOf(*(*again.Items)[0]->ResRef), "kr_bag");
    EXPECT_FALSE((*again.Items)[2]);
    ASSERT_EQ(again.Equipment->size(), 22u);
    EXPECT_TRUE((*again.Equipment)[4]);
    // Wrong directions change nothing.
    again.AssignFromBlueprint(blueprint);
    EXPECT_EQ(again.Items->size(), 3u);

    // Assign copies only entries whose blueprint exists, in either form.
    TKRContainer copy(TKRContainer::kPlaceable, TKRContainer::kPlacedForm);
    // The target starts as a placeable in placed form and takes over both the form and the kind of
    // its source. Of the three entries, two have a blueprint and are copied.
    copy.Assign(blueprint);
    EXPECT_EQ(copy.ContainerForm, TKRContainer::kBlueprintForm);
    EXPECT_EQ(copy.ContainerKind, TKRContainer::kCreature);
    EXPECT_EQ(copy.Items->size(), 2u);
    EXPECT_TRUE((*copy.Equipment)[4]);
    EXPECT_FALSE((*copy.Equipment)[5]);
    // The null entry added above is removed first, so that the copy and its source can have the
    // same number of entries.
    placed.Items->pop_back();
    TKRContainer placedCopy(TKRContainer::kItem, TKRContainer::kBlueprintForm);
    placedCopy.Assign(placed);
    EXPECT_EQ(placedCopy.Items->size(), 2u);
    EXPECT_TRUE(placedCopy.Equals(placed));
}

// The two numbers in the calls are the forms of the first and the second list: 0 compares by
// resource name, 1 by the placed item.
TEST_F(ContainerTest, EqualEntryLists) {
    WriteItemBlueprint("kr_arrow", krtest::kArrow, "ARROW", 1);
    auto resRefEntry = [](const char* name, int x) {
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->ResRef = std::make_unique<CResRef>(name);
        entry->x = static_cast<int16_t>(x);
        return entry;
    };
    // Builds the placed item from the blueprint itself, so it starts out equal to what the mixed
    // comparison later loads.
    auto placedEntry = [](const char* blueprint, int x) {
        TKRItemTemplate source;
        source.Load(blueprint, -1);
        auto entry = std::make_unique<KRInventoryObjectRef>();
        entry->Instance = std::make_unique<TKRItemInstance>(nullptr, &source);
        entry->x = static_cast<int16_t>(x);
        return entry;
    };
    InventoryEntryList a, b, empty, placedList, otherPlaced;
    a.push_back(resRefEntry("kr_arrow", 1));
    b.push_back(resRefEntry("KR_ARROW", 1));
    placedList.push_back(placedEntry("kr_arrow", 1));
    otherPlaced.push_back(placedEntry("kr_arrow", 2));
    InventoryEntryList withNull;
    withNull.push_back(nullptr);
    using C = TKRContainer;
    EXPECT_TRUE(C::EqualEntryLists(nullptr, 0, 0, nullptr));
    // A null list and a real one differ, whereas two null lists are equal.
    EXPECT_FALSE(C::EqualEntryLists(&a, 0, 0, nullptr));
    EXPECT_TRUE(C::EqualEntryLists(&empty, 0, 1, &empty));
    EXPECT_FALSE(C::EqualEntryLists(&empty, 0, 0, &a));
    // The names differ only in case, which does not count.
    EXPECT_TRUE(C::EqualEntryLists(&a, 0, 0, &b));
    EXPECT_TRUE(C::EqualEntryLists(&a, 0, 0, &withNull));  // a null side counts as equal
    EXPECT_TRUE(C::EqualEntryLists(&placedList, 1, 1, &placedList));
    // The two arrows are alike; only the column, 1 against 2, makes the lists differ.
    EXPECT_FALSE(C::EqualEntryLists(&placedList, 1, 1, &otherPlaced));
    // Mixed: the placed item against its loaded blueprint.
    EXPECT_TRUE(C::EqualEntryLists(&placedList, 1, 0, &a));
    // The mixed comparison is checked with the placed list on either side, since each order names
    // its forms the other way round.
    EXPECT_TRUE(C::EqualEntryLists(&a, 0, 1, &placedList));
    (*placedList[0]->Instance).Tag = CExoString("CHANGED");
    // The blueprint still has the tag "ARROW", so changing the tag of the placed item alone breaks
    // the match.
    EXPECT_FALSE(C::EqualEntryLists(&placedList, 1, 0, &a));
    a.push_back(resRefEntry("kr_arrow", 1));
    // A list with one more entry is not equal, even though the extra entry repeats the first.
    EXPECT_FALSE(C::EqualEntryLists(&a, 0, 0, &b));
}

// Builds a chest with a bag in a bag, an arrow at the innermost level, a ring beside them and
// armour in an equipment slot.
TEST_F(ContainerTest, CollectsNestedItemsBeforeTheirHolder) {
    TKRContainer chest(TKRContainer::kCreature, TKRContainer::kPlacedForm);
    KRInventoryObjectRef& outer = Put(chest, krtest::kBag, 0, 0);
    KRInventoryObjectRef& inner = Put(*outer.Instance, krtest::kBag, 0, 0);
    Put(*inner.Instance, krtest::kArrow, 0, 0);
    Put(chest, krtest::kRing, 2, 0);
    (*chest.Equipment)[1] = std::make_unique<KRInventoryObjectRef>();
    (*chest.Equipment)[1]->Instance = Placed(krtest::kArmour);
    std::vector<CollectedItem> items;
    chest.CollectItems(items);
    std::vector<int32_t> order;
    for (const CollectedItem& item : items) order.push_back(item.Instance->BaseItem);
    // The walk goes depth first: arrow, inner bag, outer bag. The ring follows in list order, and
    // the equipment comes after all the items.
    EXPECT_EQ(order, (std::vector<int32_t>{krtest::kArrow, krtest::kBag, krtest::kBag, krtest::kRing, krtest::kArmour}));

    // Copying a bag in a bag keeps positions and clears the inner flags.
    (*inner.Instance->Items)[0]->flags = kInventoryDropable;
    // The copy constructor must copy every level. The flag is set at the second level, inside the
    // inner bag, and has to be 0 there in the copy while the arrow itself is kept.
    TKRItemInstance copy(*outer.Instance);
    ASSERT_EQ(copy.Items->size(), 1u);
    const TKRItemInstance& copiedInner = *(*copy.Items)[0]->Instance;
    ASSERT_EQ(copiedInner.Items->size(), 1u);
    EXPECT_EQ((*copiedInner.Items)[0]->flags, 0);
    EXPECT_EQ((*copiedInner.Items)[0]->Instance->BaseItem, krtest::kArrow);
}

}  // namespace
