/*
 * Opens the OpenAL output and lends a fixed set of voice slots to sound sources, judged by the
 * priority of their groups. A source that gets a slot fills it itself and is then put on the
 * playing list; a looping source that loses its voice or is refused one goes to the waiting list.
 * Update clears out finished sounds and then retries the waiting ones, while CheckDevice replaces
 * device and context when the output has gone. The stream thread works in the same context, so
 * CheckDevice swaps it under that thread's lock, and Shutdown stops the thread before the context
 * is destroyed.
 */
#include "sound/exosound_internal.h"

#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "exobase/c2da.h"
#include "exobase/exobase.h"
#include "exobase/exodebug.h"
#include "exobase/exotimers.h"
#include "plat/sys/clock.h"
#include "sound/exosoundsource_internal.h"
#include "sound/exostreamingsoundsource_internal.h"

namespace {

// Both threads write OpenAL errors to the one log.
std::mutex g_logMutex;

// CheckDevice uses this value in a difference, so the point where the clock starts hardly matters.
// The system tick stands in while the base object or its timers do not exist.
uint32_t BaseMilliseconds() {
    if (g_pExoBase != nullptr && g_pExoBase->Timers) return g_pExoBase->Timers->GetMilliseconds();
    return plat::sys::GetTickCount();
}

// A request outside the limits is moved to the nearer one, so asking for 0 voices gives
// kMinVoices.
uint8_t ClampVoiceCount(uint8_t requested) {
    return std::clamp(requested, CExoSoundInternal::kMinVoices, CExoSoundInternal::kMaxVoices);
}

}  // namespace

// The range tests come before the cast because casting a float that does not fit is undefined
// behaviour. 40000.0 gives 32767 and -1.9 gives -1. NaN fails both comparisons and is caught by
// the third test.
int16_t ClampToInt16(float value) {
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    if (std::isnan(value)) return 0;
    return static_cast<int16_t>(value);  // truncates toward zero
}

// NaN compares false with both limits, so std::clamp would hand it back unchanged; it becomes 0
// first. With the limits 0.1 and 1.9 a NaN therefore ends as 0.1.
float ClampVolume(float value, float low, float high) {
    if (std::isnan(value)) value = 0.0f;
    return std::clamp(value, low, high);
}

// While null, CheckDevice takes its time from BaseMilliseconds. The hook below works likewise:
// while null, OpenAL itself is asked.
CExoSoundInternal::ClockFunction CExoSoundInternal::s_pfnClock = nullptr;
CExoSoundInternal::ConnectedQuery CExoSoundInternal::s_pfnDeviceConnected = nullptr;
// Read once per Init; clearing it later does not stop a thread that already runs.
std::atomic<bool> CExoSoundInternal::s_bStartStreamThread{true};
std::atomic<uint32_t> CExoSoundInternal::s_nLastDeviceCheck{0};

// A hook, when set, decides alone and is also handed a null device. Otherwise a failed query
// counts as disconnected, because the result starts at 0.
bool CExoSoundInternal::IsDeviceConnected(ALCdevice* device) {
    if (s_pfnDeviceConnected != nullptr) return s_pfnDeviceConnected(device);
    if (device == nullptr) return false;
    ALCint connected = 0;  // left untouched when the query fails
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    return connected != 0;
}

CExoSoundInternal::CExoSoundInternal() {
    // A larger number means less important. At 255 a group without a table row can never take a
    // voice from another source, since no priority exceeds 255, and is among the first to lose its
    // own.
    for (CPriorityGroup& group : m_aDefaultGroups) group.m_nPriority = 255;
    ReadPriorityGroups();
    // The thread object exists even if it is never started, because ReapplyVolumes and CheckDevice
    // take its lock without a null test.
    m_pStreamThread = std::make_unique<CExoSoundStreamThread>(this);
}

// The group array goes last: Shutdown stops the attached sources, and taking a playing one off its
// list still lowers the count in its group.
CExoSoundInternal::~CExoSoundInternal() {
    Shutdown();
    m_pStreamThread.reset();
    delete[] m_pPriorityGroups;
}

// When the table does not load or has no rows, the pointer stays null and GetGroup falls back to
// the default groups.
void CExoSoundInternal::ReadPriorityGroups() {
    C2DA table(CResRef("PriorityGroups"));
    if (!table.Load()) return;
    m_nGroupCount = static_cast<uint8_t>(table.m_nNumRows);
    if (m_nGroupCount == 0) return;
    m_pPriorityGroups = new CPriorityGroup[m_nGroupCount];
    for (int row = 0; row < m_nGroupCount; ++row) {
        CPriorityGroup& group = m_pPriorityGroups[row];
        // GetInteger and GetFloat always write their out value: read into a
        // temporary and keep the default unless the cell holds a value.
        int32_t number = 0;
        if (table.GetInteger(row, CExoString("Priority"), number)) group.m_nPriority = static_cast<uint8_t>(number);
        if (table.GetInteger(row, CExoString("Volume"), number)) group.m_nVolume = static_cast<uint8_t>(number);
        if (table.GetInteger(row, CExoString("MaxPlaying"), number)) group.m_nMaxPlaying = static_cast<uint8_t>(number);
        if (table.GetInteger(row, CExoString("Interrupt"), number)) group.m_bInterrupt = number;
        if (table.GetInteger(row, CExoString("FadeTime"), number)) group.m_nFadeTime = static_cast<int16_t>(number);
        // The columns cross over: the distance of maximum volume is the minimum distance.
        float nearDistance = 0.0f;
        float farDistance = 0.0f;
        // Both cells must hold a value. With one missing, both defaults stay, so a distance from
        // the table is never paired with a default one.
        if (table.GetFloat(row, CExoString("MaxVolumeDist"), nearDistance) &&
            table.GetFloat(row, CExoString("MinVolumeDist"), farDistance)) {
            group.m_fMinDistance = nearDistance;
            group.m_fMaxDistance = farDistance;
        }
        float variance = 0.0f;
        if (table.GetFloat(row, CExoString("PlaybackVariance"), variance))
            group.m_fPlaybackVariance = ClampVolume(variance, 0.0f, 1.0f);
    }
}

// A failed open is not reported to the caller. It shows in m_bInitialised staying 0, which makes
// voice searches, updates and listener calls return early.
void CExoSoundInternal::Init(uint8_t voices2D, uint8_t voices3D, const CExoString& providerName) {
    OpenDevice(voices2D, voices3D, providerName);
    // Started once the state it reads is set; without a device it serves nothing.
    if (s_bStartStreamThread.load()) m_pStreamThread->Start();
}

// The provider name is ignored and the default device is opened. Device and context are stored
// once both exist, so a failure on the way leaves those members untouched.
void CExoSoundInternal::OpenDevice(uint8_t voices2D, uint8_t voices3D, const CExoString&) {
    m_sProviderName = CExoString();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr) {
        alcCloseDevice(device);
        return;
    }
    // OpenAL calls act on the current context, so this must come before the distance model is set.
    alcMakeContextCurrent(context);
    m_pDevice = device;
    m_hContext = context;
    m_nVoices3D = ClampVoiceCount(voices3D);
    m_nVoices2D = ClampVoiceCount(voices2D);
    // The slots start empty. A source and buffer are generated when a sound starts, and a source
    // name of 0 marks a slot without them.
    m_pVoices3D = new CExoSoundVoice[m_nVoices3D];
    m_pVoices2D = new CExoSoundVoice[m_nVoices2D];
    m_bInitialised = 1;
    // The first device check may come late (the tick can start near 0), and
    // streams started before it need a source.
    m_bDeviceReady = 1;
    // The gain of a 3-D voice falls in a straight line and, with OpenAL's default rolloff of 1,
    // reaches zero at its maximum distance. That is also where InRange starts to refuse a source,
    // so the cut is not heard.
    alDistanceModel(AL_LINEAR_DISTANCE_CLAMPED);
    CheckALError();
}

// The pointer is taken by reference so that it can be nulled; a later call for the same array then
// returns at once.
void CExoSoundInternal::FreeVoices(CExoSoundVoice*& slots, uint8_t count) {
    if (slots == nullptr) return;
    for (int index = 0; index < count; ++index) {
        CExoSoundVoice& voice = slots[index];
        if (voice.m_nSource != 0 && m_hContext != nullptr) {
            alSourceStop(voice.m_nSource);
            // OpenAL refuses to delete a buffer that a source still uses, so the source lets go of
            // it first.
            alSourcei(voice.m_nSource, AL_BUFFER, 0);
            alDeleteSources(1, &voice.m_nSource);
            alDeleteBuffers(1, &voice.m_nBuffer);
            CheckALError();
        }
        voice = CExoSoundVoice();
    }
    delete[] slots;
    slots = nullptr;
}

// The loops take the first entry anew each time because detaching removes it from the collection.
// Sources are detached while m_bInitialised is still set, since Stop deletes their OpenAL names
// only then. Arrays, context and device are nulled once freed, so the destructor's call after an
// explicit shutdown skips them.
void CExoSoundInternal::Shutdown() {
    // Streams first, so the thread serves none of them; then the thread stops
    // before the context it uses goes away.
    while (!m_lAttachedStreams.empty()) (*m_lAttachedStreams.begin())->DetachFromSystem();
    if (m_pStreamThread) m_pStreamThread->StopAndJoin();
    while (!m_lAttachedSources.empty()) (*m_lAttachedSources.begin())->DetachFromSystem();
    FreeVoices(m_pVoices3D, m_nVoices3D);
    FreeVoices(m_pVoices2D, m_nVoices2D);
    if (m_hContext != nullptr) {
        // A context must not be current when it is destroyed, and a device can be closed only
        // after its contexts are gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_hContext);
        m_hContext = nullptr;
        m_bInitialised = 0;
        m_sProviderName = CExoString();
    }
    if (m_pDevice != nullptr) {
        alcCloseDevice(m_pDevice);
        m_pDevice = nullptr;
    }
    m_bDeviceReady = 0;
}

// Returns a reference because callers change the playing count through it. Indexes beyond the
// table get a default entry of their own, so their counts do not mix.
CPriorityGroup& CExoSoundInternal::GetGroup(uint8_t index) {
    if (m_pPriorityGroups != nullptr && index < m_nGroupCount) return m_pPriorityGroups[index];
    return m_aDefaultGroups[index];
}

// These numbers are rows of the priority table and must stay in step with it. A new source starts
// in group 21 and so follows the sound effects volume.
float CExoSoundInternal::CategoryVolume(uint8_t group) const {
    if (group == 1) return m_fMusicVolume.load();
    if (group == 6 || group == 7 || group == 14 || group == 15) return m_fVoiceVolume.load();
    return m_fSoundFXVolume.load();
}

// A free slot wins at once, even after a possible victim was seen, because nothing is stopped
// until the loop ends. For a requester of priority 5 and owners of 5, 9, 12 and 12, the third slot
// is taken; if all owners had 5, the result is null. The slot is not reserved: it counts as taken
// once StartVoice sets its owner.
CExoSoundVoice* CExoSoundInternal::FindVoice(CExoSoundVoice* slots, int count, uint8_t group) {
    if (!m_bInitialised || slots == nullptr) return nullptr;
    const uint8_t requester = GetGroup(group).m_nPriority;
    CExoSoundVoice* victim = nullptr;
    // An int, so that -1 lies below every 8-bit priority.
    int victimPriority = -1;
    for (int index = 0; index < count; ++index) {
        CExoSoundVoice& voice = slots[index];
        if (voice.m_pOwner == nullptr) return &voice;
        const uint8_t priority = GetGroup(voice.m_pOwner->m_nGroup).m_nPriority;
        // Strictly larger than both the requester and the best so far: ties keep the earlier slot.
        if (priority > requester && priority > victimPriority) {
            victim = &voice;
            victimPriority = priority;
        }
    }
    if (victim == nullptr) return nullptr;
    // Stopping the owner also empties its slot, so the caller receives it blank.
    StopForVoiceLoss(victim->m_pOwner);
    return victim;
}

CExoSoundVoice* CExoSoundInternal::FindVoice3D(uint8_t group) { return FindVoice(m_pVoices3D, m_nVoices3D, group); }

// The last two 2-D slots are never handed out.
CExoSoundVoice* CExoSoundInternal::FindVoice2D(uint8_t group) {
    // The subtraction is done in int. With 16 slots the search covers 0 to 13, and a count of 2 or
    // less gives an empty search and null.
    return FindVoice(m_pVoices2D, m_nVoices2D - 2, group);
}

void CExoSoundInternal::StopForVoiceLoss(CExoSoundSourceInternal* source) {
    // Stop has to come first: it takes the source off whichever list it is on and would undo the
    // waiting entry. Sounds that do not loop simply end here.
    source->Stop();
    if (source->m_bLooping) AddWaiting(source);
}

// New entries go to the head of the playing list, so this stops the group's most recently started
// sound. It must return straight after, because the node under the walk has been removed.
void CExoSoundInternal::InterruptGroup(uint8_t group) {
    CExoLinkedListPosition position = m_lPlaying.GetHeadPos();
    while (position != nullptr) {
        CExoSoundSourceInternal* source = m_lPlaying.GetAtPos(position);
        if (source->m_nGroup == group) {
            StopForVoiceLoss(source);
            return;
        }
        m_lPlaying.GetNext(position);
    }
}

// The source must not be on a list already, since its stored position is overwritten and the old
// node could no longer be found.
void CExoSoundInternal::AddPlaying(CExoSoundSourceInternal* source) {
    source->m_pListPosition = m_lPlaying.AddHead(source);
    source->m_nListState = kListPlaying;
    ++GetGroup(source->m_nGroup).m_nPlaying;
}

CExoLinkedListPosition CExoSoundInternal::RemovePlaying(CExoSoundSourceInternal* source) {
    CExoLinkedListPosition position = source->m_pListPosition;
    if (source->m_nListState != kListPlaying || position == nullptr) return nullptr;
    // The successor is read before the node is removed, so that Update can go on walking. A null
    // result means either the end of the list or a source that was not on it.
    CExoLinkedListPosition next = position->pNext;
    m_lPlaying.Remove(position);
    source->m_nListState = kListNone;
    source->m_pListPosition = nullptr;
    CPriorityGroup& group = GetGroup(source->m_nGroup);
    if (group.m_nPlaying > 0) --group.m_nPlaying;
    return next;
}

// A waiting source is not counted in its group and holds no voice, so it takes no room from
// others.
void CExoSoundInternal::AddWaiting(CExoSoundSourceInternal* source) {
    source->m_pListPosition = m_lWaiting.AddHead(source);
    source->m_nListState = kListWaiting;
}

CExoLinkedListPosition CExoSoundInternal::RemoveWaiting(CExoSoundSourceInternal* source) {
    CExoLinkedListPosition position = source->m_pListPosition;
    if (source->m_nListState != kListWaiting || position == nullptr) return nullptr;
    CExoLinkedListPosition next = position->pNext;
    m_lWaiting.Remove(position);
    source->m_nListState = kListNone;
    source->m_pListPosition = nullptr;
    return next;
}

// Passing true recomputes the gain and leaves the stored volume alone. Before Init nothing is
// applied, but the new category volumes are kept and used when a sound starts.
void CExoSoundInternal::ReapplyVolumes() {
    if (!m_bInitialised) return;
    {
        CExoStreamLock lock(m_pStreamThread->m_cLock);
        CExoLinkedListPosition position = m_lStreams.GetHeadPos();
        while (position != nullptr) {
            CExoStreamingSoundSourceInternal* stream = m_lStreams.GetAtPos(position);
            stream->SetVolume(stream->m_nVolume, true);
            m_lStreams.GetNext(position);
        }
    }
    CExoLinkedListPosition position = m_lPlaying.GetHeadPos();
    while (position != nullptr) {
        CExoSoundSourceInternal* source = m_lPlaying.GetAtPos(position);
        source->SetVolume(source->m_nVolume, true);
        m_lPlaying.GetNext(position);
    }
}

void CExoSoundInternal::CheckALError() {
    if (m_hContext == nullptr) return;
    // Reading the error also clears it, so a logged value belongs to some call since the previous
    // check. It is printed in decimal: AL_INVALID_VALUE, 0xA003, appears as 40963.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR) return;
    std::lock_guard<std::mutex> guard(g_logMutex);
    if (g_pExoBase == nullptr || !g_pExoBase->Log) return;
    CExoString line;
    line.Format("Error: %d\n", static_cast<int>(error));
    g_pExoBase->Log->WriteToLogFile(line);
    g_pExoBase->Log->FlushLogFile();
}

// The playing list is cleaned first so that freed voices and group places can go to waiting
// sources in the same call.
void CExoSoundInternal::Update() {
    if (!m_bInitialised || m_hContext == nullptr) return;
    CExoLinkedListPosition position = m_lPlaying.GetHeadPos();
    while (position != nullptr) {
        CExoSoundSourceInternal* source = m_lPlaying.GetAtPos(position);
        // This also catches a source whose voice could not be started, as it has no OpenAL source
        // to ask.
        if (!source->IsPlaying()) {
            // The source is unlisted here rather than by Stop, which would remove the node and
            // lose the way to the next one.
            position = RemovePlaying(source);
            source->Stop();
        } else if (!source->InRange()) {
            position = RemovePlaying(source);
            StopForVoiceLoss(source);
        } else {
            m_lPlaying.GetNext(position);
        }
    }
    position = m_lWaiting.GetHeadPos();
    while (position != nullptr) {
        CExoSoundSourceInternal* source = m_lWaiting.GetAtPos(position);
        // The retry may move this source to the playing list; new waiting
        // entries go to the head, behind the walk.
        CExoLinkedListPosition next = position->pNext;
        // As a retry it may not interrupt its own group. Otherwise two looping sounds at the
        // group's limit would push each other out on every update.
        source->Play(true);
        position = next;
    }
}

void CExoSoundInternal::CheckDevice() {
    if (!m_bInitialised || m_hContext == nullptr) return;
    const uint32_t now = s_pfnClock != nullptr ? s_pfnClock() : BaseMilliseconds();
    // Unsigned subtraction survives the wrap of the tick: from 0xFFFFFF00 to 0x100 it gives 512
    // ms.
    if (static_cast<uint32_t>(now - s_nLastDeviceCheck.load()) <= kDeviceCheckIntervalMs) return;
    s_nLastDeviceCheck = now;
    m_bDeviceReady = 1;
    if (IsDeviceConnected(alcGetContextsDevice(m_hContext))) return;
    m_bDeviceReady = 0;

    // The voices' OpenAL names die with the old context: free them now; looping sounds wait.
    while (CExoSoundSourceInternal* source = m_lPlaying.GetHead()) {
        // Taking the head off the list is what ends this loop. Update later starts the looping
        // sounds in whichever context is then in use.
        RemovePlaying(source);
        StopForVoiceLoss(source);
    }
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) return;
    // The newly opened device can be dead too. The old context is then kept, the ready flag stays
    // 0 and another attempt follows after the interval.
    if (!IsDeviceConnected(device)) {
        alcCloseDevice(device);
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr) {
        alcCloseDevice(device);
        return;
    }
    ALCcontext* oldContext = m_hContext;
    ALCdevice* oldDevice = m_pDevice;
    {
        // The thread rebuilds every stream's source in the new context.
        CExoStreamLock lock(m_pStreamThread->m_cLock);
        alcMakeContextCurrent(context);
        m_hContext = context;
        m_pDevice = device;
        // Must happen under the same lock as the swap, or the thread could use a name from the old
        // context in the new one.
        m_pStreamThread->ForgetOpenALNames();
    }
    alcDestroyContext(oldContext);
    if (oldDevice != nullptr) alcCloseDevice(oldDevice);
}

// The stored position also serves InRange. An unchanged position costs no OpenAL call, and a call
// before Init is dropped, not remembered.
void CExoSoundInternal::SetListenerPosition(const Vector& position) {
    if (!m_bInitialised) return;
    if (position == m_vListenerPosition) return;
    m_vListenerPosition = position;
    const ALfloat values[3] = {position.x, position.y, position.z};
    alListenerfv(AL_POSITION, values);
    CheckALError();
}

// OpenAL takes both vectors in one call, at first and then up, so a change in either sends all six
// numbers.
void CExoSoundInternal::SetListenerOrientation(const Vector& at, const Vector& up) {
    if (!m_bInitialised) return;
    if (at == m_vListenerAt && up == m_vListenerUp) return;
    m_vListenerAt = at;
    m_vListenerUp = up;
    const ALfloat values[6] = {at.x, at.y, at.z, up.x, up.y, up.z};
    alListenerfv(AL_ORIENTATION, values);
    CheckALError();
}

// Streams and playing sources are all recomputed, whatever their category; each picks its own
// volume by group.
void CExoSoundInternal::SetMusicVolume(float volume) {
    m_fMusicVolume = ClampVolume(volume, 0.0f, 1.0f);
    ReapplyVolumes();
}

void CExoSoundInternal::SetSoundFXVolume(float volume) {
    m_fSoundFXVolume = ClampVolume(volume, 0.0f, 1.0f);
    ReapplyVolumes();
}

void CExoSoundInternal::SetVoiceVolume(float volume) {
    m_fVoiceVolume = ClampVolume(volume, 0.0f, 1.0f);
    ReapplyVolumes();
}

// Voices already playing keep their gain until it is next computed.
void CExoSoundInternal::Set2D3DBias(float bias) { m_f2D3DBias = ClampVolume(bias, 0.1f, 1.9f); }

void CExoSoundInternal::SetEnvironmentEffectsLevel(float level) {
    // Exactly -1 passes through as a special value, while other negative levels become 0, as -0.5
    // does.
    m_fEnvironmentEffectsLevel = level == -1.0f ? -1.0f : ClampVolume(level, 0.0f, 1.0f);
    ReapplyVolumes();
}
