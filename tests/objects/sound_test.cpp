// Sound data and placed sounds: the priority rule, reading defaults, the sound
// list's narrowing, the placed fields, and in-editor playback through a
// recording playback (and once through a real source on the null driver).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "exobase/resgff.h"
#include "objects/soundinstance.h"
#include "objects/soundtemplate.h"
#include "plat/sys/codepage.h"
#include "plat/sys/random.h"
#include "sound/exosound.h"
#include "sound/exosound_internal.h"
#include "support/objectmodelfixture.h"
#include "support/soundbuilders.h"

namespace {

// Gives a resref as a std::string, so that failures print readable text and comparisons go by
// content.
std::string Text(const CResRef& resRef) { return CExoString(resRef).Text(); }

// The priority has four outcomes: looping gives 2, or 3 when positional; anything else gives 19,
// or 20 when positional.
TEST(SoundData, PriorityFollowsLoopingAndPosition) {
    struct Case {
        uint8_t looping, continuous;
        int sounds;
        uint32_t interval, variation;
        uint8_t positional;
        uint8_t expected;
    };
    // The rows differ in one condition at a time. One continuous sound with interval 0 and
    // variation 0 gives 2; with a second sound, a variation of 1 or an interval of 1 it falls back
    // to 19 or 20. Looping gives 2 or 3 whatever the list and the pauses are.
    const Case cases[] = {
        {1, 0, 0, 5000, 200, 0, 2}, {1, 0, 3, 5000, 200, 1, 3},
        // A continuous sound of exactly one entry without pauses counts as looping.
        {0, 1, 1, 0, 0, 0, 2}, {0, 1, 1, 0, 0, 1, 3},
        {0, 1, 2, 0, 0, 0, 19}, {0, 1, 2, 0, 0, 1, 20},
        {0, 1, 1, 0, 1, 0, 19}, {0, 1, 1, 1, 0, 1, 20}, {0, 0, 1, 0, 0, 1, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.looping) << int(c.continuous) << c.sounds << " " << c.interval
                                        << " " << c.variation << " " << int(c.positional));
        TKRSound sound;
        sound.Looping = c.looping;
        sound.Continuous = c.continuous;
        sound.Sounds.assign(static_cast<size_t>(c.sounds), u"kr_tone440");
        sound.Interval = c.interval;
        sound.IntervalVrtn = c.variation;
        sound.Positional = c.positional;
        // Writing derives the priority and stores it.
        CResGFF gff;
        CResStruct top;
        ASSERT_TRUE(gff.CreateFile(&top, "UTS ", "V3.2"));
        // Nothing has set Priority before, so both checks below depend on WriteGFF: it stores the
        // derived value in the file and in the object.
        sound.WriteGFF(gff, top);
        bool found = false;
        EXPECT_EQ(gff.GetByte(&top, "Priority", found), c.expected);
        EXPECT_EQ(sound.Priority, c.expected);
    }
}

TEST(SoundData, MissingFieldsReadZeroAndSettersClamp) {
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTS ", "V3.2"));
    gff.SetString(&top, CExoString("ONLY_TAG"), "Tag");
    gff.SetDword(&top, 7, "Volume");  // a mistyped field counts as missing
    TKRSound sound;
    // Reading replaces the list: a file without "Sounds" must leave it empty, not keep this entry.
    sound.Sounds.push_back(u"old");
    sound.ReadGFF(gff, top);
    EXPECT_STREQ(sound.Tag.Text(), "ONLY_TAG");
    struct Field {
        const char* name;
        double value;
    };
    // All values are widened to double so that bytes, dwords and floats fit in one table; each of
    // them is held exactly.
    const Field fields[] = {{"Active", double(sound.Active)},         {"Continuous", double(sound.Continuous)},
                            {"Looping", double(sound.Looping)},       {"Positional", double(sound.Positional)},
                            {"RandomPosition", double(sound.RandomPosition)}, {"Random", double(sound.Random)},
                            {"Elevation", double(sound.Elevation)},   {"MaxDistance", double(sound.MaxDistance)},
                            {"MinDistance", double(sound.MinDistance)}, {"RandomRangeX", double(sound.RandomRangeX)},
                            {"RandomRangeY", double(sound.RandomRangeY)}, {"Interval", double(sound.Interval)},
                            {"IntervalVrtn", double(sound.IntervalVrtn)}, {"PitchVariation", double(sound.PitchVariation)},
                            {"Priority", double(sound.Priority)},     {"Hours", double(sound.Hours)},
                            {"Times", double(sound.Times)},           {"Volume", double(sound.Volume)},
                            {"VolumeVrtn", double(sound.VolumeVrtn)}};
    for (const Field& field : fields) EXPECT_EQ(field.value, 0.0) << field.name;
    EXPECT_TRUE(sound.Sounds.empty());

    // A new sound starts with usable values, whereas reading a file without the fields gives
    // zeros. The two must not be mixed up.
    TKRSound defaults;
    EXPECT_EQ(defaults.Volume, 127);
    EXPECT_EQ(defaults.Times, 3);
    // 200 is above the top volume of 127 and is cut to it.
    defaults.SetVolume(200);
    EXPECT_EQ(defaults.Volume, 127);
    // Negative distances are raised to 0.
    defaults.SetMinDistance(-1.0f);
    EXPECT_EQ(defaults.MinDistance, 0.0f);
}

TEST(SoundData, SoundListIsNarrowedAndCutToResRefs) {
    // Narrowing depends on the process code page, so it is fixed here: 1252 has the accented
    // letter as byte E9 but no place for the Chinese character, which turns into "?".
    plat::sys::SetAnsiCodePage(1252);
    TKRSound sound;
    sound.Sounds = {u"kr_tone440", u"", u"a_very_long_sound_name", u"caf\u00E9", u"\u6C34"};
    CResGFF gff;
    CResStruct top;
    ASSERT_TRUE(gff.CreateFile(&top, "UTS ", "V3.2"));
    sound.WriteGFF(gff, top);
    CResList list;
    ASSERT_TRUE(gff.GetList(&list, &top, "Sounds"));
    // The long name is cut to the 16 characters of a resref. The empty entry is kept, so list
    // positions don't shift.
    const char* expected[] = {"kr_tone440", "", "a_very_long_soun", "caf\xE9", "?"};
    ASSERT_EQ(gff.GetListCount(&list), 5u);
    for (uint32_t i = 0; i < 5; ++i) {
        CResStruct element;
        ASSERT_TRUE(gff.GetListElement(&element, &list, i));
        EXPECT_EQ(gff.GetStructID(&element), 0u);
        bool found = false;
        EXPECT_EQ(Text(gff.GetResRef(&element, "Sound", found)), expected[i]);
    }
    TKRSound back;
    back.ReadGFF(gff, top);
    // Reading widens the text again, but what was cut off or replaced by "?" is lost for good.
    const std::vector<plat::rtl::UString> texts = {u"kr_tone440", u"", u"a_very_long_soun", u"caf\u00E9", u"?"};
    EXPECT_EQ(back.Sounds, texts);
}

// A placed sound's data is split: position and generated type are in the GIT structure, the
// comment and the toolset flag in the GIC one.
TEST(PlacedSound, ElevationAndThePlayInToolsetFlag) {
    CResGFF git, gic;
    CResStruct top, gicTop;
    ASSERT_TRUE(git.CreateFile(&top, "GIT ", "V3.2"));
    ASSERT_TRUE(gic.CreateFile(&gicTop, "GIC ", "V3.2"));
    // The file's ZPosition includes the elevation, so the position in memory is 5 - 3 = 2.
    git.SetFloat(&top, 3.0f, "Elevation");
    git.SetFloat(&top, 5.0f, "ZPosition");
    git.SetFloat(&top, 1.5f, "XPosition");
    git.SetDword(&top, 2, "GeneratedType");
    gic.SetByte(&gicTop, 0, "PlayInToolset");
    gic.SetString(&gicTop, CExoString("note"), "Comment");

    TKRSoundInstance sound;
    sound.LoadGIT(&git, &top, nullptr, nullptr);
    EXPECT_EQ(sound.Position, (Vector{1.5f, 0, 2.0f}));
    EXPECT_EQ(sound.GeneratedType, 2);
    EXPECT_TRUE(sound.GetPlayInToolset());  // no comment file: the flag stays
    // A struct without its file is not enough to read from, so the flag keeps its value.
    sound.LoadGIT(&git, &top, &gicTop, nullptr);
    EXPECT_TRUE(sound.GetPlayInToolset());  // both are needed
    sound.LoadGIT(&git, &top, &gicTop, &gic);
    EXPECT_FALSE(sound.GetPlayInToolset());
    EXPECT_STREQ(sound.Comment.Text(), "note");
    gic.SetByte(&gicTop, 9, "PlayInToolset");
    CResGFF gic2;
    CResStruct gic2Top;
    ASSERT_TRUE(gic2.CreateFile(&gic2Top, "GIC ", "V3.2"));
    gic2.SetByte(&gic2Top, 9, "PlayInToolset");
    // The flag was false after the previous load, so true can only come from the 9 just read.
    sound.LoadGIT(&git, &top, &gic2Top, &gic2);
    EXPECT_TRUE(sound.GetPlayInToolset());  // any non-zero value

    CResGFF out, outGic;
    CResStruct outTop, outGicTop;
    ASSERT_TRUE(out.CreateFile(&outTop, "GIT ", "V3.2"));
    ASSERT_TRUE(outGic.CreateFile(&outGicTop, "GIC ", "V3.2"));
    sound.SaveGIT(&out, &outTop, &outGicTop, &outGic);
    bool found = false;
    // Saving adds the elevation back: 2 + 3 = 5, the value that was loaded.
    EXPECT_EQ(out.GetFloat(&outTop, "ZPosition", found), 5.0f);
    EXPECT_EQ(out.GetDword(&outTop, "GeneratedType", found), 2u);
    EXPECT_EQ(outGic.GetByte(&outGicTop, "PlayInToolset", found), 1);
    // The last file loaded had no comment, so the one read before it is still there and is
    // written.
    EXPECT_STREQ(outGic.GetString(&outGicTop, "Comment", found).Text(), "note");
    // The flag must not leak into the GIT structure.
    EXPECT_EQ(out.GetFieldType(&outTop, "PlayInToolset"), 0xFFFFFFFFu);
}

// Every call a placed sound makes on its playback, as text.
std::vector<std::string> gCalls;
// What every recording playback answers to IsPlaying. It is a global because the playback is made
// inside the sound, out of the test's reach, and it changes only when a test sets it: Play and
// Stop leave it alone.
bool gPlaying = false;

// Stands in for the real playback and turns each call into one line of gCalls, so a test can
// compare both the arguments and the order. IsPlaying isn't logged, since it is a question and
// changes nothing.
class RecordingPlayback final : public TSoundPlayback {
public:
    void SetPriorityGroup(uint8_t group) override { Log("group " + std::to_string(group)); }
    void SetPositional(bool positional) override { Log(positional ? "positional" : "ambient"); }
    void SetDistances(float minimum, float maximum) override { Log(Format("distances %g %g", minimum, maximum)); }
    void SetPosition(float x, float y, float z, float offset) override {
        Log(Format("position %g %g %g %g", x, y, z, offset));
    }
    void SetLooping(bool looping) override { Log(looping ? "looping" : "once"); }
    void SetVolume(uint8_t volume) override { Log("volume " + std::to_string(volume)); }
    void SetPitchVariance(float variance) override { Log(Format("pitch %g", variance)); }
    void SetResRef(const CResRef& sound) override { Log("sound " + Text(sound)); }
    uint32_t Play() override {
        Log("play");
        return 100;
    }
    void Stop() override { Log("stop"); }
    bool IsPlaying() override { return gPlaying; }

private:
    static void Log(const std::string& line) { gCalls.push_back(line); }
    // Unused arguments are zeros that printf ignores, so one helper serves one to four numbers. %g
    // drops trailing zeros: 2.0 is logged as "2".
    static std::string Format(const char* format, double a, double b = 0, double c = 0, double d = 0) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, format, a, b, c, d);
        return buffer;
    }
};

std::unique_ptr<TSoundPlayback> MakeRecording() { return std::make_unique<RecordingPlayback>(); }

// Runs placed sounds against the recorder. The maker has to be set before a sound is armed,
// because that is when its playback is made.
class SoundPlaybackTest : public krtest::ObjectModelTest {
protected:
    void SetUp() override {
        krtest::ObjectModelTest::SetUp();
        // The base class can fail fatally without ending this function.
        if (HasFatalFailure()) return;
        // Calls and playing state are globals, so they would otherwise carry over from the test
        // before.
        gCalls.clear();
        gPlaying = false;
        plat::sys::CrtSrand(7);
        SetSoundPlaybackMaker(MakeRecording);
        StartSoundSystem();
    }
    void TearDown() override {
        // A null maker brings back the product's own playback, so later tests don't get the
        // recorder.
        SetSoundPlaybackMaker(nullptr);
        StopSoundSystem();
        krtest::ObjectModelTest::TearDown();
    }
    void StartSoundSystem() {
        // Placed sounds play single sources only: no streaming thread is needed.
        streamThreadBefore = CExoSoundInternal::s_bStartStreamThread.load();
        // Must be switched off before the constructor below, and the earlier value is kept so that
        // StopSoundSystem can restore it.
        CExoSoundInternal::s_bStartStreamThread = false;
        system = std::make_unique<CExoSound>(8, 8, CExoString("provider"));
        g_pExoSound = system.get();
    }
    void StopSoundSystem() {
        // May run twice in one test, once in the body and again in TearDown: resetting an empty
        // pointer does nothing, and the same flag value is restored.
        system.reset();
        g_pExoSound = nullptr;
        CExoSoundInternal::s_bStartStreamThread = streamThreadBefore.load();
    }
    // A placed sound at (1, 2, 0) with three sounds and no pauses, armed.
    static std::unique_ptr<TKRSoundInstance> ArmedSound(uint8_t looping, uint8_t continuous, uint8_t random) {
        auto sound = std::make_unique<TKRSoundInstance>();
        sound->SetPosition(1, 2, 0);
        sound->Sounds = {u"kr_a", u"kr_b", u"kr_c"};
        sound->Looping = looping;
        sound->Continuous = continuous;
        sound->Random = random;
        sound->Interval = 0;
        sound->IntervalVrtn = 0;
        // Comes last because it arms the sound with the fields set above. Interval 0 lets the
        // first tick start a sound at once.
        sound->RebuildModel();
        return sound;
    }
    // The sounds played over that many ticks.
    static std::vector<std::string> Played(TKRSoundInstance& sound, int ticks) {
        // Drops the calls made while arming or configuring, so only what the ticks cause is looked
        // at.
        gCalls.clear();
        // The 1 is the time of day, which the default Times of 3 includes; the two 80s are the
        // area's extents.
        for (int i = 0; i < ticks; ++i) sound.Tick(1, 80.0f, 80.0f);
        std::vector<std::string> played;
        for (const std::string& call : gCalls)
            if (call.rfind("sound ", 0) == 0) played.push_back(call.substr(6));
        return played;
    }

    std::unique_ptr<CExoSound> system;
    std::atomic<bool> streamThreadBefore{true};
};

TEST_F(SoundPlaybackTest, NoPlaybackWithoutTheSoundSystem) {
    // Undoes what SetUp started, so the sound is armed with no sound system present.
    StopSoundSystem();
    auto sound = ArmedSound(0, 1, 0);
    EXPECT_EQ(sound->SoundSource, nullptr);
    EXPECT_TRUE(Played(*sound, 3).empty());
    sound->SetPlayInToolset(true);
    sound->SetVisible(true);
    // Changing the flags of a sound without a source must be harmless and must not make a source
    // later.
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(SoundPlaybackTest, RebuildMakesAndConfiguresThePlayback) {
    auto sound = std::make_unique<TKRSoundInstance>();
    sound->SetPosition(1, 2, 3);
    sound->Priority = 20;
    sound->Volume = 90;
    sound->PitchVariation = 0.5f;
    sound->RebuildModel();
    ASSERT_NE(sound->SoundSource, nullptr);
    // The distances 2 and 8 are a new sound's own values; the rest is set above. The order is part
    // of the check.
    const std::vector<std::string> positional = {"group 20", "positional", "distances 2 8", "position 1 2 3 0",
                                                 "once", "volume 90", "pitch 0.5"};
    EXPECT_EQ(gCalls, positional);
    // A second rebuild stops the playback it has instead of making another.
    gCalls.clear();
    // An ambient sound has no place, so neither distances nor a position are sent. The group stays
    // 20, since rebuilding passes on the stored priority and doesn't derive it anew.
    sound->Positional = 0;
    sound->Looping = 1;
    sound->RebuildModel();
    const std::vector<std::string> ambient = {"stop", "group 20", "ambient", "looping", "volume 90", "pitch 0.5"};
    EXPECT_EQ(gCalls, ambient);
    // An inactive sound is stopped instead.
    gCalls.clear();
    sound->Active = 0;
    sound->RebuildModel();
    // The sound is configured only as far as the group; being inactive then leads to a second stop
    // in place of the other settings.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop", "group 20", "stop"}));
}

// Five ticks with three sounds tell the rules apart: looping repeats the first entry whatever the
// other flags say, continuous goes round and starts again after kr_c, and neither of them plays
// the list once and ends. Random draws on every tick if continuous, otherwise just once.
TEST_F(SoundPlaybackTest, TheFiveNextSoundRules) {
    struct Case {
        uint8_t looping, continuous, random;
        std::vector<std::string> expected;  // "?" is drawn from the generator
    };
    const Case cases[] = {
        {1, 1, 1, {"kr_a", "kr_a", "kr_a", "kr_a", "kr_a"}},
        {0, 1, 0, {"kr_a", "kr_b", "kr_c", "kr_a", "kr_b"}},
        {0, 0, 0, {"kr_a", "kr_b", "kr_c"}},
        {0, 1, 1, {"?", "?", "?", "?", "?"}},
        {0, 0, 1, {"?"}},
    };
    const char* names[] = {"kr_a", "kr_b", "kr_c"};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.looping) << int(c.continuous) << int(c.random));
        plat::sys::CrtSrand(11);
        auto sound = ArmedSound(c.looping, c.continuous, c.random);
        std::vector<std::string> expected = c.expected;
        // The same seed is set before the expected names are drawn and again before the sound
        // draws, so both see one sequence. This holds only while a sound with interval 0 takes no
        // other number from the generator.
        plat::sys::CrtSrand(11);
        for (std::string& name : expected)
            if (name == "?") name = names[plat::sys::CrtRand() % 3];
        plat::sys::CrtSrand(11);
        EXPECT_EQ(Played(*sound, 5), expected);
        // Re-arming starts the list again.
        sound->UpdatePlayback(true);
        // The index is back at the front even for the lists that had ended, so they can play
        // again.
        EXPECT_EQ(sound->PlayIndex, 0);
        EXPECT_FALSE(Played(*sound, 1).empty());
    }
}

TEST_F(SoundPlaybackTest, DelaysStayWithinTheIntervalBounds) {
    struct Case {
        uint32_t interval, variation;
    };
    // The rows cover an interval of 0, a variation larger than the interval, no variation, and the
    // largest 32-bit values, where 2 * variation + 1 no longer fits in 32 bits.
    const Case cases[] = {{0, 5000}, {1000, 2000}, {5000, 0}, {100, 0xFFFFFFFFu}, {0xFFFFFFFFu, 0xFFFFFFFFu},
                          {0xFFFFFFFFu, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval << " " << c.variation);
        auto sound = ArmedSound(0, 1, 0);
        sound->Interval = c.interval;
        sound->IntervalVrtn = c.variation;
        for (int seed = 1; seed < 40; ++seed) {
            plat::sys::CrtSrand(static_cast<uint32_t>(seed));
            // Re-arming drops the earlier delay, so the following tick has to draw a new one from
            // the seed just set.
            sound->UpdatePlayback(true);
            sound->Tick(1, 80, 80);
            plat::sys::CrtSrand(static_cast<uint32_t>(seed));
            const int64_t variation = c.variation;
            // The remainder runs from 0 to twice the variation, and taking the variation off
            // centres it on the interval. For 1000 and 2000 a remainder of 500 gives 1000 + 500 -
            // 2000 = -500, which is raised to 0. The sum is done in 64 bits so that it can go
            // below zero without wrapping.
            const int64_t r = plat::sys::CrtRand() % (2 * variation + 1);
            const int64_t sum = static_cast<int64_t>(c.interval) + r - variation;
            // An interval of 0 means no delay at all, whatever the variation. The division turns
            // milliseconds into seconds.
            const float expected = c.interval == 0 ? 0.0f : static_cast<float>(sum < 0 ? 0 : sum) / 1000.0f;
            EXPECT_FLOAT_EQ(sound->Delay, expected);
            EXPECT_GE(sound->Delay, 0.0f);
        }
    }
    // 1000 ms without variation: the first sound starts after ten ticks, not before.
    auto sound = ArmedSound(0, 1, 0);
    // Each tick stands for a tenth of a second, so nine ticks stay silent. The next two hold
    // exactly one start, because the sound after it has a full second to wait again.
    sound->Interval = 1000;
    sound->UpdatePlayback(true);
    EXPECT_TRUE(Played(*sound, 9).empty());
    EXPECT_EQ(Played(*sound, 2).size(), 1u);
}

TEST_F(SoundPlaybackTest, RandomSpotsStayInsideTheArea) {
    // Position and ranges go in; low and high are the ends of the span the spot is drawn from.
    struct Case {
        float x, y, rangeX, rangeY;
        float lowX, highX, lowY, highY;
    };
    // A range is the full width, centred on the sound. At x = 1 with range 4 the span is -1 to 3,
    // cut to 0 to 3; at x = 79 it is 77 to 81, cut to 80. The whole area is used only if both
    // ranges are 0: with one of them 0, that axis stays at the sound's own coordinate.
    const Case cases[] = {
        {1, 2, 4, 0, 0, 3, 2, 2},        // clipped at the left edge
        {79, 40, 4, 6, 77, 80, 37, 43},  // clipped at the right edge
        {10, 10, 0, 0, 0, 80, 0, 60},    // no range: the whole area
        {10, 10, -4, 0, 12, 8, 10, 10},  // a negative range turns the span round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.rangeX);
        auto sound = ArmedSound(0, 1, 0);
        sound->RandomPosition = 1;
        sound->Elevation = 1.5f;
        sound->SetPosition(c.x, c.y, 2.0f);
        sound->RandomRangeX = c.rangeX;
        sound->RandomRangeY = c.rangeY;
        sound->UpdatePlayback(true);
        plat::sys::CrtSrand(5);
        // x is drawn before y, and this order must match the code under test. 32767 is the
        // generator's largest value, so each factor lies between 0 and 1.
        const float gx = static_cast<float>(plat::sys::CrtRand()) / 32767.0f;
        const float gy = static_cast<float>(plat::sys::CrtRand()) / 32767.0f;
        plat::sys::CrtSrand(5);
        // The extent along y comes first and the one along x second; 60 and 80 differ so that a
        // swap would be noticed.
        const Vector spot = sound->RandomSourcePosition(60, 80);
        EXPECT_FLOAT_EQ(spot.x, c.lowX + gx * (c.highX - c.lowX));
        EXPECT_FLOAT_EQ(spot.y, c.lowY + gy * (c.highY - c.lowY));
        // The elevation is added to the sound's height: 2 + 1.5.
        EXPECT_FLOAT_EQ(spot.z, 3.5f);
        // The spot goes to the playback before the sound starts.
        gCalls.clear();
        sound->Tick(1, 60, 80);
        // Position, sound and play. The exact count is asserted before the entries are indexed.
        ASSERT_EQ(gCalls.size(), 3u);
        EXPECT_EQ(gCalls[0].rfind("position ", 0), 0u);
        EXPECT_EQ(gCalls[1], "sound kr_a");
    }
}

TEST_F(SoundPlaybackTest, TimesOfDayAndRearming) {
    auto sound = ArmedSound(0, 0, 0);
    // Times is a set of bits: 1 fits a tick with time 1 but not one with time 2.
    sound->Times = 1;
    EXPECT_EQ(Played(*sound, 1), (std::vector<std::string>{"kr_a"}));
    // Outside its times of day the sound is stopped.
    gCalls.clear();
    sound->Tick(2, 80, 80);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop"}));

    // Without re-arming the list would not begin at kr_a again, as the first sound has already
    // been played.
    sound->UpdatePlayback(true);
    EXPECT_EQ(Played(*sound, 2), (std::vector<std::string>{"kr_a", "kr_b"}));
    // Hiding stops and re-arms; showing configures again; the list starts over.
    gCalls.clear();
    sound->SetVisible(false);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop"}));
    sound->SetVisible(true);
    EXPECT_EQ(Played(*sound, 1), (std::vector<std::string>{"kr_a"}));
    // Nothing while playing; switching off stops a playing sound.
    gPlaying = true;
    // A tick leaves a sound that is still playing alone and doesn't move on in the list.
    EXPECT_TRUE(Played(*sound, 3).empty());
    gCalls.clear();
    sound->SetPlayInToolset(false);
    // The stop comes from switching the flag off, since the ticks before it made no such call and
    // the list was cleared.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"stop"}));
    gPlaying = false;
    // Nothing is playing any more, so the silence is now due to the flag alone.
    EXPECT_TRUE(Played(*sound, 3).empty());
    sound->SetPlayInToolset(true);
    // Switching the flag on re-arms the sound, so it begins with the first entry and not where it
    // left off.
    EXPECT_EQ(Played(*sound, 1), (std::vector<std::string>{"kr_a"}));
    // An empty list plays nothing.
    sound->Sounds.clear();
    // Armed with no entries, the sound has nothing to pick, and a tick must not reach into the
    // empty list.
    sound->UpdatePlayback(true);
    EXPECT_TRUE(Played(*sound, 3).empty());
}

TEST_F(SoundPlaybackTest, TheProductPlaybackDrivesARealSource) {
    // Must come before ArmedSound, which makes the playback through whatever maker is set at that
    // time.
    SetSoundPlaybackMaker(nullptr);
    const std::vector<uint8_t> wave = support::SilentPcmWave(1, 22050, 16, 22050);
    // One file is enough: the single tick below starts only the first of the three sounds.
    WriteOverrideFile("kr_a.wav", std::string(wave.begin(), wave.end()));
    auto sound = ArmedSound(0, 1, 0);
    ASSERT_NE(sound->SoundSource, nullptr);
    sound->Tick(1, 80, 80);
    // The index already points to the next entry, which shows that the first was handed to the
    // source.
    EXPECT_EQ(sound->PlayIndex, 1);
    sound->SetVisible(false);
    // Hiding stops the source but keeps it, so it can still be asked.
    EXPECT_FALSE(sound->SoundSource->IsPlaying());
}

}  // namespace
