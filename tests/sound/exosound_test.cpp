/*
 * Runs the sound system on an OpenAL device and checks it both through its public calls and by
 * reading its internal state. Tests write wave files and a priority table as resources, then call
 * StartSound, which builds the groups from that table; a table written later needs another start.
 * Play asks the source's group and then the voice slots for room, and leaves the source playing,
 * waiting or unlisted. Update later drops ended sources and retries waiting ones. The second
 * fixture starts from 22 ranked groups and six usable 2-D slots, which the eviction cases rely on.
 */
#include <AL/al.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "sound/soundtest.h"
#include "support/soundbuilders.h"

namespace krtest {
namespace {

// The cells in RankedRows follow this column order, so the two must change together.
constexpr char kColumns[] = "Priority Volume MaxPlaying Interrupt MaxVolumeDist MinVolumeDist FadeTime PlaybackVariance";

// Rows 0..count-1 with priority = row number, all else default-like.
std::vector<std::string> RankedRows(int count) {
    // Group n gets priority n, so a test can name a priority by its group number. The limit of 255
    // playing sources keeps the group check out of the way unless a test lowers it.
    std::vector<std::string> rows;
    for (int row = 0; row < count; ++row) rows.push_back(std::to_string(row) + " 127 255 1 10 20 0 0");
    return rows;
}

// StartSound may be called several times in one test; each call gives a system with the counts and
// the table in force at that moment.
class SoundSystemTest : public SoundTest {
protected:
    void WriteGroups(const std::string& columns, const std::vector<std::string>& rows) {
        WriteResource("prioritygroups.2da", support::PriorityGroupsTable(columns, rows));
    }
    // A long silent wave, so nothing ends while a test runs.
    void WriteLongWave(const std::string& name, uint16_t channels = 1) {
        // 4000 samples a second for 4000 * 30 samples is 30 seconds, the 30000 ms that Play
        // returns in the tests below.
        WriteResource(name + ".wav", support::SilentPcmWave(channels, 4000, 16, 4000 * 30));
    }
};

TEST_F(SoundSystemTest, VoiceCountsAreClampedAndTwo2DSlotsStayUnused) {
    struct Case {
        uint8_t requested;
        uint8_t expected;
    };
    // Requests are held between 8 and 64: 3 is raised to 8, 200 is lowered to 64, and 40 passes
    // unchanged.
    for (const Case& c : {Case{0, 8}, Case{3, 8}, Case{8, 8}, Case{40, 40}, Case{64, 64}, Case{200, 64}}) {
        CExoSoundInternal& system = StartSound(c.requested, c.requested);
        ASSERT_TRUE(system.m_bInitialised);
        EXPECT_EQ(system.m_nVoices2D, c.expected) << int(c.requested);
        EXPECT_EQ(system.m_nVoices3D, c.expected) << int(c.requested);
    }
    // 2-D sources get count - 2 voices.
    WriteGroups(kColumns, RankedRows(22));
    StartSound(8, 8);
    WriteLongWave("quiet");
    // The vector keeps the earlier sources alive and their voices taken. With 8 voices the seventh
    // and eighth sources get none.
    std::vector<std::unique_ptr<CExoSoundSource>> sources;
    int granted = 0;
    for (int index = 0; index < 8; ++index) {
        sources.push_back(std::make_unique<CExoSoundSource>(CResRef("quiet")));
        sources.back()->Play();
        if (VoiceSource(*sources.back()) != 0) ++granted;
    }
    EXPECT_EQ(granted, 6);
}

TEST_F(SoundSystemTest, PriorityGroupsAreReadByColumnName) {
    // Volume and Priority have changed places against kColumns; a reader going by position would
    // give the first group priority 100 and volume 3.
    WriteGroups("Volume Priority MaxPlaying Interrupt MaxVolumeDist MinVolumeDist FadeTime PlaybackVariance",
                {"100 3 4 0 5.5 30 250 0.25",          // crossed distances
                 "**** **** **** **** **** **** **** ****",  // every cell empty: defaults
                 "127 1 255 1 7 **** 0 0",             // only one distance: both defaults
                 "256 300 511 1 **** 9 70000 1.5"});   // cut to width, variance clamped
    CExoSoundInternal& system = StartSound();
    ASSERT_EQ(system.m_nGroupCount, 4);
    const CPriorityGroup& crossed = system.GetGroup(0);
    EXPECT_EQ(crossed.m_nPriority, 3);
    EXPECT_EQ(crossed.m_nVolume, 100);
    EXPECT_EQ(crossed.m_nMaxPlaying, 4);
    EXPECT_EQ(crossed.m_bInterrupt, 0);
    // MaxVolumeDist is the distance up to which the sound is loudest, so it becomes the minimum
    // distance, and MinVolumeDist becomes the maximum.
    EXPECT_FLOAT_EQ(crossed.m_fMinDistance, 5.5f);
    EXPECT_FLOAT_EQ(crossed.m_fMaxDistance, 30.0f);
    EXPECT_EQ(crossed.m_nFadeTime, 250);
    EXPECT_FLOAT_EQ(crossed.m_fPlaybackVariance, 0.25f);

    const CPriorityGroup& empty = system.GetGroup(1);
    // An empty Priority cell gives 0, the most important rank, whereas a row missing from the
    // table gives 255, the least important.
    EXPECT_EQ(empty.m_nPriority, 0);
    EXPECT_EQ(empty.m_nVolume, 127);
    EXPECT_EQ(empty.m_nMaxPlaying, 255);
    EXPECT_EQ(empty.m_bInterrupt, 1);
    EXPECT_FLOAT_EQ(empty.m_fMinDistance, 10.0f);
    EXPECT_FLOAT_EQ(empty.m_fMaxDistance, 20.0f);

    // The row gives 7 for one distance only. It is discarded rather than paired with a default, so
    // the group has 10 and 20.
    EXPECT_FLOAT_EQ(system.GetGroup(2).m_fMinDistance, 10.0f);
    EXPECT_FLOAT_EQ(system.GetGroup(2).m_fMaxDistance, 20.0f);

    const CPriorityGroup& cut = system.GetGroup(3);
    // Integers keep their low bits: 256 becomes 0, 300 becomes 300 - 256 = 44, 511 becomes 255,
    // and the 16-bit fade time 70000 becomes 70000 - 65536 = 4464. The variance is clamped
    // instead, from 1.5 to 1.
    EXPECT_EQ(cut.m_nVolume, 0);
    EXPECT_EQ(cut.m_nPriority, 44);
    EXPECT_EQ(cut.m_nMaxPlaying, 255);
    EXPECT_EQ(cut.m_nFadeTime, 4464);
    EXPECT_FLOAT_EQ(cut.m_fPlaybackVariance, 1.0f);
    EXPECT_FLOAT_EQ(cut.m_fMaxDistance, 20.0f);
}

// Runs once without a table and once with three rows. Index 3 is the first one past those rows,
// and 255 is the largest a uint8_t can hold.
TEST_F(SoundSystemTest, IndicesTheTableLacksGetADefaultGroup) {
    for (bool withTable : {false, true}) {
        if (withTable) WriteGroups(kColumns, RankedRows(3));
        CExoSoundInternal& system = StartSound();
        EXPECT_EQ(system.m_nGroupCount, withTable ? 3 : 0);
        // Without a table no group array exists, yet GetGroup still has to return a usable group.
        EXPECT_EQ(system.m_pPriorityGroups == nullptr, !withTable);
        for (uint8_t index : {uint8_t(3), uint8_t(21), uint8_t(255)}) {
            const CPriorityGroup& group = system.GetGroup(index);
            EXPECT_EQ(group.m_nPriority, 255);
            EXPECT_EQ(group.m_nVolume, 127);
            EXPECT_EQ(group.m_nMaxPlaying, 255);
            EXPECT_FLOAT_EQ(group.m_fMaxDistance, 20.0f);
        }
        // Each missing index has its own group object. A shared one would add up the playing
        // counts of unrelated groups.
        EXPECT_NE(&system.GetGroup(21), &system.GetGroup(22));
        // A default source (group 21) plays and counts in its own group.
        WriteLongWave("quiet");
        CExoSoundSource source(CResRef("quiet"));
        source.Play();
        EXPECT_EQ(source.GetIsPlaying(), 1);
        EXPECT_EQ(system.GetGroup(21).m_nPlaying, 1);
        source.Stop();
        EXPECT_EQ(system.GetGroup(21).m_nPlaying, 0);
    }
}

// NaN fails every ordered comparison, so a plain clamp could let it through. The setters turn it
// into 0, or for the bias into its lower bound 0.1.
TEST_F(SoundSystemTest, SettersClampAndTurnNaNIntoZero) {
    StartSound();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        void (CExoSound::*set)(float);
        float (CExoSound::*get)() const;
        float input;
        float expected;
    };
    // The bias range is 0.1 to 1.9. For the effects level exactly -1 is kept as a value of its
    // own, while -0.5 is clamped to 0.
    const Case cases[] = {
        {&CExoSound::SetMusicVolume, &CExoSound::GetMusicVolume, 1.7f, 1.0f},
        {&CExoSound::SetMusicVolume, &CExoSound::GetMusicVolume, -0.5f, 0.0f},
        {&CExoSound::SetMusicVolume, &CExoSound::GetMusicVolume, nan, 0.0f},
        {&CExoSound::SetSoundFXVolume, &CExoSound::GetSoundFXVolume, 0.25f, 0.25f},
        {&CExoSound::SetSoundFXVolume, &CExoSound::GetSoundFXVolume, nan, 0.0f},
        {&CExoSound::SetVoiceVolume, &CExoSound::GetVoiceVolume, 2.0f, 1.0f},
        {&CExoSound::SetVoiceVolume, &CExoSound::GetVoiceVolume, nan, 0.0f},
        {&CExoSound::Set2D3DBias, &CExoSound::Get2D3DBias, 3.0f, 1.9f},
        {&CExoSound::Set2D3DBias, &CExoSound::Get2D3DBias, 0.0f, 0.1f},
        {&CExoSound::Set2D3DBias, &CExoSound::Get2D3DBias, nan, 0.1f},
        {&CExoSound::SetEnvironmentEffectsLevel, &CExoSound::GetEnvironmentEffectsLevel, -1.0f, -1.0f},
        {&CExoSound::SetEnvironmentEffectsLevel, &CExoSound::GetEnvironmentEffectsLevel, 1.5f, 1.0f},
        {&CExoSound::SetEnvironmentEffectsLevel, &CExoSound::GetEnvironmentEffectsLevel, -0.5f, 0.0f},
        {&CExoSound::SetEnvironmentEffectsLevel, &CExoSound::GetEnvironmentEffectsLevel, nan, 0.0f},
    };
    for (const Case& c : cases) {
        (sound.get()->*c.set)(c.input);
        EXPECT_EQ((sound.get()->*c.get)(), c.expected) << c.input;
    }
    EXPECT_EQ(sound->GetSpeakerType(), 0);
    sound->SetEnvironmentEffects(1);
    EXPECT_EQ(sound->GetEnvironmentEffects(), 1);
}

TEST_F(SoundSystemTest, UnchangedListenerMakesNoOpenALCall) {
    StartSound();
    sound->SetListenerPosition(1.0f, 2.0f, 3.0f);
    ALfloat position[3] = {};
    alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(position[0], 1.0f);
    EXPECT_EQ(position[2], 3.0f);
    // Changes the position behind the sound system's back. If the repeated call below reached
    // OpenAL, the 9 would be overwritten with 1.
    alListener3f(AL_POSITION, 9.0f, 9.0f, 9.0f);
    sound->SetListenerPosition(1.0f, 2.0f, 3.0f);
    alGetListenerfv(AL_POSITION, position);
    EXPECT_EQ(position[0], 9.0f);

    // The first three numbers are the forward vector and the last three the up vector, in the
    // order OpenAL stores them, so the ones land at indices 1 and 5.
    sound->SetListenerOrientation(0, 1, 0, 0, 0, 1);
    ALfloat orientation[6] = {};
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(orientation[1], 1.0f);
    EXPECT_EQ(orientation[5], 1.0f);
    const ALfloat other[6] = {1, 0, 0, 0, 1, 0};
    // The same trick as for the position: the foreign value must survive a repeated, unchanged
    // orientation.
    alListenerfv(AL_ORIENTATION, other);
    sound->SetListenerOrientation(0, 1, 0, 0, 0, 1);
    alGetListenerfv(AL_ORIENTATION, orientation);
    EXPECT_EQ(orientation[0], 1.0f);
}

// The clock and the device query are plain function pointers and cannot carry captured state, so
// their data sits at namespace scope.
uint32_t g_fakeNow = 0;
int g_connectedQueries = 0;
uint32_t FakeClock() { return g_fakeNow; }
bool CountingConnected(ALCdevice*) {
    ++g_connectedQueries;
    return true;
}

// Time comes from FakeClock and the query counter shows whether CheckDevice really asked the
// device or returned early.
TEST_F(SoundSystemTest, DeviceIsCheckedAtMostEveryThreeSeconds) {
    CExoSoundInternal& system = StartSound();
    EXPECT_EQ(sound->GetDeviceReady(), 1);  // set once initialised
    CExoSoundInternal::s_pfnClock = FakeClock;
    CExoSoundInternal::s_pfnDeviceConnected = CountingConnected;
    g_connectedQueries = 0;
    struct Step {
        uint32_t now;
        int queries;
    };
    // A query needs more than 3000 ms since the last one: 3000 is too early, 3001 is not, and 5001
    // is only 2000 later. The last steps cross the 32-bit wrap: from 0xFFFFFF00 to 0x100 is 512
    // ms, to 0xC00 it is 3328 ms, so unsigned subtraction must be used.
    const Step steps[] = {{1000, 0}, {3000, 0}, {3001, 1}, {5001, 1}, {6002, 2}, {0xFFFFFF00u, 3}, {0x100, 3}, {0xC00, 4}};
    for (const Step& step : steps) {
        g_fakeNow = step.now;
        sound->CheckDevice();
        EXPECT_EQ(g_connectedQueries, step.queries) << step.now;
    }
    // A device that reports itself connected leaves the ready flag and the voices as they were.
    EXPECT_EQ(sound->GetDeviceReady(), 1);
    EXPECT_EQ(system.m_nVoices2D, 8);
}

// ---- Voices on the null device.

class VoiceTest : public SoundSystemTest {
protected:
    void SetUp() override {
        SoundSystemTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be asked
        // for here before going on.
        if (HasFatalFailure()) return;
        // The table has to exist before StartSound reads it.
        WriteGroups(kColumns, RankedRows(22));
        WriteLongWave("quiet");
        StartSound();
    }
    // Group and looping are set before the caller's Play, because both decide what happens when no
    // voice is free.
    std::unique_ptr<CExoSoundSource> NewSource(uint8_t group, bool looping = false) {
        auto source = std::make_unique<CExoSoundSource>(CResRef("quiet"));
        source->SetPriorityGroup(group);
        source->SetLooping(looping);
        return source;
    }
};

// A smaller number is more important. A requester takes a slot only from an occupant with a
// strictly larger number, and among those from the largest.
TEST_F(VoiceTest, EvictsOnlyALessImportantOccupant) {
    struct Case {
        const char* name;
        std::vector<uint8_t> occupants;  // groups (= priority numbers) of the six 2-D slots
        uint8_t requester;
        int evicted;  // slot index, -1 for none
    };
    // In the first case requester 3 could displace any of 5, 9, 5, 5, 5, 5 and takes slot 1, the
    // 9. With a second 9 in slot 3 the earlier slot still goes.
    const Case cases[] = {
        {"largest number goes", {5, 9, 5, 5, 5, 5}, 3, 1},
        {"tie: the earlier slot", {5, 9, 5, 9, 5, 5}, 3, 1},
        {"all equal, more important requester", {5, 5, 5, 5, 5, 5}, 3, 0},
        {"equal priority is never evicted", {5, 5, 5, 5, 5, 5}, 5, -1},
        {"more important occupants stay", {2, 2, 2, 2, 2, 2}, 5, -1},
        {"only the one above the requester", {2, 2, 2, 2, 2, 7}, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<CExoSoundSource>> occupants;
        // Sources take free slots in order, so the index in occupants is also the slot index that
        // the checks below use.
        for (uint8_t group : c.occupants) {
            occupants.push_back(NewSource(group, true));
            occupants.back()->Play();
            ASSERT_EQ(occupants.back()->GetIsPlaying(), 1);
        }
        auto requester = NewSource(c.requester);
        requester->Play();
        for (size_t slot = 0; slot < occupants.size(); ++slot) {
            const bool evicted = static_cast<int>(slot) == c.evicted;
            EXPECT_EQ(occupants[slot]->GetIsPlaying(), evicted ? 0 : 1) << slot;
            // A looping victim waits for a voice.
            EXPECT_EQ(Of(*occupants[slot]).m_nListState,
                      evicted ? CExoSoundInternal::kListWaiting : CExoSoundInternal::kListPlaying);
        }
        EXPECT_EQ(requester->GetIsPlaying(), c.evicted >= 0 ? 1 : 0);
        if (c.evicted >= 0) {
            // The requester gets the very slot its victim lost, not just some free voice.
            EXPECT_EQ(Of(*requester).m_pVoice2D, &Internal().m_pVoices2D[c.evicted]);
        }
        // The requester does not loop, so a refusal leaves it on no list: it is dropped, not
        // retried.
        EXPECT_EQ(Of(*requester).m_nListState, c.evicted >= 0 ? CExoSoundInternal::kListPlaying
                                                              : CExoSoundInternal::kListNone);
    }
}

// Only two of the six slots are in use here, so it is the group limit, not a lack of voices, that
// stops the third source.
TEST_F(VoiceTest, FullGroupInterruptsItsMostRecentSourceOrRefuses) {
    for (int interrupt : {1, 0}) {
        // GetGroup returns the live group, so these changes take effect at the next Play without a
        // restart.
        CPriorityGroup& group = Internal().GetGroup(4);
        group.m_nMaxPlaying = 2;
        group.m_bInterrupt = interrupt;
        auto first = NewSource(4);
        auto second = NewSource(4);
        auto third = NewSource(4);
        first->Play();
        second->Play();
        third->Play();
        EXPECT_EQ(first->GetIsPlaying(), 1) << interrupt;
        // With interruption on, the newest source gives way and the oldest keeps playing, although
        // all three have the same priority.
        EXPECT_EQ(second->GetIsPlaying(), interrupt ? 0 : 1) << interrupt;
        EXPECT_EQ(third->GetIsPlaying(), interrupt ? 1 : 0) << interrupt;
        // The count is 2 either way: an interruption releases one place before it takes one, and a
        // refusal takes none.
        EXPECT_EQ(group.m_nPlaying, 2);
    }
}

// A waiting source is retried from Update under stricter rules than a direct Play: it may take a
// free place but never push another source out.
TEST_F(VoiceTest, RetriesNeverInterrupt) {
    CPriorityGroup& group = Internal().GetGroup(4);
    group.m_nMaxPlaying = 2;
    group.m_bInterrupt = 0;
    auto first = NewSource(4);
    auto second = NewSource(4);
    auto looping = NewSource(4, true);
    first->Play();
    second->Play();
    looping->Play();
    EXPECT_EQ(Of(*looping).m_nListState, CExoSoundInternal::kListWaiting);
    // From here on a direct Play in this group would displace the second source; the retry made by
    // Update must not.
    group.m_bInterrupt = 1;
    sound->Update();
    EXPECT_EQ(first->GetIsPlaying(), 1);
    EXPECT_EQ(second->GetIsPlaying(), 1);
    EXPECT_EQ(Of(*looping).m_nListState, CExoSoundInternal::kListWaiting);
    // A voice freed in the group lets the retry in.
    second->Stop();
    sound->Update();
    EXPECT_EQ(looping->GetIsPlaying(), 1);
    EXPECT_EQ(Of(*looping).m_nListState, CExoSoundInternal::kListPlaying);
}

TEST_F(VoiceTest, EndedSourcesLeaveThePlayingListAtTheNextUpdate) {
    auto source = NewSource(4);
    source->Play();
    ASSERT_NE(VoiceSource(*source), 0u);
    // Stops the OpenAL source directly, as if the wave had run out, so the sound system has not
    // yet heard of it.
    alSourceStop(VoiceSource(*source));
    sound->Update();
    EXPECT_EQ(Of(*source).m_nListState, CExoSoundInternal::kListNone);
    EXPECT_EQ(Of(*source).m_pVoice2D, nullptr);
    EXPECT_EQ(Internal().GetGroup(4).m_nPlaying, 0);
    // The voice must lose its owner as well as the source its voice, or the slot would stay taken
    // by a source that has ended.
    EXPECT_EQ(Internal().m_pVoices2D[0].m_pOwner, nullptr);
}

TEST_F(VoiceTest, LoopingPositionalSourceWaitsWhileOutOfRange) {
    auto source = NewSource(4, true);
    source->SetPositional(1);
    source->SetPosition(50.0f, 0.0f, 0.0f, 0.0f);  // group distance: at most 20
    // The source is 50 away from the listener at the origin, beyond the 20 of its group. Play
    // still returns the full length although nothing is heard yet.
    EXPECT_EQ(source->Play(), 30000u);
    EXPECT_EQ(Of(*source).m_nListState, CExoSoundInternal::kListWaiting);
    // At 45 the distance is 5, so the waiting source gets a 3-D voice at the next Update. Back at
    // 0 it is 50 and the voice is given up; at 40 it is 10 and the source plays again.
    sound->SetListenerPosition(45.0f, 0.0f, 0.0f);
    sound->Update();
    EXPECT_EQ(source->GetIsPlaying(), 1);
    EXPECT_NE(Of(*source).m_pVoice3D, nullptr);
    sound->SetListenerPosition(0.0f, 0.0f, 0.0f);
    sound->Update();
    EXPECT_EQ(source->GetIsPlaying(), 0);
    EXPECT_EQ(Of(*source).m_nListState, CExoSoundInternal::kListWaiting);
    sound->SetListenerPosition(40.0f, 0.0f, 0.0f);
    sound->Update();
    EXPECT_EQ(source->GetIsPlaying(), 1);
}

TEST_F(VoiceTest, GroupCountsFollowAGroupChangeWhilePlaying) {
    auto source = NewSource(4);
    source->Play();
    // The count has to move along with the source. Otherwise Stop would lower group 5, which never
    // counted it, and group 4 would stay one too high.
    source->SetPriorityGroup(5);
    EXPECT_EQ(Internal().GetGroup(4).m_nPlaying, 0);
    EXPECT_EQ(Internal().GetGroup(5).m_nPlaying, 1);
    source->Stop();
    EXPECT_EQ(Internal().GetGroup(5).m_nPlaying, 0);
}

TEST_F(VoiceTest, SourceWithoutAVoiceIsListedOnceUntilTheNextUpdate) {
    // Three 16-bit channels decode, but no buffer format takes them.
    WriteResource("three.wav", support::SilentPcmWave(3, 8000, 16, 8000));
    CExoSoundSource source(CResRef("three"));
    source.SetPriorityGroup(4);
    // The second Play finds the source already listed and must not add a second entry or raise the
    // group count to 2.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // 8000 samples at 8000 a second are 1000 ms; the length is known even though no voice
        // could be set up.
        EXPECT_EQ(source.Play(), 1000u);
        EXPECT_EQ(VoiceSource(source), 0u);
        EXPECT_EQ(Internal().m_lPlaying.Count(), 1u);
        EXPECT_EQ(Internal().GetGroup(4).m_nPlaying, 1);
    }
    // Having no voice, the source counts as ended, and Update takes it off the list and out of its
    // group.
    sound->Update();
    EXPECT_EQ(Internal().m_lPlaying.Count(), 0u);
    EXPECT_EQ(Internal().GetGroup(4).m_nPlaying, 0);
}

TEST_F(VoiceTest, ShutdownDetachesSourcesStillRegistered) {
    auto playing = NewSource(4);
    auto waiting = NewSource(4, true);
    playing->Play();
    // With one place, already taken, and no interruption, the looping source can only wait. This
    // gives shutdown one source on each list.
    Internal().GetGroup(4).m_nMaxPlaying = 1;
    Internal().GetGroup(4).m_bInterrupt = 0;
    waiting->Play();
    ASSERT_EQ(Of(*waiting).m_nListState, CExoSoundInternal::kListWaiting);
    StopSound();
    // The sources outlive the system, so shutdown must clear their pointer to it; later calls and
    // their destructors would otherwise reach freed memory.
    EXPECT_EQ(Of(*playing).m_pSystem, nullptr);
    EXPECT_EQ(Of(*waiting).m_pSystem, nullptr);
    EXPECT_EQ(Of(*playing).m_nListState, CExoSoundInternal::kListNone);
    // Later calls do nothing.
    EXPECT_EQ(playing->Play(), 30000u);
    // Play above still returned the wave's length, but without a system nothing starts.
    EXPECT_EQ(playing->GetIsPlaying(), 0);
    playing->SetVolume(50);
    playing->SetResRef(CResRef("other"), 0);
}

}  // namespace
}  // namespace krtest
