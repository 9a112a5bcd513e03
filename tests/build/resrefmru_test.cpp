// The recently used lists: move-to-front insertion and their sections in the settings file.
#include <gtest/gtest.h>

#include "build/resrefmru.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/paths.h"
#include "services/krtoptions.h"
#include "support/archivewriter.h"
#include "support/scratchfolder.h"

namespace {

using plat::rtl::UString;
using Names = std::vector<std::string>;

Names NamesOf(const TResRefList& list) {
    Names names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(plat::rtl::ToAnsi(list.Get(i)));
    return names;
}

TEST(ResRefList, AddMovesToTheFrontKeepsSpellingAndDropsTheOldest) {
    struct Case {
        Names added;
        Names expected;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, {"c", "b", "a"}},
        {{"a", "b", "c", "b"}, {"b", "c", "a"}},
        {{"a", "b", "c", "c"}, {"c", "b", "a"}},
        // A name differing only in case moves the listed entry and keeps its spelling.
        {{"Door_A", "b", "door_a"}, {"Door_A", "b"}},
        {{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8"}, {"n8", "n7", "n6", "n5", "n4", "n3", "n2", "n1"}},
        {{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n9"}, {"n9", "n8", "n7", "n6", "n5", "n4", "n3", "n2"}},
        // A listed name in a full list moves; nothing is dropped.
        {{"n1", "n2", "n3", "n4", "n5", "n6", "n7", "n8", "n1"}, {"n1", "n8", "n7", "n6", "n5", "n4", "n3", "n2"}},
    };
    for (const Case& c : cases) {
        TResRefList list(2009, kResRefMRUCapacity);
        for (const std::string& name : c.added) list.Add(plat::rtl::ToUString(name));
        EXPECT_EQ(NamesOf(list), c.expected);
    }
    TResRefList list(2009, 8);
    list.Add(u"a");
    EXPECT_EQ(list.Get(-1), UString());
    EXPECT_EQ(list.Get(1), UString());
    plat::rtl::TStringList target;
    target.Add(u"old");
    list.AssignTo(&target);
    EXPECT_EQ(target.Count(), 1);
    EXPECT_EQ(target[0], u"a");
    list.AssignTo(nullptr);
}

class ResRefMRUFile : public ::testing::Test {
protected:
    // Without base services the settings file lies in the current directory,
    // which is the scratch folder.
    void SetUp() override { host = plat::sys::ToHost(SettingsFilePath().Text()); }
    void TearDown() override { FreeResRefMRULists(); }
    void Write(const std::string& text) { ASSERT_TRUE(krtest::WriteHostFile(host, krtest::BytesOf(text))); }
    std::string Read() const {
        std::vector<uint8_t> bytes = krtest::ReadHostFile(host);
        return std::string(bytes.begin(), bytes.end());
    }
    // Type extension and names of each loaded list, in order.
    std::vector<std::pair<uint16_t, Names>> Loaded() const {
        std::vector<std::pair<uint16_t, Names>> out;
        for (const TResRefList* list : *ResRefMRULists) out.push_back({list->ResType(), NamesOf(*list)});
        return out;
    }

    krtest::ScratchFolder folder;
    std::string host;
};

TEST_F(ResRefMRUFile, LoadsTheStoredOrderAndSavesItBackKeyByKey) {
    Write("[Other]\nkeep=1\n"
          "[MRUResTypes]\nType00=kss\nType01=UTP\n"
          "[MRU_kss]\nRes00=first\nRes01=second\nRes02=FIRST\nRes03=\nRes04=third\n"
          "[MRU_utp]\nRes00=  chest  \nRes07=last\nRes08=never\n"
          "[MRU_utc]\nRes00=untouched\n");
    LoadResRefMRULists();
    ASSERT_NE(ResRefMRULists, nullptr);
    // Res02 repeats Res00 without case and collapses into it, keeping the spelling
    // read first (from the back); an empty value is skipped; Res08 is never read.
    EXPECT_EQ(Loaded(), (std::vector<std::pair<uint16_t, Names>>{{2009, {"FIRST", "second", "third"}},
                                                                  {2044, {"chest", "last"}}}));
    // Loading happens once per run.
    Write("[MRUResTypes]\nType00=utc\n");
    LoadResRefMRULists();
    EXPECT_EQ(Loaded().size(), 2u);

    FindResRefMRUList(2044)->Add(u"newest");
    auto* creatures = new TResRefList(2027, kResRefMRUCapacity);
    creatures->Add(u"wolf");
    ResRefMRULists->push_back(creatures);
    Write("[Other]\nkeep=1\n[MRUResTypes]\nType00=kss\nType01=utp\nType02=dlg\n"
          "[MRU_kss]\nRes00=first\nRes05=stale\n[MRU_dlg]\nRes00=talk\n");
    FreeResRefMRULists();
    EXPECT_EQ(ResRefMRULists, nullptr);
    // The types section and the saved types' sections are rewritten; the dropped
    // type's section stays as it was.
    EXPECT_EQ(Read(), "[Other]\nkeep=1\n"
                      "[MRU_dlg]\nRes00=talk\n"
                      "[MRUResTypes]\nType00=kss\nType01=utp\nType02=utc\n"
                      "[MRU_kss]\nRes00=FIRST\nRes01=second\nRes02=third\n"
                      "[MRU_utp]\nRes00=newest\nRes01=chest\nRes02=last\n"
                      "[MRU_utc]\nRes00=wolf\n");
    LoadResRefMRULists();
    EXPECT_EQ(Loaded(), (std::vector<std::pair<uint16_t, Names>>{{2009, {"FIRST", "second", "third"}},
                                                                  {2044, {"newest", "chest", "last"}},
                                                                  {2027, {"wolf"}}}));
}

TEST_F(ResRefMRUFile, AGapOrAnUnknownExtensionEndsTheTypeList) {
    struct Case {
        const char* types;
        std::vector<uint16_t> expected;
    };
    const Case cases[] = {
        {"Type00=kss\nType02=utp\n", {2009}},
        {"Type00=zzz\nType01=kss\n", {}},
        {"Type00=kss\nType01=zzz\nType02=utp\n", {2009}},
        {"Type00=\nType01=kss\n", {}},
        {"Type00=kss\nType01=kss\nType02=utc\n", {2009, 2027}},  // one list per type
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.types);
        Write(std::string("[MRUResTypes]\n") + c.types + "[MRU_kss]\nRes00=a\n[MRU_utp]\nRes00=b\n");
        LoadResRefMRULists();
        std::vector<uint16_t> types;
        for (const TResRefList* list : *ResRefMRULists) types.push_back(list->ResType());
        EXPECT_EQ(types, c.expected);
        for (TResRefList* list : *ResRefMRULists) delete list;  // dropped unsaved
        delete ResRefMRULists;
        ResRefMRULists = nullptr;
    }
}

TEST_F(ResRefMRUFile, NothingIsWrittenBeforeTheListsAreFreed) {
    LoadResRefMRULists();  // no file: no lists, no file
    EXPECT_TRUE(ResRefMRULists->empty());
    auto* list = new TResRefList(2009, kResRefMRUCapacity);
    list->Add(u"s1");
    ResRefMRULists->push_back(list);
    EXPECT_EQ(Read(), "");
    SaveResRefMRULists();
    EXPECT_EQ(Read(), "[MRUResTypes]\r\nType00=kss\r\n[MRU_kss]\r\nRes00=s1\r\n");
}

TEST_F(ResRefMRUFile, TheSettingsFileIsFoundWhateverItsCaseOnDisk) {
    const std::string name = host.substr(host.rfind('/') + 1);
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(upper, name);
    ASSERT_TRUE(krtest::WriteHostFile(folder.HostPath() + "/" + upper,
                                      krtest::BytesOf("[MRUResTypes]\nType00=kss\n[MRU_kss]\nRes00=found\n")));
    LoadResRefMRULists();
    ASSERT_NE(FindResRefMRUList(2009), nullptr);
    EXPECT_EQ(FindResRefMRUList(2009)->Get(0), u"found");
}

}  // namespace
