// The state of the sound system: device and context, voice pools, priority
// groups, volume categories, listener and the lists of sources and streams.
#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "exobase/exolinkedlist.h"
#include "exobase/exostring.h"
#include "veymath/vector.h"

class CExoSoundSourceInternal;
class CExoStreamingSoundSourceInternal;
class CExoSoundStreamThread;

// One voice of a pool. Its OpenAL source and buffer exist only while it has an owner.
struct CExoSoundVoice {
    CExoSoundSourceInternal* m_pOwner = nullptr;  // not owned; null when free
    ALuint m_nSource = 0;
    ALuint m_nBuffer = 0;
};

// One row of "PriorityGroups". A smaller priority number is more important.
struct CPriorityGroup {
    uint8_t m_nPriority = 0;
    uint8_t m_nVolume = 127;
    uint8_t m_nMaxPlaying = 255;
    uint8_t m_nPlaying = 0;  // sources of the group on the playing list
    int32_t m_bInterrupt = 1;
    float m_fMinDistance = 10.0f;
    float m_fMaxDistance = 20.0f;
    int16_t m_nFadeTime = 0;
    float m_fPlaybackVariance = 0.0f;
};

class CExoSoundInternal {
public:
    static constexpr uint8_t kMinVoices = 8;
    static constexpr uint8_t kMaxVoices = 64;
    static constexpr uint32_t kDeviceCheckIntervalMs = 3000;
    static constexpr uint8_t kListNone = 0;
    static constexpr uint8_t kListPlaying = 1;
    static constexpr uint8_t kListWaiting = 2;

    // Reads the priority groups; Init opens the device and starts the streaming thread.
    CExoSoundInternal();
    // Shuts down when still initialised; stops and joins the streaming thread.
    ~CExoSoundInternal();
    CExoSoundInternal(const CExoSoundInternal&) = delete;
    CExoSoundInternal& operator=(const CExoSoundInternal&) = delete;

    void Init(uint8_t voices2D, uint8_t voices3D, const CExoString& providerName);
    // Detaches every source and stream, stops the thread, frees the voices,
    // destroys the context and closes the device.
    void Shutdown();

    CExoSoundVoice* FindVoice3D(uint8_t group);
    CExoSoundVoice* FindVoice2D(uint8_t group);
    void InterruptGroup(uint8_t group);
    void AddPlaying(CExoSoundSourceInternal* source);
    CExoLinkedListPosition RemovePlaying(CExoSoundSourceInternal* source);
    void AddWaiting(CExoSoundSourceInternal* source);
    CExoLinkedListPosition RemoveWaiting(CExoSoundSourceInternal* source);
    void ReapplyVolumes();
    // Logs a pending OpenAL error; only while a context exists.
    void CheckALError();
    void Update();
    void CheckDevice();
    void SetListenerPosition(const Vector& position);
    void SetListenerOrientation(const Vector& at, const Vector& up);

    // The group of an index; an index the table lacks gets a default group
    // (priority 255) of its own.
    CPriorityGroup& GetGroup(uint8_t index);
    float CategoryVolume(uint8_t group) const;

    void SetMusicVolume(float volume);
    void SetSoundFXVolume(float volume);
    void SetVoiceVolume(float volume);
    void Set2D3DBias(float bias);
    void SetEnvironmentEffectsLevel(float level);

    // Sources and streams created against this system, detached at shutdown.
    void Attach(CExoSoundSourceInternal* source) { m_lAttachedSources.insert(source); }
    void Detach(CExoSoundSourceInternal* source) { m_lAttachedSources.erase(source); }
    void Attach(CExoStreamingSoundSourceInternal* stream) { m_lAttachedStreams.insert(stream); }
    void Detach(CExoStreamingSoundSourceInternal* stream) { m_lAttachedStreams.erase(stream); }

    // Test seams. The clock defaults to the base library's millisecond tick;
    // the connected query to ALC_CONNECTED (a null device counts as gone).
    using ClockFunction = uint32_t (*)();
    using ConnectedQuery = bool (*)(ALCdevice*);
    static ClockFunction s_pfnClock;
    static ConnectedQuery s_pfnDeviceConnected;
    // When false, systems start no streaming thread; tests serve by hand.
    static std::atomic<bool> s_bStartStreamThread;
    // The program-wide time of the last device check that went on.
    static std::atomic<uint32_t> s_nLastDeviceCheck;
    static bool IsDeviceConnected(ALCdevice* device);

    CExoLinkedList<CExoStreamingSoundSourceInternal> m_lStreams;  // user-interface thread only
    CExoLinkedList<CExoSoundSourceInternal> m_lPlaying;  // head: most recently started
    CExoLinkedList<CExoSoundSourceInternal> m_lWaiting;
    CExoSoundVoice* m_pVoices3D = nullptr;  // owned, m_nVoices3D slots
    CExoSoundVoice* m_pVoices2D = nullptr;  // owned, m_nVoices2D slots
    ALCcontext* m_hContext = nullptr;
    ALCdevice* m_pDevice = nullptr;
    CExoString m_sProviderName;
    int32_t m_bInitialised = 0;
    Vector m_vListenerPosition;
    Vector m_vListenerAt;
    Vector m_vListenerUp;
    CPriorityGroup* m_pPriorityGroups = nullptr;  // owned, m_nGroupCount rows; null without table
    uint8_t m_nGroupCount = 0;
    uint8_t m_nVoices2D = 0;
    uint8_t m_nVoices3D = 0;
    // Read by the streaming thread when it rebuilds a source.
    std::atomic<float> m_fMusicVolume{0.75f};
    std::atomic<float> m_fSoundFXVolume{0.75f};
    std::atomic<float> m_fVoiceVolume{0.75f};
    float m_f2D3DBias = 1.0f;
    float m_fEnvironmentEffectsLevel = 0.6f;
    uint8_t m_nEnvironment = 0;
    int32_t m_bEnvironmentEffects = 0;
    std::atomic<int32_t> m_bDeviceReady{0};

    std::unique_ptr<CExoSoundStreamThread> m_pStreamThread;

private:
    void ReadPriorityGroups();
    void OpenDevice(uint8_t voices2D, uint8_t voices3D, const CExoString& providerName);
    CExoSoundVoice* FindVoice(CExoSoundVoice* slots, int count, uint8_t group);
    void StopForVoiceLoss(CExoSoundSourceInternal* source);
    void FreeVoices(CExoSoundVoice*& slots, uint8_t count);

    std::array<CPriorityGroup, 256> m_aDefaultGroups;
    std::unordered_set<CExoSoundSourceInternal*> m_lAttachedSources;
    std::unordered_set<CExoStreamingSoundSourceInternal*> m_lAttachedStreams;
};

// 16-bit sample of a float: saturated at the limits, else truncated toward zero.
int16_t ClampToInt16(float value);
// NaN becomes 0.0, then the value is clamped.
float ClampVolume(float value, float low, float high);
