// Area presets: the entry lists of the three resources in order, names found ignoring case
// while keys are read from the section spelled as asked, keys that keep their values, bad and
// missing resources, a huge entry count, and a preset applied to an area.
#include <gtest/gtest.h>

#include <string>

#include "areaeditfixture.h"
#include "module/defaultfile.h"
#include "moduletestkit.h"

namespace {

using krtest::TextOf;

// Puts the two arguments into the text unchanged, so each must bring its own line ends. If entries
// did not end in a line break, the first section header would join the last key's line. With the
// version left at V1.0 the entries are listed; SetUp passes V2.0 for one resource to get it
// ignored.
std::string Ini(const std::string& entries, const std::string& sections, const std::string& version = "V1.0") {
    return "[GENERAL]\r\nType=SET\r\nVersion=" + version + "\r\n[ENTRIES]\r\n" + entries + sections;
}

// The three resources are on disk before a test body runs, so each test builds its TDefaultFile
// itself, after SetUp. The Kind of an entry tells where it came from: 1 for areag, 2 for areao.
class AreaPresetTest : public krtest::AreaEditTest {
protected:
    void SetUp() override {
        AreaEditTest::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure()) return;
        // Alpha collects the awkward values: a delay that is no number, an empty script, and two
        // numbers above 255. It has no MusicNight key, which lets a test show what a missing key
        // does.
        WriteFixture("areag.ini", Ini("Number=2\r\nName001=Alpha\r\nName002=Shared\r\n",
                                      "[Alpha]\r\nEnvScheme=2\r\nMusicDay=12\r\nMusicDelay=abc\r\nOnEnter=\r\n"
                                      "OnExit=kr_leave\r\nNoRest=257\r\nSpotCheck=-3\r\nAmbientSoundDayVolume=300\r\n"
                                      "[Shared]\r\nMusicNight=1\r\n"));
        // The count is one higher than the names given, and SHARED repeats a name of areag in
        // another case, so this file covers both the empty entry and the duplicate.
        WriteFixture("areao.ini", Ini("Number=3\r\nName001=SHARED\r\nName002=Beta\r\n",
                                      "[SHARED]\r\nMusicNight=2\r\n[Beta]\r\nInterior=1\r\n"));
        WriteFixture("areal.ini", Ini("Number=1\r\nName001=Gamma\r\n", "[Gamma]\r\nNatural=1\r\n", "V2.0"));
    }
    // Flattens the list to "Kind:Name " pieces, so that one comparison checks order, origin and
    // names together. An entry without a name shows as "2: ".
    static std::string Listed(const TDefaultFile& file) {
        std::string text;
        for (const DFTEntry* entry : file.Entries())
            text += std::to_string(entry->Kind) + ":" + TextOf(entry->Name) + " ";
        return text;
    }
};

TEST_F(AreaPresetTest, EntriesOfTheThreeResourcesInOrder) {
    // Shared and SHARED both stay in the list; the duplicate is settled at lookup, where the
    // earlier entry is returned.
    TDefaultFile presets(TDefaultFile::kAreaPresets);
    // "Number" 3 with two names: an empty entry; "AreaL" is not version V1.0: no entries.
    EXPECT_EQ(Listed(presets), "1:Alpha 1:Shared 2:SHARED 2:Beta 2: ");
    EXPECT_EQ(presets.FindEntry("shared")->Kind, 1);  // the first resource serves it
    EXPECT_EQ(presets.FindEntry("beta")->Kind, 2);
    EXPECT_EQ(presets.FindEntry("Gamma"), nullptr);
    // Any other number than kAreaPresets would do as a contrast here: built with 2013, the object
    // lists nothing even though the preset files exist.
    EXPECT_TRUE(TDefaultFile(2013).Entries().empty());
}

TEST_F(AreaPresetTest, KeysAreReadFromTheSectionAsSpelledAndKeepValuesTheyLack) {
    TDefaultFile presets(TDefaultFile::kAreaPresets);
    TAreaPreset record;
    // These fields start with values that differ from the ones in Alpha, so a field that was
    // overwritten can be told from one that was left alone.
    record.MusicDelay = 5000;
    record.OnEnter = CResRef("kr_keep");
    record.MusicDay = 3;
    record.NoRest = 0;
    // The entry is found ignoring case, but no [alpha] section exists: everything stays.
    ASSERT_TRUE(presets.ReadPreset(record, "alpha"));
    EXPECT_EQ(record.MusicDay, 3);
    EXPECT_EQ(record.Scheme, 0);
    ASSERT_TRUE(presets.ReadPreset(record, "Alpha"));
    // The fields have different types, so they are widened to int64_t for one table. That also
    // lets 257 show in full, where a byte would hold 1.
    const struct { const char* what; int64_t value, expected; } cases[] = {
        {"a number", record.MusicDay, 12},
        {"not a number keeps", record.MusicDelay, 5000},
        {"a missing key keeps", record.MusicNight, 0},
        {"negative", record.SpotCheck, -3},
        {"the scheme", record.Scheme, 2},
        {"no byte cut in the record", record.NoRest, 257},
    };
    for (const auto& test : cases) EXPECT_EQ(test.value, test.expected) << test.what;
    EXPECT_EQ(TextOf(record.OnEnter.CopyToString()), "kr_keep");  // an empty script keeps
    EXPECT_EQ(TextOf(record.OnExit.CopyToString()), "kr_leave");
    EXPECT_FALSE(presets.ReadPreset(record, "nowhere"));
}

TEST_F(AreaPresetTest, APresetAppliedToAnAreaEndsWithItsLightingScheme) {
    MakeArea(2, 2);
    // Alpha's MusicDelay is "abc", so this value has to survive both the preset without a section
    // and the real one.
    area->m_sAudio.MusicDelay = 777;
    area->OnEnter = CResRef("kr_keep");
    TDefaultFile presets(TDefaultFile::kAreaPresets);
    ASSERT_TRUE(presets.GetPreset(area.get(), "ALPHA"));  // found; section [ALPHA] missing
    EXPECT_EQ(area->m_sAudio.MusicDelay, 777);
    ASSERT_TRUE(presets.GetPreset(area.get(), "Alpha"));
    EXPECT_EQ(area->LightingScheme, 2);
    EXPECT_EQ(area->m_sAudio.MusicDay, 12);
    EXPECT_EQ(area->m_sAudio.MusicDelay, 777);
    // The area keeps the low byte of the volume: 300 - 256 = 44.
    EXPECT_EQ(area->m_sAudio.AmbientSndDayVol, 300 & 0xFF);
    EXPECT_EQ(area->NoRest, 1);  // the low byte of 257
    EXPECT_EQ(area->ModSpotCheck, -3);
    EXPECT_EQ(TextOf(area->OnExit.CopyToString()), "kr_leave");
    // The second area gets scheme 2 directly. Equal colours and day flags show that GetPreset also
    // applied the scheme and did not just store its number.
    TArea reference(nullptr, 2, 2, nullptr);
    reference.LightingScheme = 2;
    reference.ApplyLightingScheme();
    EXPECT_EQ(area->SunAmbientColor, reference.SunAmbientColor);
    EXPECT_EQ(area->DayNightCycle, reference.DayNightCycle);
    EXPECT_EQ(area->IsNight, reference.IsNight);

    // The scheme is set to 0 so that a failed lookup which still wrote the preset's 2 would be
    // noticed; the old value is put back afterwards.
    const uint8_t scheme = area->LightingScheme;
    area->LightingScheme = 0;
    EXPECT_FALSE(presets.GetPreset(area.get(), "nowhere"));
    EXPECT_EQ(area->LightingScheme, 0);  // untouched
    area->LightingScheme = scheme;
}

TEST_F(AreaPresetTest, MissingBadAndHugeResources) {
    // A null listed marks the case whose list is too long to spell out; it takes the branch that
    // checks the size instead.
    const struct { const char* what; std::string areaG; const char* listed; bool warned; } cases[] = {
        {"no [GENERAL] type", "[GENERAL]\r\nVersion=V1.0\r\n[ENTRIES]\r\nNumber=1\r\nName001=Alpha\r\n", "", false},
        {"a number that is no number", Ini("Number=two\r\nName001=Alpha\r\n", ""), "", false},
        {"a huge number", Ini("Number=2000000000\r\nName001=Alpha\r\n", ""), nullptr, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        // The log is shared by the cases, so it is emptied first; otherwise a warning could be
        // counted for the wrong case.
        messages.Clear();
        WriteFixture("areag.ini", test.areaG);
        // With areao empty and areal of the wrong version, whatever is listed comes from the areag
        // text of the case.
        WriteFixture("areao.ini", "");
        TDefaultFile presets(TDefaultFile::kAreaPresets);
        if (test.listed != nullptr) {
            EXPECT_EQ(Listed(presets), test.listed);
        } else {
            // The count is cut to kMaxEntries, not refused. Entry 0 has its name, while entry 1
            // has no Name002 key and so stays empty.
            ASSERT_EQ(presets.Entries().size(), static_cast<size_t>(TDefaultFile::kMaxEntries));
            EXPECT_EQ(TextOf(presets.Entries()[0]->Name), "Alpha");
            EXPECT_TRUE(presets.Entries()[1]->Name.IsEmpty());
        }
        EXPECT_EQ(MessageLines().find("2000000000") != std::string::npos, test.warned) << MessageLines();
    }
}

// Derives from the base fixture directly, so the SetUp that writes the preset files does not run.
class NoPresetTest : public krtest::AreaEditTest {};

TEST_F(NoPresetTest, WithoutThePresetResourcesNothingIsListedOrFound) {
    MakeArea(2, 2);
    TDefaultFile none(TDefaultFile::kAreaPresets);
    EXPECT_TRUE(none.Entries().empty());
    // A nonzero scheme is set but not applied, so the zero colour below shows that the failed
    // GetPreset did not apply it either.
    area->LightingScheme = 2;
    EXPECT_FALSE(none.GetPreset(area.get(), "Alpha"));
    EXPECT_EQ(area->LightingScheme, 2);
    EXPECT_EQ(area->SunAmbientColor, 0u);  // no scheme applied either
}

}  // namespace
