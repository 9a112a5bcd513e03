// The hak list: key tables read from hak files, their merged index, the
// resources with the haks holding them, damaged haks, and the warning.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "build/hakpak.h"
#include "exobase/tlktable.h"
#include "plat/rtl/exceptions.h"
#include "plat/rtl/strings.h"
#include "plat/testkit/driver.h"
#include "plat/testkit/modalscript.h"
#include "plat/testkit/uitest.h"
#include "services/krtdlgwarn.h"
#include "services/krtoptions.h"
#include "services/tlkstrings.h"
#include "support/resmanfixture.h"
#include "support/tlkwriter.h"

namespace {

using krtest::AppendPadded;
using krtest::AppendU16;
using krtest::AppendU32;
using krtest::Bytes;
using plat::testkit::Match;
using plat::testkit::ModalScript;

// Runs each test in a temporary folder with a talk table of three texts and its own options. The
// code under test reaches both through globals that point at members of this fixture, so TearDown
// must clear them before the members are destroyed.
class HakPakTest : public krtest::ResManTest {
protected:
    void SetUp() override {
        ResManTest::SetUp();
        if (HasFatalFailure()) return;
        // The alias has to exist before "TLK:dialog" is opened below.
        AddFolderAlias("TLK", "tlk");
        // The first text takes a resource name and its extension, as in "Hak KR_Door.utd"; the
        // second joins hak names, as in "first + second"; the third is the caption of the warning.
        const krtest::TlkFileContent spec = krtest::TlkFromTexts({
            {9172, "Hak %s.%s"}, {40561, " + "}, {63840, "Warning"}});
        ASSERT_TRUE(krtest::WriteTlkPair(temp.HostPathOf("tlk"), "dialog", spec, nullptr));
        ASSERT_TRUE(tlk.OpenFile(CExoString("TLK:dialog")));
        g_pTlkTable = &tlk;
        KRTOptions = &options;
    }
    void TearDown() override {
        driver.ProcessMessages();
        plat::testkit::CheckNoFormsLeftOpen();
        KRTOptions = nullptr;
        g_pTlkTable = nullptr;
        ResManTest::TearDown();
    }
    // Writes user/hak/<name>.hak through the encapsulated-file writer; returns its path.
    std::string WriteHak(const std::string& name, const std::vector<std::pair<std::string, uint16_t>>& keys) {
        krtest::ErfContents contents;
        contents.signature = "HAK ";
        // The content is the same for each entry, as the tests look at the keys and not at the
        // data.
        for (const auto& [resName, type] : keys) contents.entries.push_back({resName, type, krtest::BytesOf("data")});
        const std::string file = "user/hak/" + name + ".hak";
        WriteEncapsulated(file, contents);
        return temp.PathOf(file);
    }

    CTlkTable tlk;
    TKRTOptions options;
    plat::testkit::Driver driver;
};

// A header of the layout: signature, version, counts and offsets, then the reserved bytes.
Bytes HandWrittenHeader(uint32_t entryCount, uint32_t keyListOffset) {
    Bytes bytes;
    krtest::AppendText(bytes, "HAK V1.0");
    // A key takes 24 bytes (16 + 4 + 2 + 2, as AppendKey writes them), so the sixth field is the
    // offset just after the key list: with two keys at 160 it is 208.
    for (uint32_t field : {0u, 0u, entryCount, 160u, keyListOffset, keyListOffset + 24 * entryCount, 126u, 1u, 0u})
        AppendU32(bytes, field);
    // The text and the nine fields make 8 + 36 = 44 bytes; zeros fill the rest up to 160, where
    // the tests with intact offsets place the key list.
    bytes.resize(160, 0);
    return bytes;
}

void AppendKey(Bytes& bytes, const std::string& name, uint32_t resId, uint16_t type) {
    AppendPadded(bytes, name, 16);
    AppendU32(bytes, resId);
    AppendU16(bytes, type);
    // The last two bytes are not zero, so a reader that takes them as part of the type gets a
    // wrong number.
    AppendU16(bytes, 0xBEEF);
}

TEST_F(HakPakTest, PairsAreOrderedWithoutDuplicatesWithinAndAcrossHaks) {
    TKRHakPakList list;
    // "Foo" and "foo" of type 2017 are one pair, because case is ignored, and the spelling met
    // first stays. Five keys thus leave four resources, ordered by name without case and then by
    // type: foo/2009 comes before Foo/2017.
    list.AddHak(WriteHak("first", {{"Foo", 2017}, {"zz_last", 2009}, {"foo", 2017}, {"bar", 2029}, {"foo", 2009}}),
                nullptr);
    list.AddHak(WriteHak("second", {{"FOO", 2017}, {"zed", 2017}}), nullptr);
    ASSERT_EQ(list.HakCount(), 2);
    const TKRHakPak& first = *list.Hak(0);
    EXPECT_EQ(first.Name, "first");
    ASSERT_EQ(first.ResourceCount(), 4);
    const std::vector<std::pair<std::string, uint16_t>> order = {{"bar", 2029}, {"foo", 2009}, {"Foo", 2017}, {"zz_last", 2009}};
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(first.Resources[i].Name, order[i].first) << i;
        EXPECT_EQ(first.Resources[i].Type, order[i].second) << i;
    }
    EXPECT_EQ(list.TotalResourceCount(), 6);  // Foo/2017 counts once per hak

    EXPECT_TRUE(list.Contains(std::string("FOO"), 2017));
    EXPECT_TRUE(list.Contains(CExoString("Zed"), 2017));
    // Name and type have to match together: 2029 occurs in the hak, but with "bar". The next check
    // shows that the start of a name is not enough.
    EXPECT_FALSE(list.Contains(std::string("foo"), 2029));
    EXPECT_FALSE(list.Contains(std::string("fo"), 2017));

    std::unique_ptr<TKRHakPakResourceList> resources = list.BuildResourceList();
    // Four and two resources give five entries, since Foo/2017 is in both haks and is merged into
    // one entry that names them in list order. It is third, after bar and foo/2009.
    ASSERT_EQ(resources->Count(), 5);
    const TKRHakPakResource* shared = resources->Get(2);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->Compare("FOO", 2017), 0);
    EXPECT_EQ(shared->HakCount(), 2);
    EXPECT_STREQ(shared->HakNamesText().Text(), "first + second");
    EXPECT_EQ(resources->Get(4)->Compare("zz_last", 2009), 0);
    EXPECT_EQ(resources->Get(-1), nullptr);
    EXPECT_EQ(resources->Get(5), nullptr);

    plat::rtl::TStringList names;
    // The second hak goes in first, so its "FOO" is kept when the first hak offers "Foo" with the
    // same type. The same name with type 2009 is another pair and gets its own row.
    list.Hak(1)->AppendResourcesTo(names);
    first.AppendResourcesTo(names);
    ASSERT_EQ(names.Count(), 5);
    EXPECT_EQ(names.Get(2), u"FOO");  // the pair seen first stays
    // The type number itself is stored in the object slot; it is not a pointer and must not be
    // followed or freed.
    EXPECT_EQ(reinterpret_cast<intptr_t>(names.GetObject(2)), 2017);
}

TEST_F(HakPakTest, ContainsOnAnEmptyListAndAfterClear) {
    TKRHakPakList list;
    // Asking before the first hak is added matters too: an index built from the empty list must
    // not hide the hak that comes next.
    EXPECT_FALSE(list.Contains(std::string("door"), 2042));
    list.AddHak(WriteHak("doors", {{"door", 2042}}), nullptr);
    EXPECT_TRUE(list.Contains(std::string("door"), 2042));
    list.AddHak(WriteHak("more", {{"gate", 2042}}), nullptr);
    EXPECT_TRUE(list.Contains(std::string("gate"), 2042));  // a hak added after a look-up is seen
    list.Clear();
    EXPECT_EQ(list.HakCount(), 0);
    EXPECT_EQ(list.TotalResourceCount(), 0);
    EXPECT_FALSE(list.Contains(std::string("door"), 2042));
}

TEST_F(HakPakTest, HandWrittenKeysKeepSixteenCharacterNames) {
    Bytes bytes = HandWrittenHeader(2, 160);
    // The name fills its 16 bytes and the id after it is made of letter codes, so a reader that
    // looks for a terminator would run on and return "abcdefghijklmnopAAAA".
    AppendKey(bytes, "abcdefghijklmnop", 0x41414141, 2017);  // no terminator before the id
    AppendKey(bytes, "short", 1, 2009);
    temp.WriteFile("user/hak/hand.hak", bytes);
    TKRHakPakList list;
    list.LoadHaks({CExoString("hand")}, nullptr);
    ASSERT_EQ(list.HakCount(), 1);
    ASSERT_EQ(list.Hak(0)->ResourceCount(), 2);
    EXPECT_EQ(list.Hak(0)->Resources[0].Name, "abcdefghijklmnop");
    EXPECT_EQ(list.Hak(0)->Resources[0].Type, 2017);
    EXPECT_EQ(list.Hak(0)->Resources[1].Name, "short");
    EXPECT_EQ(list.Hak(0)->Resources[1].Type, 2009);
}

TEST_F(HakPakTest, DamagedOrMissingHaksAreRefusedAndTheHaksBeforeThemKept) {
    Bytes whole = HandWrittenHeader(2, 160);
    AppendKey(whole, "one", 0, 2017);
    AppendKey(whole, "two", 1, 2017);
    // The whole file has 160 + 48 = 208 bytes. Without the last 10 the second key, which starts at
    // 184, is incomplete.
    Bytes truncated(whole.begin(), whole.end() - 10);
    // The count is chosen to overflow: 24 * 0x0AAAAAAA is 0xFFFFFFF0, and adding the offset 160 in
    // 32 bits wraps to 144. A bounds check made in 32 bits would take the list to end inside the
    // file.
    Bytes countPastEnd = HandWrittenHeader(0x0AAAAAAA, 160);
    AppendKey(countPastEnd, "one", 0, 2017);
    // Here the offset wraps: 0xFFFFFFF0 + 24 comes to 8 in 32 bits, again a position inside the
    // file.
    Bytes offsetPastEnd = HandWrittenHeader(1, 0xFFFFFFF0);
    AppendKey(offsetPastEnd, "one", 0, 2017);
    Bytes shortHeader(whole.begin(), whole.begin() + 100);
    const std::vector<std::pair<std::string, Bytes>> damaged = {
        {"truncated", truncated}, {"countpastend", countPastEnd}, {"offsetpastend", offsetPastEnd},
        {"shortheader", shortHeader}};
    for (const auto& [name, bytes] : damaged) temp.WriteFile("user/hak/" + name + ".hak", bytes);
    temp.WriteFile("user/hak/whole.hak", whole);

    // The last name leads to a hak that is intact, so it is the path in the name that gets it
    // refused.
    for (const char* name : {"truncated", "countpastend", "offsetpastend", "shortheader", "missing", "..\\hak\\whole"}) {
        SCOPED_TRACE(name);
        TKRHakPakList list;
        // The bad name stands between two good ones. One hak in the list afterwards means the
        // first was kept and loading stopped at the bad one.
        EXPECT_THROW(list.LoadHaks({CExoString("whole"), CExoString(name), CExoString("whole")}, nullptr),
                     plat::rtl::EFOpenError);
        ASSERT_EQ(list.HakCount(), 1);
        EXPECT_TRUE(list.Contains(std::string("two"), 2017));
    }
}

TEST_F(HakPakTest, WarningBeforeAHakResourceIsEdited) {
    TKRHakPakList list;
    list.AddHak(WriteHak("doors", {{"kr_door", 2042}}), nullptr);
    EXPECT_FALSE(WarnIfHakResource(nullptr, CExoString("kr_door"), 2042));
    {
        ModalScript script;  // nothing may be shown
        EXPECT_FALSE(WarnIfHakResource(&list, CExoString("kr_gate"), 2042));
        // With the option at 0 no dialog appears, yet the result is still true: it tells whether a
        // hak holds the resource, not whether the user was warned.
        options.ResourceInHak = 0;
        EXPECT_TRUE(WarnIfHakResource(&list, CExoString("kr_door"), 2042));
    }
    options.ResourceInHak = 1;
    // The order matters: ticking the box sets the option to 0, and a pass after that would wait
    // for a dialog that does not come.
    for (bool neverAgain : {false, true}) {
        ModalScript script;
        script.Form("TdlgWarning", Match::Exact(u"Warning"), [&](plat::ui::TForm& form, plat::testkit::Driver& d) {
            auto& dialog = static_cast<TdlgWarning&>(form);
            // The message shows the name as the caller spelled it, not as the hak stores it, and
            // turns type 2042 into the extension "utd".
            EXPECT_EQ(dialog.lWarning->Caption(), u"Hak KR_Door.utd");
            EXPECT_FALSE(dialog.bYes->Visible());
            if (neverAgain) d.Click(dialog.xbNoDisplay);
            d.Click(dialog.bOk);
        });
        EXPECT_TRUE(WarnIfHakResourceRef(&list, CResRef("KR_Door"), 2042));
        EXPECT_EQ(options.ResourceInHak, neverAgain ? 0 : 1);
    }
}

}  // namespace
