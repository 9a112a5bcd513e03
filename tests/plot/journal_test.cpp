// The module journal: entry numbering and copies, the journal file's layout, and what is kept
// of damaged files.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "exobase/exoresman.h"
#include "exobase/resgff.h"
#include "plot/journal.h"
#include "services/tlkstrings.h"
#include "support/gffdump.h"
#include "support/locstrings.h"
#include "support/gffimage.h"
#include "support/resmanfixture.h"

namespace {

using krtest::Loc;
using krtest::TextOf;

using krtest::GffDumpField;

// Exercises journals in memory, where entries get their IDs and categories are copied and emptied,
// and on disk, where .jrl files in a temporary work directory pass through the resource manager.
// The files to read come from WriteJournal with the GFF writer, from a byte image laid out by
// hand, or from the journal's own Save. A file that a test writes itself is followed by a rescan
// before it is loaded. The fixture puts back the global EditingLanguage after each test, since one
// of them changes it.
class JournalTest : public krtest::ResManTest {
protected:
    void SetUp() override {
        ResManTest::SetUp();
        // A failed ASSERT leaves only the function it stands in, so the base SetUp can return here
        // without a usable resman.
        if (HasFatalFailure()) return;
        savedLanguage = EditingLanguage;
        ASSERT_TRUE(resman->AddResourceDirectory(CExoString("WORKTEMP:")));
    }
    void TearDown() override {
        EditingLanguage = savedLanguage;
        ResManTest::TearDown();
    }
    // Writes work/<name>.jrl built by `fill` through the GFF writer and rescans.
    void WriteJournal(const std::string& name, const std::function<void(CResGFF&, CResList&)>& fill,
                      const char* fileType = "JRL ") {
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, fileType, "V3.2"));
        CResList categories;
        gff.AddList(&categories, &top, "Categories");
        // The list already hangs on the top struct, so what the callback appends becomes part of
        // the file; it has to run before WriteFile.
        fill(gff, categories);
        ASSERT_TRUE(gff.WriteFile(temp.PathOf("work/" + name + ".jrl").c_str()));
        Rescan();
    }
    void Rescan() { resman->RefreshResourceDirectory(CExoString("WORKTEMP:")); }
    // A category element with every field but those named in `skip`, and its entries.
    static void AddCategory(CResGFF& gff, CResList& categories, uint32_t id, const char* tag,
                            const std::vector<std::string>& skip = {},
                            const std::vector<std::pair<uint32_t, bool>>& entries = {}, bool lastWithoutText = false) {
        // Compares by content, not by pointer: the labels in `skip` are std::string.
        auto has = [&](const char* label) {
            for (const std::string& skipped : skip)
                if (skipped == label) return false;
            return true;
        };
        CResStruct element;
        // The element must belong to the list before fields can be set on it.
        gff.AddListElement(&element, &categories, id);
        if (has("Name")) gff.SetLocString(&element, Loc(tag), "Name");
        if (has("XP")) gff.SetDword(&element, 25, "XP");
        if (has("Priority")) gff.SetDword(&element, 2, "Priority");
        if (has("Picture")) gff.SetWord(&element, 0xFFFF, "Picture");
        if (has("Comment")) gff.SetString(&element, CExoString("note"), "Comment");
        if (has("Tag")) gff.SetString(&element, CExoString(tag), "Tag");
        // Leaving out EntryList works only without entries. With none and no skip, an empty list
        // is still written, so a category without entries has Tag as its last plain field.
        if (entries.empty() && !has("EntryList")) return;
        CResList list;
        gff.AddList(&list, &element, "EntryList");
        for (size_t j = 0; j < entries.size(); ++j) {
            CResStruct entry;
            gff.AddListElement(&entry, &list, static_cast<uint32_t>(j));
            gff.SetDword(&entry, entries[j].first, "ID");
            gff.SetWord(&entry, entries[j].second ? 1 : 0, "End");
            // With three entries and lastWithoutText set, j = 2 is the one written without Text;
            // the first two keep theirs.
            if (!(lastWithoutText && j + 1 == entries.size())) gff.SetLocString(&entry, Loc("entry"), "Text");
        }
    }
    static std::vector<std::string> Tags(const TJournalFile& journal) {
        std::vector<std::string> tags;
        for (int32_t i = 0; i < journal.GetCategoryCount(); ++i) tags.push_back(journal.GetCategory(i)->Tag.Text());
        return tags;
    }

    int32_t savedLanguage = 0;
};

TEST_F(JournalTest, EntryNumberingIdsAndCopies) {
    struct Case {
        const char* what;
        std::vector<int32_t> heldIds;  // entries made with AddEntry, then numbered so
        int32_t setId;                 // applied to a fresh entry
        int32_t expectedNewId;         // of AddEntry after the held ones
        int32_t expectedSetId;
    };
    const Case cases[] = {
        {"empty category", {}, 0, 1, 1},
        {"gap stays", {3, 7}, -5, 8, 1},
        {"one entry", {1}, 12, 2, 12},
        {"out of order", {9, 2}, 1, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TJournalCategory category;
        // AddEntry hands out an ID of its own first and SetID replaces it, so the next number has
        // to come from the IDs held now.
        for (int32_t id : c.heldIds) category.AddEntry()->SetID(id);
        // The new ID is the highest one held plus 1: {9, 2} gives 10, not 3 as the last entry or
        // the count would, and {3, 7} gives 8 without filling 4 to 6.
        EXPECT_EQ(category.AddEntry()->ID, c.expectedNewId);
        EXPECT_FALSE(category.GetEntry(category.GetEntryCount() - 1)->End);
        TJournalEntry entry;
        entry.SetID(c.setId);
        // SetID on a fresh entry takes positive numbers as they are, while 0 and -5 both end as 1,
        // the next ID when there is no category to look in.
        EXPECT_EQ(entry.ID, c.expectedSetId);
    }

    TJournalCategory source;
    source.Name = Loc("Source");
    source.Tag = CExoString("src");
    source.Priority = 1;
    source.XP = 300;
    source.Picture = 4;
    TJournalEntry* first = source.AddEntry();
    first->SetID(5);
    first->Text = Loc("five");
    // Follows ID 5, so it gets 6; this is the ID expected in the copy below.
    TJournalEntry* last = source.AddEntry();
    last->End = true;
    TJournalCategory target;
    target.AddEntry()->SetID(9);
    // Copies of the entries go behind those the target already has, giving 9, 5, 6, while the
    // plain fields are overwritten. The null source after it must change nothing.
    target.Assign(&source);
    target.Assign(nullptr);
    ASSERT_EQ(target.GetEntryCount(), 3);
    EXPECT_EQ(target.GetEntry(0)->ID, 9);  // kept
    EXPECT_EQ(target.GetEntry(1)->ID, 5);  // copies keep their IDs
    EXPECT_EQ(TextOf(target.GetEntry(1)->Text), "five");
    EXPECT_EQ(target.GetEntry(2)->ID, 6);
    EXPECT_TRUE(target.GetEntry(2)->End);
    // The target holds entry objects of its own, not pointers into the source.
    EXPECT_NE(target.GetEntry(1), first);
    EXPECT_EQ(TextOf(target.Name), "Source");
    EXPECT_EQ(target.Priority, 1);
    EXPECT_EQ(target.XP, 300);
    EXPECT_EQ(target.Picture, 4);
    target.Assign(&target);  // into itself: nothing, not an endless copy
    EXPECT_EQ(target.GetEntryCount(), 3);

    EXPECT_EQ(target.GetEntry(-1), nullptr);
    EXPECT_EQ(target.GetEntry(3), nullptr);
    // Ownership passes to the caller, so the entry can still be read after it has left the
    // category.
    std::unique_ptr<TJournalEntry> removed = target.RemoveEntry(target.GetEntry(0));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->ID, 9);
    EXPECT_EQ(target.GetEntryCount(), 2);
    // The entry is alive but no longer in the category, so the search finds nothing and returns
    // null.
    EXPECT_EQ(target.RemoveEntry(removed.get()), nullptr);

    TJournalFile journal;
    EXPECT_EQ(journal.GetCategory(0), nullptr);
    journal.AddCategory();
    // With one category, index 1 is the first one past the end; it is refused and the category
    // stays for the next call.
    EXPECT_EQ(journal.DeleteCategory(1), nullptr);
    EXPECT_NE(journal.DeleteCategory(0), nullptr);
    EXPECT_EQ(journal.GetCategoryCount(), 0);
}

// The field table of the journal file: a category saved right after AddCategory and an entry.
TEST_F(JournalTest, SavesTheFieldsInTableOrderAndTypes) {
    // A language other than 0 makes the string ID of the default name tell something: 2 * 2 +
    // gender 0 = 4. The text made by Loc below stays under ID 0.
    EditingLanguage = 2;
    TJournalFile journal;
    TJournalCategory* category = journal.AddCategory();
    EXPECT_EQ(category->Priority, 4);
    // In memory the value is -1, but the file holds it as a 16-bit word, which turns it into the
    // 65535 expected further down.
    EXPECT_EQ(category->Picture, -1);
    // The first category stays without entries and the second gets one, so both an empty and a
    // filled EntryList are written.
    journal.AddCategory()->AddEntry()->Text = Loc("Found it");
    ASSERT_TRUE(journal.Save());
    ASSERT_TRUE(temp.Exists("work/module.jrl"));

    // The saved file is opened with the plain GFF reader, so that a mistake shared by the
    // journal's reader and writer cannot cancel itself out.
    CResGFF gff(TJournalFile::kJournalFileType, "JRL ", CResRef("module"));
    ASSERT_TRUE(gff.IsLoaded());
    // File type and version are four characters each with no terminator, hence the explicit length
    // of 8.
    EXPECT_EQ(std::string(static_cast<const char*>(gff.CRes::GetData()), 8), "JRL V3.2");
    CResStruct top;
    ASSERT_TRUE(gff.GetTopLevelStruct(&top));
    // Each dumped field is its label, its GFF type number and its value as text. For a list the
    // value is its number of elements.
    EXPECT_EQ(krtest::DumpGffFields(gff, top), (std::vector<GffDumpField>{{"Categories", 15, "list 2"}}));
    const std::vector<CResStruct> categories = krtest::GffListElements(gff, top, "Categories");
    ASSERT_EQ(categories.size(), 2u);
    // The struct ID of a list element is its index in the list; the entries below follow the same
    // rule.
    EXPECT_EQ(gff.GetStructID(&categories[0]), 0u);
    EXPECT_EQ(gff.GetStructID(&categories[1]), 1u);
    // Language 2, gender 0: entry id 4.
    const std::vector<GffDumpField> expected = {
        {"Name", 12, "strref=-1 4=CategoryName"}, {"XP", 4, "0"},   {"Priority", 4, "4"}, {"Picture", 2, "65535"},
        {"Comment", 10, ""},                      {"Tag", 10, ""}, {"EntryList", 15, "list 0"},
    };
    EXPECT_EQ(krtest::DumpGffFields(gff, categories[0]), expected);
    const std::vector<CResStruct> entries = krtest::GffListElements(gff, categories[1], "EntryList");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(gff.GetStructID(&entries[0]), 0u);
    EXPECT_EQ(krtest::DumpGffFields(gff, entries[0]),
              (std::vector<GffDumpField>{{"ID", 4, "1"}, {"End", 2, "0"}, {"Text", 12, "strref=-1 0=Found it"}}));
}

// A journal laid out by hand from the field table: the reader takes every field from it.
TEST_F(JournalTest, ReadsAHandLaidJournal) {
    krtest::GffImage image;
    image.fileType = "JRL ";
    using krtest::GffImage;
    // Structs: 0 top, 1 the category, 2 its entry.
    const uint32_t categories = GffImage::Words(image.listIndices, {1, 1});
    // A list is its element count followed by struct indices: one element, struct 2. The returned
    // offset is what the list field stores.
    const uint32_t entryList = GffImage::Words(image.listIndices, {1, 2});
    std::vector<uint8_t> name;  // CExoLocString: size, StrRef, count, then id, length, text
    // The size 24 does not count itself: StrRef 4, count 4, string ID 4, length 4 and the 8
    // letters of "Ferryman".
    for (uint32_t value : {24u, 77u, 1u, 0u, 8u}) krtest::AppendU32(name, value);
    for (char c : std::string("Ferryman")) name.push_back(static_cast<uint8_t>(c));
    const uint32_t nameData = image.Data(name);
    const uint32_t comment = image.DataU32Prefixed("");
    const uint32_t tag = image.DataU32Prefixed("q_ferry");
    std::vector<uint8_t> text;
    // A localized string with no text of its own: the size 8 covers only StrRef and count, with
    // the StrRef set to none.
    for (uint32_t value : {8u, 0xFFFFFFFFu, 0u}) krtest::AppendU32(text, value);
    const uint32_t textData = image.Data(text);
    // The position in this table is the field's index, which fieldIndices refers to below. Words
    // and dwords hold their value in place; strings and lists hold an offset into their own block.
    image.fields = {
        {15, image.Label("Categories"), categories},
        {12, image.Label("Name"), nameData},
        {4, image.Label("XP"), 40},
        {4, image.Label("Priority"), 1},
        {2, image.Label("Picture"), 0xFFFF},
        {10, image.Label("Comment"), comment},
        {10, image.Label("Tag"), tag},
        {15, image.Label("EntryList"), entryList},
        {4, image.Label("ID"), 3},
        {2, image.Label("End"), 1},
        {12, image.Label("Text"), textData},
    };
    const uint32_t categoryFields = GffImage::Words(image.fieldIndices, {1, 2, 3, 4, 5, 6, 7});
    const uint32_t entryFields = GffImage::Words(image.fieldIndices, {8, 9, 10});
    // Each struct is its ID, a data word and its field count. With a single field the data word is
    // the field index itself, here 0; with more it is an offset into fieldIndices.
    image.structs = {{0xFFFFFFFF, 0, 1}, {0, categoryFields, 7}, {0, entryFields, 3}};
    temp.WriteFile("work/handmade.jrl", image.Bytes());
    Rescan();

    TJournalFile journal;
    ASSERT_TRUE(journal.Load(CResRef("handmade")));
    ASSERT_EQ(journal.GetCategoryCount(), 1);
    const TJournalCategory* category = journal.GetCategory(0);
    EXPECT_EQ(TextOf(category->Name), "Ferryman");
    EXPECT_EQ(category->Name.StrRef, 77u);
    EXPECT_EQ(category->XP, 40);
    EXPECT_EQ(category->Priority, 1);
    EXPECT_EQ(category->Picture, 65535);  // widened without sign
    EXPECT_EQ(category->Tag, "q_ferry");
    ASSERT_EQ(category->GetEntryCount(), 1);
    EXPECT_EQ(category->GetEntry(0)->ID, 3);
    EXPECT_TRUE(category->GetEntry(0)->End);
}

// Whether the reader goes on to the next category depends on the last field it looked for: the
// Text of the last entry, or Tag when there are no entries. Fields missing earlier only leave
// defaults behind.
TEST_F(JournalTest, ReadingStopsAfterACategoryWhoseLastFieldIsMissing) {
    struct Case {
        const char* what;
        std::function<void(CResGFF&, CResList&)> fill;
        std::vector<std::string> expectedTags;
        std::vector<int32_t> expectedEntries;  // per category read
    };
    const Case cases[] = {
        {"whole file",
         [](CResGFF& gff, CResList& list) {
             AddCategory(gff, list, 0, "a", {}, {{1, false}});
             AddCategory(gff, list, 1, "b");
         },
         {"a", "b"}, {1, 0}},
        {"a category without Tag ends the reading after it",
         [](CResGFF& gff, CResList& list) {
             // EntryList is present but empty, so nothing is read after the failed Tag and "b" is
             // lost.
             AddCategory(gff, list, 0, "a", {"Tag"});
             AddCategory(gff, list, 1, "b");
         },
         {""}, {0}},
        {"a missing Tag does not matter when the entries follow",
         [](CResGFF& gff, CResList& list) {
             // The same missing Tag, but the Text of entry 1 is read after it and succeeds, so "b"
             // is reached.
             AddCategory(gff, list, 0, "a", {"Tag"}, {{1, false}});
             AddCategory(gff, list, 1, "b");
         },
         {"", "b"}, {1, 0}},
        {"the last entry without Text keeps all entries of its category",
         [](CResGFF& gff, CResList& list) {
             AddCategory(gff, list, 0, "a", {}, {{1, false}, {2, false}, {3, true}}, true);
             AddCategory(gff, list, 1, "b");
         },
         {"a"}, {3}},
        {"a missing Priority reads 0 and the reading goes on",
         [](CResGFF& gff, CResList& list) {
             AddCategory(gff, list, 0, "a", {"Priority", "XP", "Picture"});
             AddCategory(gff, list, 1, "b");
         },
         {"a", "b"}, {0, 0}},
        {"a Tag of another type counts as missing",
         [](CResGFF& gff, CResList& list) {
             // Built by hand because AddCategory can only write Tag as a string or leave it out.
             CResStruct element;
             gff.AddListElement(&element, &list, 0);
             gff.SetDword(&element, 5, "Tag");
             AddCategory(gff, list, 1, "b");
         },
         {""}, {0}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A name of its own for each case (damaged0, damaged1, ...) keeps a case from loading the
        // file of another.
        const std::string name = "damaged" + std::to_string(n++);
        WriteJournal(name, c.fill);
        TJournalFile journal;
        ASSERT_TRUE(journal.Load(CResRef(name.c_str())));
        EXPECT_EQ(Tags(journal), c.expectedTags);
        // The check above does not stop the test when it fails, so the loop is bounded by both
        // sizes to stay inside expectedEntries.
        for (int32_t i = 0; i < journal.GetCategoryCount() && i < static_cast<int32_t>(c.expectedEntries.size()); ++i)
            EXPECT_EQ(journal.GetCategory(i)->GetEntryCount(), c.expectedEntries[static_cast<size_t>(i)]);
    }
    // Defaults of the reading steps, not of the constructor.
    WriteJournal("defaults", [](CResGFF& gff, CResList& list) {
        // Tag stays in, so only the defaults are tested. A category from AddCategory would have
        // Priority 4, Picture -1 and a name.
        AddCategory(gff, list, 0, "a", {"Priority", "XP", "Picture", "Name"});
    });
    TJournalFile journal;
    ASSERT_TRUE(journal.Load(CResRef("defaults")));
    EXPECT_EQ(journal.GetCategory(0)->Priority, 0);
    EXPECT_EQ(journal.GetCategory(0)->Picture, 0);
    EXPECT_EQ(journal.GetCategory(0)->Name.GetStringCount(), 0);
}

TEST_F(JournalTest, LoadingAppendsRenumbersAndRefusesMissingFiles) {
    WriteJournal("module", [](CResGFF& gff, CResList& list) {
        // The IDs 0, 4, 0 become 1, 4, 5: each 0 is replaced by the highest ID read so far in the
        // category plus 1.
        AddCategory(gff, list, 0, "a", {}, {{0, false}, {4, false}, {0, true}});
    });
    TJournalFile journal;
    ASSERT_TRUE(journal.Load());  // empty resref: "module"
    ASSERT_TRUE(journal.Load(CResRef("module")));
    // The second load adds its category behind the first instead of replacing it.
    EXPECT_EQ(Tags(journal), (std::vector<std::string>{"a", "a"}));
    // The category of the second load: its numbering starts again at 1 and does not carry on from
    // the first one's 5.
    const TJournalCategory* category = journal.GetCategory(1);
    ASSERT_EQ(category->GetEntryCount(), 3);
    EXPECT_EQ(category->GetEntry(0)->ID, 1);  // 0 takes the next ID
    EXPECT_EQ(category->GetEntry(1)->ID, 4);
    EXPECT_EQ(category->GetEntry(2)->ID, 5);
    EXPECT_TRUE(category->GetEntry(2)->End);

    EXPECT_FALSE(journal.Load(CResRef("nojournal")));
    // A refused load leaves the categories already held untouched.
    EXPECT_EQ(journal.GetCategoryCount(), 2);
    // A GFF of another file type under the journal's name is no journal.
    WriteJournal("faction", [](CResGFF& gff, CResList& list) { AddCategory(gff, list, 0, "x"); }, "FAC ");
    EXPECT_FALSE(journal.Load(CResRef("faction")));
    // Not a GFF at all.
    temp.WriteFile("work/garbage.jrl", std::string("JRL V3.2 and nothing after"));
    Rescan();
    EXPECT_FALSE(journal.Load(CResRef("garbage")));
    EXPECT_EQ(journal.GetCategoryCount(), 2);
}

TEST_F(JournalTest, SavesAsModuleWhateverWasLoaded) {
    WriteJournal("other", [](CResGFF& gff, CResList& list) { AddCategory(gff, list, 0, "kept", {}, {{2, false}}); });
    TJournalFile journal;
    ASSERT_TRUE(journal.Load(CResRef("other")));
    // Save takes no name, so the journal loaded from "other" goes to module.jrl.
    ASSERT_TRUE(journal.Save());
    EXPECT_TRUE(temp.Exists("work/module.jrl"));
    TJournalFile again;
    // The test does no rescan here, so the saved file has to be findable as soon as Save returns.
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(Tags(again), (std::vector<std::string>{"kept"}));
    EXPECT_EQ(again.GetCategory(0)->GetEntry(0)->ID, 2);
    EXPECT_EQ(again.GetCategory(0)->XP, 25);
    // The 65535 comes through loading, saving and loading again unchanged.
    EXPECT_EQ(again.GetCategory(0)->Picture, 65535);
}

}  // namespace
