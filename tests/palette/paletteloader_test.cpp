// Palette files and the palette loader over fixture ITP files in the override and work folders:
// the TYPE rule by palette index, captions and name StrRefs, the writer's layout and skip rule,
// CR and FACTION of custom creatures, pruning, the category look-up, the choice of the source
// of a custom palette, the module's blueprints, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "exobase/reshelper.h"
#include "exobase/tlktable.h"
#include "palette/paletteloader.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/treeview.h"
#include "module/factionsystem.h"
#include "services/tlkstrings.h"
#include "support/gffimage.h"
#include "support/objectmodelfixture.h"
#include "services/dlgprogress.h"
#include "support/tlkwriter.h"

using plat::ui::TTreeNode;
using plat::ui::TTreeView;

namespace {

// One node of a fixture palette: a blueprint when it has a resref.
struct N {
    // An empty resref is what makes a node a category. WriteNode tests this to choose the
    // caption's label and to decide whether a RESREF field is written.
    std::string resRef;
    std::optional<uint32_t> strRef;
    std::optional<std::string> name;  // NAME or DELETE_ME
    // Optional, because a missing field and a zero are different fixtures: a TYPE of 0 is written
    // as a field, an unset one leaves no field at all.
    std::optional<uint8_t> type, id;
    std::vector<N> children;
};
// The caption is a literal and goes out as DELETE_ME. The type comes last since few fixtures give
// one; left out, the category has no TYPE field.
N Cat(const char* caption, std::optional<uint8_t> id, std::vector<N> children = {}, std::optional<uint8_t> type = {}) {
    return N{"", {}, std::string(caption), type, id, std::move(children)};
}
// Writes a STRREF and no literal caption, so the text seen in the tree has to come from the talk
// table that SetUp installs.
N CatRef(uint32_t strRef, std::optional<uint8_t> id, std::vector<N> children = {}) {
    return N{"", strRef, {}, {}, id, std::move(children)};
}
// With neither a name nor a StrRef, the file holds just the resref, and the loader must make the
// caption from that.
N Bp(const char* resRef, std::optional<std::string> name = {}, std::optional<uint32_t> strRef = {}) {
    return N{resRef, strRef, std::move(name), {}, {}, {}};
}

// Appends one struct to the list and fills it, then calls itself for the children. A failed ASSERT
// returns from the current call alone, so the callers above go on with their next node; the test
// is still marked as failed.
void WriteNode(CResGFF& gff, const CResList& list, const N& node) {
    CResStruct element;
    ASSERT_TRUE(gff.AddListElement(&element, &list, 0));
    const bool blueprint = !node.resRef.empty();
    if (node.strRef) gff.SetDword(&element, *node.strRef, "STRREF");
    if (node.name) gff.SetString(&element, CExoString(node.name->c_str()), blueprint ? "NAME" : "DELETE_ME");
    if (blueprint) gff.SetResRef(&element, CResRef(node.resRef.c_str()), "RESREF");
    if (node.type) gff.SetByte(&element, *node.type, "TYPE");
    if (node.id) gff.SetByte(&element, *node.id, "ID");
    // A category without children gets no LIST field, rather than an empty list, so the fixtures
    // also cover categories where the field is absent.
    if (!node.children.empty()) {
        CResList children;
        ASSERT_TRUE(gff.AddList(&children, &element, "LIST"));
        for (const N& child : node.children) WriteNode(gff, children, child);
    }
}

std::string Text(const TTreeNode* node) { return plat::rtl::ToAnsi(node->Text()); }

// The tree as "caption[id]{children}" at each level, blueprints as "caption=resref".
std::string Shape(const TKRPaletteLoader& loader, const TTreeNode* first) {
    // Walks the siblings and recurses into children. A node with PaletteData is a blueprint; one
    // without is a category, whose id is looked up through the loader and left out when it is
    // kNoCategory. A child with an empty caption and no id adds nothing between the braces: "Loop"
    // with such a child gives "Loop{}".
    std::string out;
    for (const TTreeNode* node = first; node != nullptr; node = node->getNextSibling()) {
        if (!out.empty()) out += ",";
        out += Text(node);
        if (const PaletteData* data = NodeData(node)) {
            out += "=" + std::string(data->ResRef.CopyToString().Text());
        } else {
            const uint8_t id = loader.GetNodeCategoryId(node);
            if (id != kNoCategory) out += "[" + std::to_string(id) + "]";
            if (node->Count() > 0) out += "{" + Shape(loader, node->getFirstChild()) + "}";
        }
    }
    return out;
}

// Gives each test a loader bound to an empty tree and category list, a small talk table, and two
// folders to put palettes in: OVERRIDE for the game's files and WORKTEMP for the module's.
class PaletteLoaderTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before resman and temp are used.
        if (HasFatalFailure()) return;
        // Makes the work folder a resource directory, so that palettes saved there can be loaded
        // again by name.
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
        const std::map<uint32_t, std::string> texts = {
            {100, "Named Category"}, {101, "Named Blueprint"}, {6733, "Unsorted"}, {6686, "Premade"}};
        // Captions for the StrRefs the fixtures use. 100 and 101 are ordinary texts; 6733 and 6686
        // are the two that saving leaves out, and 6733 is also the one that pruning looks for.
        ASSERT_TRUE(krtest::WriteTlkPair(temp.HostPathOf("install"), "dialog", krtest::TlkFromTexts(texts), nullptr));
        tlk = std::make_unique<CTlkTable>();
        ASSERT_TRUE(tlk->OpenFile(CExoString("HD0INSTALL:dialog")));
        // The global is a plain pointer to the table that tlk owns, so TearDown resets it before
        // the table goes.
        g_pTlkTable = tlk.get();
        tree = new TTreeView(nullptr);
        // The loader is given the addresses of the tree and the list. Tests may therefore add
        // nodes and entries by hand and the loader works on them.
        loader.Init(tree, &categories);
    }
    void TearDown() override {
        // The loader is cleared while its tree still exists; only then is the tree deleted.
        loader.Clear();
        delete tree;
        g_pTlkTable = nullptr;
        tlk.reset();
        ObjectModelTest::TearDown();
    }
    // Writes `<alias>:<name>.itp` holding the nodes under "MAIN", and rescans.
    void WritePalette(const std::string& alias, const std::string& name, const std::vector<N>& nodes,
                      const char* fileType = "ITP ") {
        CResGFF gff;
        CResStruct top;
        CResList main;
        ASSERT_TRUE(gff.CreateFile(&top, fileType, "V3.2"));
        ASSERT_TRUE(gff.AddList(&main, &top, "MAIN"));
        for (const N& node : nodes) WriteNode(gff, main, node);
        ASSERT_TRUE(gff.WriteFile(CExoString((alias + ":" + name).c_str()), kPaletteResourceType));
        // The rescan follows the write, so that the next load finds the file even when a test adds
        // a palette midway.
        ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString((alias + ":").c_str())));
    }
    // Loads a palette by its index and returns the shape of the whole tree, starting at the first
    // root node. An empty tree gives an empty string.
    std::string Loaded(int32_t index, CRes* module = nullptr, bool preferModule = false) {
        loader.LoadPalette(index, module, preferModule, nullptr);
        return Shape(loader, tree->Items().GetFirstNode());
    }
    // Reads in binary mode, so that the bytes can be compared exactly. A file that can't be opened
    // gives an empty vector.
    std::vector<uint8_t> WorkFile(const std::string& file) {
        std::ifstream in(temp.HostPathOf("work/" + file), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // SaveCustomPalette is given a host path, not an alias such as WORKTEMP, hence the conversion.
    std::string WorkFolder() { return plat::rtl::ToAnsi(plat::rtl::ToUString(temp.HostPathOf("work"))); }
    // The saved custom palette of the index read back into the tree.
    std::string SavedAndReadBack(int32_t index, const char* name) {
        // The rescan has to stand between saving and loading. The load then passes no module but
        // prefers the module's palette, which picks the saved file over the game's. These are
        // EXPECTs because ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(loader.SaveCustomPalette(index, CExoString(WorkFolder().c_str()), nullptr));
        EXPECT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));
        loader.LoadPalette(index, nullptr, true, nullptr);
        EXPECT_TRUE(resman->Exists(CResRef(name), kPaletteResourceType));
        return Shape(loader, tree->Items().GetFirstNode());
    }

    std::unique_ptr<CTlkTable> tlk;
    TTreeView* tree = nullptr;
    PaletteCategoryList categories;
    // Declared after the category list and so destroyed before it, as the loader was given the
    // list's address in Init.
    TKRPaletteLoader loader;
};

// Index 3 reads the standard palette and index 12 the custom one, from the same nodes. No TYPE or
// TYPE 0 shows in both, 2 in the custom palette alone, and 1 in neither, which also hides the
// inner category that has no TYPE of its own.
TEST_F(PaletteLoaderTest, TypeDecidesWhereACategoryShowsWithItsWholeSubtree) {
    const std::vector<N> nodes = {
        Cat("Everywhere", 1, {Bp("kr_a", "A")}),
        Cat("Zero", 2, {}, 0),
        Cat("CustomOnly", 3, {Bp("kr_b", "B")}, 2),
        Cat("Never", 4, {Cat("Inner", 5, {Bp("kr_c", "C")})}, 1),
    };
    WritePalette("OVERRIDE", "encounterpalstd", nodes);
    WritePalette("OVERRIDE", "encounterpal", nodes);
    EXPECT_EQ(Loaded(3), "Everywhere[1]{A=kr_a},Zero[2]");
    // One entry for each category shown, ids 1 and 2; the blueprint adds none.
    EXPECT_EQ(categories.size(), 2u);
    EXPECT_EQ(Loaded(12), "Everywhere[1]{A=kr_a},Zero[2],CustomOnly[3]{B=kr_b}");
    // No id of a skipped subtree is registered.
    EXPECT_EQ(loader.FindCategoryNode(4), nullptr);
    EXPECT_EQ(loader.FindCategoryNode(5), nullptr);
    // Item counts through the whole tree, children included: 0 is "Everywhere" and 1 is its
    // blueprint A.
    EXPECT_EQ(NodeData(tree->Items().Item(1))->ResourceType, 2040);
}

TEST_F(PaletteLoaderTest, CaptionsComeFromTheTalkTableOrLiteralsAndKeepTheirStrRef) {
    WritePalette("OVERRIDE", "itempalstd",
                 {CatRef(100, 1, {Bp("kr_talk", {}, 101), Bp("kr_lit", "Literal"), Bp("KR_Bare")}),
                  Cat("Plain", 2)});
    // The three blueprints show the sources of a caption: the talk table for a StrRef, the literal
    // name, and, with neither, the resref in lower case.
    EXPECT_EQ(Loaded(1), "Named Category[1]{Named Blueprint=kr_talk,Literal=kr_lit,kr_bare=kr_bare},Plain[2]");
    TTreeNode* category = tree->Items().GetFirstNode();
    EXPECT_EQ(NodeNameStrRef(category), 100);
    EXPECT_EQ(NodeNameStrRef(category->Item(0)), 101);
    // -1 means that the caption has no StrRef. It holds for literal names, for a caption taken
    // from the resref and for literal categories.
    EXPECT_EQ(NodeNameStrRef(category->Item(1)), -1);
    EXPECT_EQ(NodeNameStrRef(category->Item(2)), -1);
    EXPECT_EQ(NodeNameStrRef(category->getNextSibling()), -1);
    EXPECT_EQ(NodeData(category->Item(0))->ResourceType, 2025);
    // Categories carry no PaletteData; Shape and the writer test's hand-made node rely on this to
    // tell the two kinds apart.
    EXPECT_EQ(NodeData(category), nullptr);
}

// Builds the tree by hand instead of loading it, so that the bytes compared depend on the writer
// alone.
TEST_F(PaletteLoaderTest, TheWriterLaysOutACategoryAsItsHandWrittenBytes) {
    TTreeNode* category = tree->Items().Add(nullptr, u"Cat");
    // With a state index of -1 the caption is written as literal text, so the expected image has
    // DELETE_ME and no STRREF.
    category->SetStateIndex(-1);
    // The id is kept in the list, not in the node. Without this entry the writer would have no 7
    // to put into the ID field.
    categories.push_back({category, 7});
    ASSERT_TRUE(loader.SaveCustomPalette(10, CExoString(WorkFolder().c_str()), nullptr));

    krtest::GffImage image;
    image.fileType = "ITP ";
    const uint32_t main = image.Label("MAIN"), deleteMe = image.Label("DELETE_ME"), id = image.Label("ID");
    // A struct row holds its type, its data and its field count. With one field the data is that
    // field's index; with more it is an offset into the field indices. So the top struct points at
    // field 0, and the category at offset 0, where its two indices stand.
    image.structs = {{0xFFFFFFFFu, 0, 1}, {0, 0, 2}};
    const uint32_t caption = image.DataU32Prefixed("Cat");
    // The list is stored as its count followed by struct indices: {1, 1} is one element, struct 1.
    // The field order here, the list first, then caption and id, is part of what is compared.
    image.fields = {{15, main, krtest::GffImage::Words(image.listIndices, {1, 1})}, {10, deleteMe, caption}, {0, id, 7}};
    // Fields 1 and 2 belong to the category struct. They are the first words written there, which
    // gives the offset 0 used above.
    krtest::GffImage::Words(image.fieldIndices, {1, 2});
    EXPECT_EQ(WorkFile("itempalcus.itp"), image.Bytes());
}

// Saving must drop the categories captioned 6733 and 6686 together with their blueprints, while
// 100, also a StrRef caption but an ordinary one, stays.
TEST_F(PaletteLoaderTest, SavingWritesNamesOrStrRefsAndSkipsTheGameOnlyCategories) {
    WritePalette("OVERRIDE", "itempal",
                 {Cat("Mine", 1, {Bp("KR_Upper", "Upper Name"), Bp("kr_talk", {}, 101)}),
                  CatRef(6733, 2, {Bp("kr_hidden", "Hidden")}), CatRef(6686, 3, {Bp("kr_premade", "Premade")}),
                  CatRef(100, 4)});
    // All four categories show after loading, so what is missing later was left out by the save
    // and not by the load.
    EXPECT_EQ(Loaded(10), "Mine[1]{Upper Name=kr_upper,Named Blueprint=kr_talk},Unsorted[2]{Hidden=kr_hidden},"
                          "Premade[3]{Premade=kr_premade},Named Category[4]");
    // A resref held as given (a blueprint saved under capitals) is written lower-cased.
    NodeData(tree->Items().GetFirstNode()->Item(0))->ResRef = CResRef("KR_Upper");
    // The saved file has lower-cased resrefs, keeps STRREF captions, and no TYPE: every
    // category it holds shows.
    EXPECT_EQ(SavedAndReadBack(10, "itempalcus"), "Mine[1]{Upper Name=kr_upper,Named Blueprint=kr_talk},Named Category[4]");
    // The StrRef is still 101 after the round trip, so the file kept the number and not the text
    // "Named Blueprint".
    EXPECT_EQ(NodeNameStrRef(tree->Items().GetFirstNode()->Item(1)), 101);
}

// Three blueprints cover the cases: one with both values, one whose file lacks them, and one that
// has no file.
TEST_F(PaletteLoaderTest, CustomCreaturesCarryTheirChallengeRatingAndFaction) {
    krtest::BlueprintBuilder wolf("UTC ");
    wolf.Gff().SetFloat(&wolf.Top(), 3.5f, "ChallengeRating");
    wolf.Gff().SetWord(&wolf.Top(), 2, "FactionID");
    WriteBlueprint(wolf, "kr_wolf", 2027);
    krtest::BlueprintBuilder bare("UTC ");
    WriteBlueprint(bare, "kr_bare", 2027);
    WritePalette("OVERRIDE", "creaturepal",
                 {Cat("Beasts", 1, {Bp("kr_wolf", "Wolf"), Bp("kr_bare", "Bare"), Bp("kr_none", "None")})});
    // Called for the tree it fills, which is what SaveCustomPalette writes; the shape is of no
    // interest here.
    Loaded(11);
    ASSERT_TRUE(loader.SaveCustomPalette(11, CExoString(WorkFolder().c_str()), nullptr));
    ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));

    // The file is read as a plain GFF, because CR and FACTION don't show in the tree.
    CResGFF saved(kPaletteResourceType, "ITP ", CResRef("creaturepalcus"));
    ASSERT_TRUE(saved.IsLoaded());
    CResStruct top, beasts, leaf;
    CResList main, list;
    // The order matters: each call needs the struct or list that the one before it filled in, and
    // && stops at the first failure.
    ASSERT_TRUE(saved.GetTopLevelStruct(&top) && saved.GetList(&main, &top, "MAIN") &&
                saved.GetListElement(&beasts, &main, 0) && saved.GetList(&list, &beasts, "LIST"));
    ASSERT_EQ(saved.GetListCount(&list), 3u);
    const FactionSystem defaults;
    struct Row {
        float cr;
        std::string faction;
        bool written;
    };
    // In the order of the palette's list. A blueprint without the fields is written with a rating
    // of 1.0 and the name of faction 0; one that can't be found gets neither field, not defaults.
    const Row rows[] = {{3.5f, defaults.GetFactionName(2), true}, {1.0f, defaults.GetFactionName(0), true}, {0, "", false}};
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(saved.GetListElement(&leaf, &list, i));
        // Declared inside the loop, so that a flag from one leaf can't carry over to the next.
        bool hasCr = false, hasFaction = false;
        const float cr = saved.GetFloat(&leaf, "CR", hasCr);
        const CExoString faction = saved.GetString(&leaf, "FACTION", hasFaction);
        EXPECT_EQ(hasCr, rows[i].written);
        EXPECT_EQ(hasFaction, rows[i].written);
        if (rows[i].written) {
            EXPECT_FLOAT_EQ(cr, rows[i].cr);
            EXPECT_EQ(std::string(faction.Text()), rows[i].faction);
        }
        // Blueprints write NAME then RESREF then CR and FACTION.
        EXPECT_STREQ(saved.GetFieldLabel(&leaf, 0), "NAME");
        EXPECT_STREQ(saved.GetFieldLabel(&leaf, 1), "RESREF");
    }
}

// Of the five top-level categories just id 9 goes. Id 8 has a blueprint, "Zeta" and "Named
// Category" are empty but have other captions, and id 2 is empty and Unsorted but nested.
TEST_F(PaletteLoaderTest, PruningDeletesOnlyEmptyTopLevelUnsortedCategoriesAndTheirEntries) {
    WritePalette("OVERRIDE", "doorpalstd",
                 {CatRef(6733, 9), CatRef(6733, 8, {Bp("kr_kept", "Kept")}), Cat("Zeta", 5), CatRef(100, 3),
                  Cat("Alpha", 1, {CatRef(6733, 2)})});
    Loaded(4);
    loader.PruneEmptyCategories();
    EXPECT_EQ(Shape(loader, tree->Items().GetFirstNode()),
              "Alpha[1]{Unsorted[2]},Named Category[3],Unsorted[8]{Kept=kr_kept},Zeta[5]");
    // The pruned category's id reaches no node: a blueprint of it is filed nowhere, or under
    // the first node when asked to fall back.
    EXPECT_EQ(loader.FindCategoryNode(9), nullptr);
    // A blueprint with a localized name, from which AddBlueprintNode must take the caption.
    krtest::BlueprintBuilder door("UTD ");
    door.LocString("LocName", [] {
        CExoLocString name;
        name.AddString(0, "Oak Door", 0);
        return name;
    }());
    WriteBlueprint(door, "kr_oak", 2042);
    // Without the fallback flag an unknown id adds no node, and the caller gets null.
    EXPECT_EQ(loader.AddBlueprintNode(9, 2042, false, CResRef("kr_oak")), nullptr);
    TTreeNode* filed = loader.AddBlueprintNode(9, 2042, true, CResRef("kr_oak"));
    ASSERT_NE(filed, nullptr);
    // The fallback is the first root node, "Alpha", although its id is 1 and not 9.
    EXPECT_EQ(filed->Parent(), tree->Items().GetFirstNode());
    EXPECT_EQ(Text(filed), "Oak Door");
    EXPECT_EQ(NodeNameStrRef(filed), -1);
    // Never for 253 and 254, and nothing for a type outside the nine kinds.
    EXPECT_EQ(loader.AddBlueprintNode(254, 2042, true, CResRef("kr_oak")), nullptr);
    EXPECT_EQ(loader.AddBlueprintNode(253, 2042, true, CResRef("kr_oak")), nullptr);
    // The id is a valid one here, so the null comes from the resource type.
    EXPECT_EQ(loader.AddBlueprintNode(1, 2041, true, CResRef("kr_oak")), nullptr);
}

// The look-up needs the list in ascending order of id. The cases cover odd and even lengths, an
// empty list, the first and last entry, and ids that fall below, between and above the entries,
// such as 2, 8 and 10 against {3, 7, 9}.
TEST(PaletteCategoryLookUp, BisectionOverTheSortedIds) {
    TTreeView tree(nullptr);
    struct Case {
        std::vector<uint8_t> ids;
        uint8_t wanted;
        int found;  // position in ids, -1 none
    };
    const Case cases[] = {
        {{3, 7, 9}, 7, 1},   {{3, 7, 9}, 8, -1},  {{3, 7, 9}, 2, -1},  {{3, 7, 9}, 10, -1}, {{3, 7, 9}, 3, 0},
        {{3, 7, 9}, 9, 2},   {{}, 1, -1},         {{5}, 5, 0},         {{5}, 4, -1},         {{1, 2}, 2, 1},
        {{1, 2}, 1, 0},      {{1, 4, 6, 8, 10, 12}, 8, 3}, {{1, 4, 6, 8, 10, 12}, 4, 1}, {{1, 4, 6, 8, 10, 12}, 11, -1},
        {{0, 255}, 255, 1},  {{0, 255}, 254, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.ids) + " " + std::to_string(c.wanted));
        PaletteCategoryList list;
        // The tree is shared by the cases while the list is new for each, so the nodes of the last
        // case are dropped first.
        tree.Items().Clear();
        for (uint8_t id : c.ids) list.push_back({tree.Items().Add(nullptr, u"c"), id});
        TKRPaletteLoader loader;
        loader.Init(&tree, &list);
        // Compares node pointers, since all the nodes have the same caption. A negative position
        // must not be used as an index, hence the test before it.
        EXPECT_EQ(loader.FindCategoryNode(c.wanted), c.found < 0 ? nullptr : list[c.found].Node);
    }
}

// Two questions decide the source: whether a module is passed, which asks for a rebuild from its
// blueprints, and, without one, whether the module's saved palette is preferred.
TEST_F(PaletteLoaderTest, ACustomPaletteComesFromTheModuleTheGameOrBoth) {
    WritePalette("OVERRIDE", "creaturepal", {Cat("Default", 1)});
    krtest::BlueprintBuilder info("IFO ");
    WriteBlueprint(info, "unused", 2014);
    ASSERT_TRUE(info.Write("WORKTEMP:module", 2014));
    krtest::BlueprintBuilder filed("UTC ");
    filed.LocString("FirstName", [] {
        CExoLocString name;
        name.AddString(0, "Filed", 0);
        return name;
    }());
    // Matches the id of "Default", so a rebuild files this blueprint there.
    filed.Byte("PaletteID", 1);
    ASSERT_TRUE(filed.Write("WORKTEMP:kr_filed", 2027));
    krtest::BlueprintBuilder astray("UTC ");
    // No category has the id 42. The blueprint is left out of the rebuilt tree, so the expected
    // shapes show "Filed" alone.
    astray.Byte("PaletteID", 42);
    ASSERT_TRUE(astray.Write("WORKTEMP:kr_astray", 2027));
    ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));
    // Held the way the open module holds it: the key entry's own object, which names its folder.
    CResHelper<CResGFF, 2014> moduleInfo{CResRef("module")};
    // Checked here because a null would be passed on as "no module", and the rebuild cases would
    // then test something else.
    ASSERT_NE(moduleInfo.m_pRes, nullptr);

    struct Case {
        bool saved, prefer, withModule;
        const char* shape;
    };
    // Nothing is saved yet, so preferring the module's palette falls back to the game's.
    const Case cases[] = {
        {false, true, false, "Default[1]"},
        {false, false, false, "Default[1]"},
        {false, true, true, "Default[1]{Filed=kr_filed}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.saved << c.prefer << c.withModule);
        EXPECT_EQ(Loaded(11, c.withModule ? moduleInfo.m_pRes : nullptr, c.prefer), c.shape);
    }
    // From here on a saved palette exists, with a category of its own name and id, so the shape
    // tells which file was read.
    WritePalette("WORKTEMP", "creaturepalcus", {Cat("Saved", 2)});
    const Case savedCases[] = {
        {true, true, false, "Saved[2]"},
        {true, false, false, "Default[1]"},
        // A rebuild starts from the game's palette whatever the module saved.
        {true, true, true, "Default[1]{Filed=kr_filed}"},
    };
    for (const Case& c : savedCases) {
        SCOPED_TRACE(testing::Message() << c.saved << c.prefer << c.withModule);
        EXPECT_EQ(Loaded(11, c.withModule ? moduleInfo.m_pRes : nullptr, c.prefer), c.shape);
    }
    // Standard palettes never take the module's.
    WritePalette("WORKTEMP", "creaturepalstdcus", {Cat("Wrong", 3)});
    WritePalette("OVERRIDE", "creaturepalstd", {Cat("Standard", 1)});
    // "Standard" has id 1, the same as the PaletteID of kr_filed, yet the blueprint isn't filed: a
    // standard index ignores the module for the rebuild as well.
    EXPECT_EQ(Loaded(2, moduleInfo.m_pRes, true), "Standard[1]");
}

TEST_F(PaletteLoaderTest, ARebuildFilesThousandsOfModuleBlueprintsWithProgress) {
    // The ids 0 and 1 match the remainders used below. 0 is a category id like the others and
    // doesn't mean "none".
    WritePalette("OVERRIDE", "waypointpal", {Cat("Even", 0), Cat("Odd", 1)});
    krtest::BlueprintBuilder info("IFO ");
    ASSERT_TRUE(info.Write("WORKTEMP:module", 2014));
    constexpr int kCount = 1200;
    for (int i = 0; i < kCount; ++i) {
        krtest::BlueprintBuilder waypoint("UTW ");
        waypoint.Byte("PaletteID", static_cast<uint8_t>(i % 2));
        ASSERT_TRUE(waypoint.Write(("WORKTEMP:wp" + std::to_string(i)).c_str(), 2058));
    }
    // One rescan after all the files are written is enough, as nothing is looked up before it.
    ASSERT_TRUE(resman->RefreshResourceDirectory(CExoString("WORKTEMP:")));
    CResHelper<CResGFF, 2014> moduleInfo{CResRef("module")};
    auto* progress = new TdlgProgress(nullptr, true);
    loader.LoadPalette(16, moduleInfo.m_pRes, false, progress);
    // The maximum counts the waypoints alone; the module's own file lies in the same folder and
    // isn't included. The position must end at the same 1200.
    EXPECT_EQ(progress->pbTask->Max(), kCount);
    EXPECT_EQ(progress->pbTask->Position(), kCount);
    // The dialog is released after its bar has been read. The tree doesn't depend on it.
    progress->Free();
    EXPECT_EQ(tree->Items().GetFirstNode()->Count(), kCount / 2);
    EXPECT_EQ(tree->Items().GetFirstNode()->getNextSibling()->Count(), kCount / 2);
}

TEST_F(PaletteLoaderTest, DamagedPalettesLeaveTheTreeEmptyOrReadAsFarAsTheyGo) {
    // Another file type under the palette's name.
    WritePalette("OVERRIDE", "storepalstd", {Cat("Shops", 1)}, "UTC ");
    // The node data is well formed, so the empty tree comes from the file type.
    EXPECT_EQ(Loaded(9), "");
    EXPECT_TRUE(categories.empty());

    // Fields of other types than the known ones: read as far as the labels go.
    krtest::GffImage odd;
    odd.fileType = "ITP ";
    const uint32_t main = odd.Label("MAIN"), id = odd.Label("ID"), name = odd.Label("DELETE_ME"),
                   list = odd.Label("LIST");
    // struct 0: MAIN [1]; struct 1: ID as a DWORD, DELETE_ME, LIST [1, 2] (itself and 2);
    // struct 2: LIST [1] (back up the path).
    const uint32_t mainList = krtest::GffImage::Words(odd.listIndices, {1, 1});
    // A count of 2, then structs 1 and 2: the first element is the struct that holds this list.
    const uint32_t ownList = krtest::GffImage::Words(odd.listIndices, {2, 1, 2});
    const uint32_t backList = krtest::GffImage::Words(odd.listIndices, {1, 1});
    odd.fields = {{15, main, mainList}, {4, id, 7}, {10, name, odd.DataU32Prefixed("Loop")}, {15, list, ownList},
                  {15, list, backList}};
    // Struct 1 has three fields and so needs an offset into the field indices. Struct 2 has one,
    // and its 4 is the index of the last field, the list leading back to struct 1.
    odd.structs = {{0xFFFFFFFFu, 0, 1}, {0, krtest::GffImage::Words(odd.fieldIndices, {1, 2, 3}), 3}, {0, 4, 1}};
    const std::vector<uint8_t> bytes = odd.Bytes();
    WriteOverrideFile("soundpalstd.itp", std::string(bytes.begin(), bytes.end()));
    // The ID isn't a byte, so no "[7]" shows and nothing is registered. The link to itself and the
    // link back add no nodes; struct 2 remains as a child with an empty caption, which makes two
    // nodes in all.
    EXPECT_EQ(Loaded(5), "Loop{}");
    EXPECT_EQ(tree->Items().Count(), 2);
    EXPECT_TRUE(categories.empty());

    // Nesting past the depth limit stops there.
    N deep = Cat("Leaf", 1);
    // Wraps the leaf 200 times, which gives 201 levels, more than kMaxPaletteDepth. Each level has
    // a single child.
    for (int level = 0; level < 200; ++level) deep = Cat("Level", static_cast<uint8_t>(level % 250), {deep});
    WritePalette("OVERRIDE", "triggerpalstd", {deep});
    Loaded(6);
    int depth = 0;
    // Following the first child is enough to measure the depth, as there are no siblings. Loading
    // must stop exactly at the limit and keep what it has read so far.
    for (TTreeNode* node = tree->Items().GetFirstNode(); node != nullptr; node = node->getFirstChild()) ++depth;
    EXPECT_EQ(depth, kMaxPaletteDepth);
}

TEST_F(PaletteLoaderTest, AWriteIntoAMissingFolderFails) {
    tree->Items().Add(nullptr, u"Cat")->SetStateIndex(-1);
    EXPECT_FALSE(loader.SaveCustomPalette(10, CExoString((WorkFolder() + "/missing").c_str()), nullptr));
    // The folder exists this time. Index 3 is a standard palette, and those can't be saved as
    // custom ones.
    EXPECT_FALSE(loader.SaveCustomPalette(3, CExoString(WorkFolder().c_str()), nullptr));
}

}  // namespace
