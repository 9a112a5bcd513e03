// Listing, deleting and locking files on temporary trees; the folder browser,
// resource counts and sorted string lists.
#include <gtest/gtest.h>

#include <filesystem>

#include "exobase/exoresman.h"
#include "plat/rtl/streams.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/sys/paths.h"
#include "plat/testkit/modalscript.h"
#include "servicesfixture.h"
#include "services/fileservices.h"
#include "services/sortedstrings.h"
#include "support/foldertree.h"

namespace {

namespace fs = std::filesystem;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Fixture that keeps one temporary tree under two spellings: host is the native path used to build
// and inspect files, root is the same folder as the path handed to the services. Mixing them up
// would test the wrong path form.
class FileServicesTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        host = folder.MakeSubfolder("tree");
        root = plat::sys::FromHost(host);
    }
    void TearDown() override {
        // Write permission is restored before the base teardown, so read-only files left by a test
        // that stopped halfway do not stay read-only.
        krtest::MakeTreeWritable(folder.HostPath());
        ServicesTest::TearDown();
    }
    // The listed paths relative to the tree, "\" separated.
    std::vector<std::string> List(const char* mask, bool recurse, uint32_t attributes, const std::string& from = "") {
        plat::rtl::TStringList list;
        // An empty from stands for the whole tree.
        FindFilesRecursive(CExoString((from.empty() ? root : from).c_str()), CExoString(mask), list, recurse, attributes);
        std::vector<std::string> names;
        for (int i = 0; i < list.Count(); ++i) {
            std::string path = plat::rtl::ToAnsi(list[i]);
            // Only a path that starts with root and a "\" is shortened, so root\b\c.mod becomes
            // b\c.mod. Any other path stays whole and shows up in the failure message.
            names.push_back(path.rfind(root + "\\", 0) == 0 ? path.substr(root.size() + 1) : path);
        }
        return names;
    }
    std::string host, root;
};

TEST_F(FileServicesTest, ListsByMaskRecursionAndAttributes) {
    // A trailing "!" makes the file read-only and is not part of its name, "->" makes a link. The
    // folder m.mod matches the mask itself, which separates matching entries from entered folders.
    krtest::BuildFolderTree(host, {"a.mod", "b/c.mod", "b/d/e.mod", "b/back -> ..", "m.mod/f.mod", "x.txt",
                                   ".h.mod", "r.mod!"});
    using Names = std::vector<std::string>;
    struct Case { const char* mask; bool recurse; uint32_t attributes; Names expected; };
    // The vectors are compared element by element, so the order of the listing is checked too,
    // including m.mod\f.mod appearing twice. The last case shows that the mask ignores case.
    const Case cases[] = {
        {"*.mod", false, 511, {".h.mod", "a.mod", "m.mod", "r.mod"}},  // a matching folder is an entry
        {"*.mod", false, 0, {"a.mod", "r.mod"}},                       // hidden and folders need their bits
        // Matching folders first with the files, then every folder again through "*.*".
        {"*.mod", true, 511,
         {".h.mod", "a.mod", "m.mod\\f.mod", "r.mod", "b\\c.mod", "b\\d\\e.mod", "m.mod\\f.mod"}},
        {"*.mod", true, 0, {"a.mod", "r.mod"}},  // without the folder bit nothing is entered
        {"*.*", false, 511, {".h.mod", "a.mod", "b", "m.mod", "r.mod", "x.txt"}},
        // The link back up is listed, never followed.
        {"*.*", true, 511, {".h.mod", "a.mod", "b\\back", "b\\c.mod", "b\\d\\e.mod", "m.mod\\f.mod", "r.mod", "x.txt"}},
        {"E.MOD", true, 511, {"b\\d\\e.mod"}},
    };
    for (const Case& c : cases) EXPECT_EQ(List(c.mask, c.recurse, c.attributes), c.expected) << c.mask << c.recurse;
    // Results are still cut relative to root. A doubled separator after b would give b\\c.mod and
    // fail here.
    EXPECT_EQ(List("*.mod", true, 511, root + "\\b\\"), (Names{"b\\c.mod", "b\\d\\e.mod"}));  // a trailing "\" is kept
    // A start folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(List("*.*", true, 511, root + "\\nothere").empty());
}

TEST_F(FileServicesTest, DeletesTreesWithReadOnlyFilesAndLeavesLinkTargetsAlone) {
    // This folder is a sibling of the tree, so whatever disappears from it was reached through a
    // link.
    std::string outside = folder.MakeSubfolder("outside");
    krtest::BuildFolderTree(outside, {"keep.txt!"});
    // The links cover three risks: loop leads back up into the tree being deleted, out points to a
    // foreign folder and file to a read-only foreign file.
    krtest::BuildFolderTree(host, {"a.mod!", "b/c.txt!", "b/d/", "b/loop -> ..", "out -> " + outside,
                                   "file -> " + outside + "/keep.txt"});
    EXPECT_TRUE(DeleteFolder(CExoString(root.c_str())));
    EXPECT_FALSE(fs::exists(host));
    EXPECT_TRUE(fs::exists(outside + "/keep.txt"));
    // The target must still be read-only: clearing the flag through the link named file would
    // change it even though the file survived.
    EXPECT_EQ(fs::status(outside + "/keep.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_FALSE(DeleteFolder(CExoString(root.c_str())));  // gone: the removal fails
}

TEST_F(FileServicesTest, AHeldFileKeepsItsFolderAndTheRestIsDeleted) {
    krtest::BuildFolderTree(host, {"a/held.mod", "a/other.mod", "b/c.mod"});
    // While this handle is open, held.mod cannot be deleted, so folder a and the root cannot be
    // removed either.
    auto held = plat::sys::File::Open(root + "\\a\\held.mod", "r+b", plat::sys::Share::DenyWrite);
    ASSERT_TRUE(held);
    EXPECT_FALSE(DeleteFolder(CExoString((root + "\\").c_str())));
    EXPECT_TRUE(fs::exists(host + "/a/held.mod"));
    // One failure does not end the walk: the neighbour in the same folder and the whole of b are
    // gone although the call returns false.
    EXPECT_FALSE(fs::exists(host + "/a/other.mod"));
    EXPECT_FALSE(fs::exists(host + "/b"));
    // With the handle closed, a second call finishes what the first one left.
    held.reset();
    EXPECT_TRUE(DeleteFolder(CExoString(root.c_str())));
}

TEST_F(FileServicesTest, LockedModuleStreamFallsBackToReadOnlyWhenHeld) {
    const CExoString path((root + "\\my.mod").c_str());
    std::unique_ptr<plat::rtl::TFileStream> first, second, third;
    // The result tells whether the stream had to fall back to read-only. The stream itself is set
    // in both cases, so a caller has to look at the result before writing.
    EXPECT_FALSE(OpenLockedFileStream(path, first));  // created
    ASSERT_TRUE(first);
    EXPECT_TRUE(fs::exists(host + "/my.mod"));
    EXPECT_TRUE(OpenLockedFileStream(path, second));  // another opener holds it
    ASSERT_TRUE(second);
    // A module that is open in these streams cannot be deleted.
    EXPECT_FALSE(plat::sys::DeleteFile(path.Text()));
    first.reset();
    second.reset();
    EXPECT_FALSE(OpenLockedFileStream(path, third));  // free again: read and write
    // With the parent folder missing there is nothing to open or create, so the call throws
    // instead of returning a fallback.
    EXPECT_THROW(OpenLockedFileStream(CExoString((root + "\\none\\x.mod").c_str()), first), plat::rtl::EStreamError);
}

TEST_F(FileServicesTest, BrowsedFolderIsLowerCasedAndCancelGivesNothing) {
    ModalScript script;
    // The answers are used in order: the first requires the title Templates and picks a folder,
    // the second accepts any title and cancels.
    script.Folder(Match::Exact(u"Templates"), std::string("Z:\\Work\\Scripts"));
    script.Folder(Match::Any(), std::nullopt);
    EXPECT_STREQ(BrowseForFolder(nullptr, CExoString("Templates")).Text(), "z:\\work\\scripts");
    EXPECT_STREQ(BrowseForFolder(nullptr, CExoString("Again")).Text(), "");
}

TEST_F(FileServicesTest, CountsDistinctResourcesOverEverySource) {
    std::string more = folder.MakeSubfolder("more");
    krtest::BuildFolderTree(tables, {"shared.2da", "first.2da", "other.txt"});
    krtest::BuildFolderTree(more, {"shared.2da", "second.2da"});
    // The folder is refreshed after its files are written, so that the count sees them.
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("TABLES:")));
    ASSERT_TRUE(services.AddResourceFolder("MORE", more));
    // Each folder holds two .2da files and shared.2da is in both, so 2 + 2 - 1 = 3. The .txt file
    // is of another type.
    EXPECT_EQ(CountResourcesOfType(2017), 3);
    EXPECT_EQ(CountResourcesOfType(2042), 0);
}

TEST(SortedStringsTest, KeepsTextThenObjectOrderWithoutDuplicates) {
    using plat::rtl::TStringList;
    // The numbers become pointers only to be compared and are never dereferenced.
    auto object = [](intptr_t n) { return reinterpret_cast<void*>(n); };
    TStringList source;
    source.AddObject(u"b", object(1));
    source.AddObject(u"a", object(2));
    source.AddObject(u"A", object(2));
    source.AddObject(u"a", object(-3));
    source.AddObject(u"c", object(0));
    TStringList list;
    // Five strings give four entries: "A" with 2 equals "a" with 2 because case is ignored, and
    // the first one stays. Equal texts are ordered by object as a signed number, so -3 comes
    // before 2.
    AppendStrings(list, source);
    ASSERT_EQ(list.Count(), 4);
    const char16_t* texts[] = {u"a", u"a", u"b", u"c"};
    const intptr_t objects[] = {-3, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i], texts[i]);
        EXPECT_EQ(reinterpret_cast<intptr_t>(list.Objects(i)), objects[i]);
    }
    struct Case { const char16_t* text; intptr_t object; int index, position; };
    // When nothing matches, the index is -1 and position is where the entry would go. "a" with 0
    // falls between -3 and 2, so at 1, and "z" goes to 4, the end of the list.
    const Case cases[] = {{u"A", 2, 1, 1}, {u"a", 0, -1, 1}, {u"0", 0, -1, 0}, {u"bb", 0, -1, 3}, {u"z", 0, -1, 4}};
    for (const Case& c : cases) {
        // The start value -9 is no valid position, so a call that leaves it unset is noticed.
        int position = -9;
        EXPECT_EQ(FindSortedString(list, c.text, object(c.object), position), c.index);
        EXPECT_EQ(position, c.position);
    }
    TStringList empty;
    int position = -9;
    EXPECT_EQ(FindSortedString(empty, u"x", nullptr, position), -1);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(AddSortedString(list, u"B", object(1)), 2);  // present: its index
    EXPECT_EQ(list.Count(), 4);
}

}  // namespace
