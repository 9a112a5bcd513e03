// The state of one music or ambience stream and the thread that refills the
// queued buffers of every registered stream.
#pragma once

#include <AL/al.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "exobase/exocriticalsection.h"
#include "exobase/exofile.h"
#include "exobase/exolinkedlist.h"
#include "exobase/exostring.h"
#include "plat/mp3/mp3.h"

class CExoSoundInternal;

class CExoStreamingSoundSourceInternal {
public:
    static constexpr int kBufferCount = 10;
    static constexpr uint32_t kAmbienceChunkBytes = 4096;
    static constexpr int kAmbienceRate = 44100;
    static constexpr uint16_t kKindMusic = 8;

    explicit CExoStreamingSoundSourceInternal(CExoSoundInternal* system);
    ~CExoStreamingSoundSourceInternal();
    CExoStreamingSoundSourceInternal(const CExoStreamingSoundSourceInternal&) = delete;
    CExoStreamingSoundSourceInternal& operator=(const CExoStreamingSoundSourceInternal&) = delete;

    int32_t Play(const CResRef& name, uint16_t kind);
    void Stop();
    bool IsPlaying() const;
    void SetLooping(int32_t looping);
    void SetVolume(uint8_t volume, bool applyOnly);
    void Load(const CExoString& path);
    // Fills one buffer and queues it; false when no data was left. Under the stream-list lock.
    bool FillBuffer(ALuint buffer);
    void DetachFromSystem();

    // Under the stream-list lock: the names belong to the current context.
    ALuint m_nSource = 0;
    ALuint m_aBuffers[kBufferCount] = {};
    std::unique_ptr<uint8_t[]> m_pPayload;
    std::unique_ptr<plat::mp3::Library> m_pMp3Library;
    std::unique_ptr<plat::mp3::Decoder> m_pMp3Decoder;
    std::unique_ptr<plat::mp3::FrameIterator> m_pMp3Iterator;
    uint32_t m_nPayloadSize = 0;
    uint32_t m_nReadPosition = 0;
    std::vector<uint8_t> m_aAmbience;  // 16-bit stereo at 44100 Hz, counted against the budget
    bool m_bAmbienceCharged = false;
    std::unique_ptr<CExoFile> m_pFile;  // the file last opened, kept until the next load
    uint16_t m_nKind = 0;
    CResRef m_cResRef;
    CExoString m_sPath;
    std::atomic<int32_t> m_bLooping{0};
    uint8_t m_nVolume = 127;  // under the stream-list lock once attached
    CExoSoundInternal* m_pSystem;  // not owned; null once detached
    CExoLinkedListPosition m_pSystemListPosition = nullptr;
    CExoLinkedListPosition m_pThreadListPosition = nullptr;  // under the stream-list lock

private:
    void FreeData();
    bool LoadMusic();
    bool LoadAmbience();
    bool FillMusic(ALuint buffer);
    bool FillAmbience(ALuint buffer);
};

class CExoSoundStreamThread {
public:
    explicit CExoSoundStreamThread(CExoSoundInternal* system);
    // Stops and joins the thread.
    ~CExoSoundStreamThread();
    CExoSoundStreamThread(const CExoSoundStreamThread&) = delete;
    CExoSoundStreamThread& operator=(const CExoSoundStreamThread&) = delete;

    void Start();
    void StopAndJoin();
    // Registers the stream with a new source and ten filled buffers; 0 when
    // the device is not ready.
    ALuint AddStream(CExoStreamingSoundSourceInternal* stream);
    void RemoveStream(CExoStreamingSoundSourceInternal* stream);
    // One serving pass over every stream (what the thread runs every 10 ms).
    void ServeAll();
    // Forgets every stream's OpenAL names after a context switch; under the lock.
    void ForgetOpenALNames();
    // How many serving passes the thread has run.
    uint64_t Passes() const { return m_nPasses.load(); }

    CExoCriticalSection m_cLock;  // the stream-list lock; re-entrant
    CExoLinkedList<CExoStreamingSoundSourceInternal> m_lStreams;

private:
    void Run();
    void ServeStream(CExoStreamingSoundSourceInternal* stream);
    void CreateSourceAndBuffers(CExoStreamingSoundSourceInternal* stream);

    CExoSoundInternal* m_pSystem;  // not owned: the system that owns this thread
    std::atomic<bool> m_bStop{false};
    std::atomic<size_t> m_nStreams{0};  // how many streams the list holds
    std::atomic<uint64_t> m_nPasses{0};
    std::mutex m_mWake;
    std::condition_variable m_cvWake;
    std::thread m_cThread;
};

// Serialises the lock-guarded sections of a scope.
class CExoStreamLock {
public:
    explicit CExoStreamLock(CExoCriticalSection& lock) : m_rLock(lock) { m_rLock.EnterCriticalSection(); }
    ~CExoStreamLock() { m_rLock.LeaveCriticalSection(); }
    CExoStreamLock(const CExoStreamLock&) = delete;
    CExoStreamLock& operator=(const CExoStreamLock&) = delete;

private:
    CExoCriticalSection& m_rLock;
};
