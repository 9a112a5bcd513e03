// The sound sets of the rule table with their filter, and the chooser's play sequence through a
// recording stand-in for the sound source.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dlgsoundsetselect.h"
#include "dialogs/soundsetfile.h"
#include "dialogs/voiceset.h"
#include "exobase/exoresman.h"
#include "exobase/reshelper.h"
#include "module/expansions.h"
#include "plat/rtl/sysutils.h"
#include "plat/testkit/modalscript.h"
#include "services/servicesfixture.h"
#include "services/tlkstrings.h"
#include "sound/exosound.h"
#include "sound/exosound_internal.h"
#include "sound/exosoundsource.h"
#include "sound/exosoundsource_internal.h"
#include "support/soundbuilders.h"
#include "support/tlkwriter.h"

namespace {

using namespace plat::ui;
using plat::testkit::Driver;
using plat::testkit::Match;

// An SSF of `count` entries whose listed indices name waves; the rest are empty.
std::vector<uint8_t> SoundSetBytes(uint32_t count, const std::vector<std::pair<uint32_t, std::string>>& named) {
    std::vector<uint8_t> bytes(16 + 4 * count + 20 * count, 0);
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    std::memcpy(bytes.data(), "SSF V1.0", 8);
    put(8, count);
    put(12, 16);
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = 16 + 4 * count + 20 * i;
        put(16 + 4 * i, static_cast<uint32_t>(entry));
        put(entry + 16, 0xFFFFFFFF);
    }
    for (const auto& [index, name] : named) std::memcpy(&bytes[16 + 4 * count + 20 * index], name.data(), name.size());
    return bytes;
}

// Rows 0 to 9 as below, then empty rows up to row 306, which only an expansion offers.
std::string SoundSetTable() {
    std::string text =
        "2DA V2.0\n\n   LABEL RESREF STRREF GENDER TYPE\n"
        "0 a vs_a 100 0 0\n"
        "1 b vs_b 101 1 0\n"
        "2 c vs_c 102 0 1\n"
        "3 none **** **** 0 0\n"
        "4 negative vs_n -5 1 1\n"
        "5 zero vs_z 0 0 0\n"
        "6 d vs_d 103 1 1\n"
        "7 percent vs_p 104 1 2\n"
        "8 huge vs_h 99999999999 0 0\n"
        "9 short vs_s 105\n";
    for (int row = 10; row < 306; ++row) text += std::to_string(row) + " **** **** **** **** ****\n";
    text += "306 expansion vs_x 106 0 0\n";
    return text;
}

class VoiceSetTest : public krtest::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        services.Base().InstalledExpansions = 0;
        OpenTalkTable({{100, "Bold"}, {101, "Calm"}, {102, "Airy"}, {103, "deep"}, {104, "50% Off %s%n"}, {105, "Extra"},
                       {106, "Expansion"}, {67445, "All"}, {200, "Soldier"}, {201, "Trader"}, {7498, "Sound Set Select"}});
        WriteTable("soundset", SoundSetTable());
        WriteTable("soundsettype", "2DA V2.0\n\n   LABEL STRREF\n0 soldier 200\n1 trader 201\n2 nothing ****\n");
    }
    void WriteResource(const std::string& file, const std::vector<uint8_t>& bytes) {
        ASSERT_TRUE(krtest::WriteBytesToFile(tables + "/" + file, bytes));
        ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("TABLES:")));
    }
    static std::vector<int> RowsOf(const VoiceSetFile& file) {
        std::vector<int> rows;
        for (int i = 0; i < file.GetCount(); ++i) rows.push_back(file.GetAt(i)->Row);
        return rows;
    }
};

std::string StringOf(const CExoString& s) { return s.Text() ? s.Text() : ""; }

TEST_F(VoiceSetTest, RowsAndTheirFilter) {
    VoiceSetFile file;
    ASSERT_TRUE(file.Load());
    // Rows without a positive StrRef and the expansion's row are left out; a StrRef past 32
    // bits reads as the largest one, which the talk table lacks.
    EXPECT_EQ(RowsOf(file), (std::vector<int>{0, 1, 2, 6, 7, 8, 9}));
    EXPECT_EQ(StringOf(file.GetAt(4)->Name), "50% Off %s%n");  // the plain text, never a format
    EXPECT_EQ(file.GetAt(6)->Gender, 0);                  // missing columns read as 0
    EXPECT_EQ(file.GetAt(3)->ResRef, CResRef(CExoString("VS_D")));

    auto gender = [](uint8_t g) { VoiceSetFilter f; f.SetGender(g); return f; };
    auto type = [](int32_t t) { VoiceSetFilter f; f.SetType(t); return f; };
    auto name = [](const char* n) { VoiceSetFilter f; f.SetName(CExoString(n)); return f; };
    VoiceSetFilter femaleType1 = gender(1);
    femaleType1.SetType(1);
    struct Case {
        const char* label;
        VoiceSetFilter filter;
        std::vector<int> rows;
    } const cases[] = {
        {"both genders", VoiceSetFilter(), {0, 1, 2, 6, 7, 8, 9}},
        {"male", gender(0), {0, 2, 8, 9}},
        {"female", gender(1), {1, 6, 7}},
        {"a type", type(1), {2, 6}},
        {"female of a type", femaleType1, {6}},
        {"a name without case", name("BOLD"), {0}},
        {"a name with percent signs", name("50% off %S%N"), {7}},
        {"nothing matches", type(9), {}},
    };
    for (const Case& c : cases) {
        file.SetFilter(c.filter);
        EXPECT_EQ(RowsOf(file), c.rows) << c.label;
    }
    EXPECT_EQ(file.GetAt(-1), nullptr);
    EXPECT_EQ(file.GetAt(file.GetCount()), nullptr);
    file.SetFilter(VoiceSetFilter());
    VoiceSetFilter copy = name("Bold");
    copy.Assign(femaleType1);  // replaces every criterion
    EXPECT_TRUE(copy.Matches(file.FindByRow(6, true)));
    EXPECT_FALSE(copy.Matches(file.FindByRow(0, true)));
    EXPECT_FALSE(copy.Matches(nullptr));
}

TEST_F(VoiceSetTest, FindByRowAndByName) {
    VoiceSetFile file;
    file.Load();
    VoiceSetFilter male;
    male.SetGender(0);
    file.SetFilter(male);  // rows 0, 2, 8, 9
    EXPECT_EQ(file.FindByRow(1, false)->Row, 2);      // a filtered position
    EXPECT_EQ(file.FindByRow(9, true)->Row, 9);
    EXPECT_EQ(file.FindByRow(6, true), nullptr);      // hidden by the filter
    EXPECT_EQ(file.FindByRow(3, true), nullptr);      // left out at load
    EXPECT_EQ(file.FindByRow(5, false), nullptr);

    EXPECT_EQ(file.FindRowByName(CExoString("airy"), false), 2);
    EXPECT_EQ(file.FindRowByName(CExoString("Deep"), false), -1);
    EXPECT_EQ(file.FindRowByName(CExoString("Deep"), true), 6);  // found past the filter...
    EXPECT_EQ(RowsOf(file), (std::vector<int>{0, 2, 8, 9}));    // ...which stays as it was
    EXPECT_EQ(file.FindRowByName(CExoString("nobody"), true), -1);
}

TEST_F(VoiceSetTest, AMissingTableGivesNoSets) {
    std::remove((tables + "/soundset.2da").c_str());
    ASSERT_TRUE(services.ResMan().RefreshResourceDirectory(CExoString("TABLES:")));
    VoiceSetFile file;
    EXPECT_TRUE(file.Load());
    EXPECT_EQ(file.GetCount(), 0);
    EXPECT_EQ(file.FindRowByName(CExoString("Bold"), true), -1);
}

// Records the waves the chooser asks to play instead of playing them.
class RecordingSoundSetSelect : public TdlgSoundSetSelect {
    PLAT_CLASS(RecordingSoundSetSelect, TdlgSoundSetSelect)
public:
    using TdlgSoundSetSelect::TdlgSoundSetSelect;
    std::vector<std::string> played;

protected:
    void PlayVoiceSound(const CResRef& wave) override { const CExoString name = wave.CopyToString();
        played.push_back(name.Text() ? name.Text() : ""); }
};

class SoundSetChooserTest : public VoiceSetTest {
protected:
    void SetUp() override {
        VoiceSetTest::SetUp();
        for (const char* wave : {"w0", "w35", "w48", "c0", "c2"})
            WriteResource(std::string(wave) + ".wav", support::ToneWave(1, 22050, 220, 440.0, 0.5));
        WriteResource("vs_a.ssf", SoundSetBytes(49, {{0, "w0"}, {35, "w35"}, {40, "gone"}, {48, "w48"}}));
        WriteResource("vs_c.ssf", SoundSetBytes(3, {{0, "c0"}, {2, "c2"}}));
        std::vector<uint8_t> damaged = SoundSetBytes(2, {{0, "w0"}});
        damaged[8] = 0xFF;  // an entry count far past the data
        WriteResource("vs_d.ssf", damaged);
        WriteResource("vs_p.ssf", {});
        CExoSoundInternal::s_bStartStreamThread = false;
        sound = std::make_unique<CExoSound>(8, 8, CExoString("provider"));
        g_pExoSound = sound.get();
    }
    void TearDown() override {
        g_pExoSound = nullptr;
        sound.reset();
        VoiceSetTest::TearDown();
    }
    // The list entry of a set name.
    static int EntryOf(TdlgSoundSetSelect& dlg, const char16_t* name) { return dlg.lbStrRefs->Items().IndexOf(name); }

    std::unique_ptr<CExoSound> sound;
};

TEST_F(SoundSetChooserTest, PressesWalkTheEntriesOfTheSetUnderTheMouse) {
    auto* dlg = Create<RecordingSoundSetSelect>(nullptr);
    plat::testkit::ModalScript script;
    CExoString chosen;
    script.Form("dlgSoundSetSelect", Match::Exact(u"Sound Set Select"), [&](TForm&, Driver& d) {
        // Sorted names of every offered row, and the types with "all" first.
        std::vector<UString> names;
        for (int i = 0; i < dlg->lbStrRefs->Items().Count(); ++i) names.push_back(dlg->lbStrRefs->Items()[i]);
        EXPECT_EQ(names, (std::vector<UString>{u"50% Off %s%n", u"Airy", plat::rtl::ToUString(StringOf(GetTlkString(0x7FFFFFFF))),
                                               u"Bold", u"Calm", u"deep", u"Extra"}));
        ASSERT_EQ(dlg->cbTypes->Items().Count(), 3);
        EXPECT_EQ(dlg->cbTypes->Items()[0], u"All");

        const int bold = EntryOf(*dlg, u"Bold");
        for (int press = 0; press < 5; ++press) d.ClickItem(dlg->lbStrRefs, bold);
        // Entry 34 is empty, 35 plays; 40 names a missing wave, which plays nothing; after 48
        // the walk wraps to 0.
        EXPECT_EQ(dlg->played, (std::vector<std::string>{"w35", "w48", "w0", "w35"}));
        EXPECT_EQ(dlg->GetLoadedSetIndex(), 0);
        EXPECT_EQ(dlg->GetEntryIndex(), 35);
        dlg->played.clear();
        // A set of three entries: the first press walks past its end and wraps to entry 0.
        const int airy = EntryOf(*dlg, u"Airy");
        for (int press = 0; press < 3; ++press) d.ClickItem(dlg->lbStrRefs, airy);
        EXPECT_EQ(dlg->played, (std::vector<std::string>{"c0", "c2", "c0"}));
        dlg->played.clear();
        // A set without an SSF, a damaged SSF and an empty one play nothing, and load again.
        for (const char16_t* name : {u"Calm", u"deep", u"50% Off %s%n", u"Calm"}) {
            d.ClickItem(dlg->lbStrRefs, EntryOf(*dlg, name));
            EXPECT_EQ(dlg->GetLoadedSetIndex(), -1);
        }
        EXPECT_TRUE(dlg->played.empty());
        // After a filter change another set standing where the last one stood is loaded afresh.
        d.Pick(dlg->cbTypes, 1);
        ASSERT_EQ(dlg->lbStrRefs->Items()[1], u"Bold");
        d.ClickItem(dlg->lbStrRefs, 1);
        EXPECT_EQ(dlg->GetLoadedSetIndex(), 0);
        d.Pick(dlg->cbTypes, 2);
        ASSERT_EQ(dlg->lbStrRefs->Items()[1], u"deep");
        d.ClickItem(dlg->lbStrRefs, 1);  // its damaged SSF, not the next entry of the last set
        EXPECT_EQ(dlg->GetLoadedSetIndex(), -1);
        ASSERT_EQ(dlg->lbStrRefs->Items()[0], u"Airy");
        d.ClickItem(dlg->lbStrRefs, 0);
        EXPECT_EQ(dlg->played, (std::vector<std::string>{"w35", "c0"}));
        EXPECT_EQ(dlg->GetLoadedSetIndex(), 2);
        // Genders narrow the list too.
        d.Click(dlg->rbFemale);
        names.clear();
        for (int i = 0; i < dlg->lbStrRefs->Items().Count(); ++i) names.push_back(dlg->lbStrRefs->Items()[i]);
        EXPECT_EQ(names, (std::vector<UString>{u"deep"}));
        d.Select(dlg->lbStrRefs, 0);
        chosen = dlg->GetSelected();
        d.Click(dlg->bOk);
    });
    EXPECT_EQ(dlg->ShowModal(), mrOk);
    EXPECT_EQ(StringOf(chosen), "deep");
    EXPECT_EQ(StringOf(dlg->GetSelected()), "deep");
    dlg->Free();
}

TEST_F(SoundSetChooserTest, NothingPlaysWithoutTheSoundSystemOrASelection) {
    auto* dlg = Create<RecordingSoundSetSelect>(nullptr);
    plat::testkit::ModalScript script;
    script.Form("dlgSoundSetSelect", Match::Any(), [&](TForm&, Driver& d) {
        EXPECT_EQ(StringOf(dlg->GetSelected()), "");
        g_pExoSound = nullptr;
        d.ClickItem(dlg->lbStrRefs, EntryOf(*dlg, u"Bold"));
        EXPECT_TRUE(dlg->played.empty());
        EXPECT_EQ(dlg->GetLoadedSetIndex(), -1);
        g_pExoSound = sound.get();
        d.Click(dlg->bCancel);
    });
    EXPECT_EQ(dlg->ShowModal(), mrCancel);
    dlg->Free();
}

// A set whose SSF object the resource manager already holds plays from that object.
TEST_F(SoundSetChooserTest, ARegisteredSoundSetObjectIsUsed) {
    CResHelper<CRes, TSoundSetFile::kResType> holder(CResRef(CExoString("vs_a")));
    ASSERT_NE(holder.GetRes()->Demand(), nullptr);
    auto* dlg = Create<RecordingSoundSetSelect>(nullptr);
    plat::testkit::ModalScript script;
    script.Form("dlgSoundSetSelect", Match::Any(), [&](TForm&, Driver& d) {
        d.ClickItem(dlg->lbStrRefs, EntryOf(*dlg, u"Bold"));
        d.Click(dlg->bCancel);
    });
    dlg->ShowModal();
    EXPECT_EQ(dlg->played, (std::vector<std::string>{"w35"}));
    dlg->Free();
    EXPECT_EQ(holder.GetRes()->GetDemands(), 1);  // the chooser's demand was given back
    holder.GetRes()->Release();
}

// The real sound source: created once with priority group 0, full volume and no position, then
// re-pointed at each wave.
TEST_F(SoundSetChooserTest, ThePreviewSourceIsMadeOnceAndRepointed) {
    auto* dlg = Create<TdlgSoundSetSelect>(nullptr);
    plat::testkit::ModalScript script;
    script.Form("dlgSoundSetSelect", Match::Any(), [&](TForm&, Driver& d) {
        const int bold = EntryOf(*dlg, u"Bold");
        d.ClickItem(dlg->lbStrRefs, bold);
        CExoSoundSource* source = dlg->GetPreviewSource();
        ASSERT_NE(source, nullptr);
        CExoSoundSourceInternal& internal = *source->m_pcExoSoundSourceInternal;
        EXPECT_EQ(internal.m_nGroup, 0);
        EXPECT_EQ(internal.m_nVolume, 127);
        EXPECT_EQ(internal.m_bPositional, 0);
        EXPECT_EQ(internal.GetResRef(), CResRef(CExoString("w35")));
        d.ClickItem(dlg->lbStrRefs, bold);  // entry 40 names a missing wave: nothing changes
        EXPECT_EQ(internal.GetResRef(), CResRef(CExoString("w35")));
        d.ClickItem(dlg->lbStrRefs, bold);
        EXPECT_EQ(dlg->GetPreviewSource(), source);
        EXPECT_EQ(internal.GetResRef(), CResRef(CExoString("w48")));
        d.Click(dlg->bCancel);
    });
    dlg->ShowModal();
    dlg->Free();
}

}  // namespace
