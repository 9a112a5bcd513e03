/*
 * Plays one piece of music or ambience through OpenAL by keeping a queue of small buffers filled
 * from data held in memory. Play loads the file, and a successful Load hands the object to the
 * stream thread's list, where it gets a source and ten buffers that are refilled as they finish
 * playing. The calling thread and the stream thread share the source, the buffer names and that
 * list under m_cLock. Sample data may be replaced or freed only while the stream is off the list,
 * which is why Play and the destructor call Stop first.
 */
#include "sound/exostreamingsoundsource.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "sound/exosound.h"
#include "sound/exosound_internal.h"
#include "sound/exostreamingsoundsource_internal.h"

// ---- Front end.

CExoStreamingSoundSource::CExoStreamingSoundSource()
    : m_pcExoStreamingSoundSourceInternal(new CExoStreamingSoundSourceInternal(
          g_pExoSound ? g_pExoSound->m_pcExoSoundInternal : nullptr)) {}

CExoStreamingSoundSource::~CExoStreamingSoundSource() { delete m_pcExoStreamingSoundSourceInternal; }

int32_t CExoStreamingSoundSource::Play(const CResRef& name, uint16_t kind) {
    return m_pcExoStreamingSoundSourceInternal->Play(name, kind);
}
void CExoStreamingSoundSource::Stop() { m_pcExoStreamingSoundSourceInternal->Stop(); }
int32_t CExoStreamingSoundSource::IsPlaying() const {
    return m_pcExoStreamingSoundSourceInternal->IsPlaying() ? 1 : 0;
}
CResRef CExoStreamingSoundSource::GetResRef() const { return m_pcExoStreamingSoundSourceInternal->m_cResRef; }
void CExoStreamingSoundSource::SetLooping(int32_t looping) { m_pcExoStreamingSoundSourceInternal->SetLooping(looping); }
void CExoStreamingSoundSource::SetVolume(uint8_t volume) {
    m_pcExoStreamingSoundSourceInternal->SetVolume(volume, false);
}

// ---- Internal object.

namespace {

// Exactly eight characters with no terminating zero, so sizeof gives the number of bytes to read
// and compare.
constexpr char kSmuSignature[8] = {'S', 'M', 'U', ' ', 'V', '1', '.', '0'};

// A name from the game's tables must stay inside its alias folder.
bool IsPlainName(const CExoString& name) {
    // The name is put behind a prefix such as MUSIC:, so separators and a further colon are
    // refused. Two dots in a row are refused anywhere, so "a..b" fails just as "../b" does.
    return name.Find('/') < 0 && name.Find('\\') < 0 && name.Find(CExoString("..")) < 0 && name.Find(':') < 0;
}

// Pattern "MUSIC:%s" and name "theme" give "MUSIC:theme", which the alias list then resolves
// together with the kind. An empty result means no path, and Load treats it as nothing to open.
CExoString ResolveStreamPath(const char* pattern, const CExoString& name, uint16_t kind) {
    if (g_pExoBase == nullptr || !g_pExoBase->Aliases) return CExoString();
    CExoString aliasName;
    aliasName.Format(pattern, name.Text());
    return g_pExoBase->Aliases->ResolveFileName(aliasName, kind);
}

}  // namespace

// With a null system the object only keeps its settings: Play records name and kind and returns 0,
// and Stop does nothing.
CExoStreamingSoundSourceInternal::CExoStreamingSoundSourceInternal(CExoSoundInternal* system) : m_pSystem(system) {
    if (m_pSystem != nullptr) m_pSystem->Attach(this);
}

// The order matters: Stop takes the stream off the thread's list, so no refill can be reading the
// payload or the ambience data when FreeData releases them. After DetachFromSystem the system is
// null, and only FreeData still has work to do.
CExoStreamingSoundSourceInternal::~CExoStreamingSoundSourceInternal() {
    Stop();
    if (m_pSystem != nullptr) m_pSystem->Detach(this);
    FreeData();
}

void CExoStreamingSoundSourceInternal::DetachFromSystem() {
    // Stop reaches the thread through m_pSystem, so it must run before the pointer is cleared. The
    // loaded data stays until the object is destroyed.
    Stop();
    if (m_pSystem != nullptr) m_pSystem->Detach(this);
    m_pSystem = nullptr;
}

// Tries the install folder first and the ordinary folder second. Load returns nothing, so success
// is read from m_nSource, which stays 0 unless AddStream created a source. Name and kind are
// stored before the checks that can fail.
int32_t CExoStreamingSoundSourceInternal::Play(const CResRef& name, uint16_t kind) {
    // Off the thread first: the kind decides how the thread fills.
    Stop();
    m_cResRef = name;
    m_nKind = kind;
    if (m_pSystem == nullptr) return 0;
    const bool music = kind == kKindMusic;
    const CExoString given = name.CopyToString();
    if (!IsPlainName(given)) return 0;
    // Only the install folder is searched with the lower-case name; the second attempt uses the
    // name as given.
    Load(ResolveStreamPath(music ? "MUSICINSTALL:%s" : "AMBIENTINSTALL:%s", given.LowerCase(), kind));
    bool hasSource;
    {
        // The lock covers just this look at m_nSource. It is released before the second Load, so
        // reading and decoding a file does not hold up the refills of other streams.
        CExoStreamLock lock(m_pSystem->m_pStreamThread->m_cLock);
        hasSource = m_nSource != 0;
    }
    if (!hasSource) Load(ResolveStreamPath(music ? "MUSIC:%s" : "AMBIENT:%s", given, kind));
    if (!m_pSystem->m_bInitialised) return 0;
    {
        // Held from the check to the start, so the thread cannot rebuild the source between the
        // two and volume and play reach the same one.
        CExoStreamLock lock(m_pSystem->m_pStreamThread->m_cLock);
        if (m_nSource == 0) return 0;
        SetVolume(m_nVolume, true);
        // Looping is done by refilling; the source itself never loops.
        alSourcei(m_nSource, AL_LOOPING, AL_FALSE);
        alSourcePlay(m_nSource);
        m_pSystem->CheckALError();
    }
    // Only a started stream enters the system's list; the earlier returns leave the position null,
    // and Stop then has nothing to remove there.
    m_pSystemListPosition = m_pSystem->m_lStreams.AddHead(this);
    return 1;
}

// May be called repeatedly: RemoveStream accepts a stream without source or list entry, and the
// position is set to null so that the same entry is not removed twice. The loaded data is kept.
void CExoStreamingSoundSourceInternal::Stop() {
    if (m_pSystem == nullptr) return;
    m_pSystem->m_pStreamThread->RemoveStream(this);
    if (m_pSystemListPosition != nullptr) {
        m_pSystem->m_lStreams.Remove(m_pSystemListPosition);
        m_pSystemListPosition = nullptr;
    }
}

bool CExoStreamingSoundSourceInternal::IsPlaying() const {
    if (m_pSystem == nullptr || !m_pSystem->m_bInitialised) return false;
    CExoStreamLock lock(m_pSystem->m_pStreamThread->m_cLock);
    if (m_nSource == 0) return false;
    ALint state = 0;
    alGetSourcei(m_nSource, AL_SOURCE_STATE, &state);
    m_pSystem->CheckALError();
    // A stream that ran out of data is stopped but still registered, so the source state decides
    // here and not membership of a list.
    return state == AL_PLAYING;
}

void CExoStreamingSoundSourceInternal::SetLooping(int32_t looping) {
    // Atomic and set before the checks, so the choice is kept even without a source, and the fill
    // methods see it at their next end of data.
    m_bLooping = looping;
    if (m_pSystem == nullptr || !m_pSystem->m_bInitialised) return;
    CExoStreamLock lock(m_pSystem->m_pStreamThread->m_cLock);
    if (m_nSource == 0) return;
    alSourcei(m_nSource, AL_LOOPING, AL_FALSE);
    m_pSystem->CheckALError();
}

// With applyOnly the volume argument is ignored and the stored value is sent to the source again,
// as needed for a new source, which starts at full gain. ServeStream calls this with the lock
// already held, so the lock has to be re-entrant.
void CExoStreamingSoundSourceInternal::SetVolume(uint8_t volume, bool applyOnly) {
    if (m_pSystem == nullptr) {
        if (!applyOnly) m_nVolume = std::min<uint8_t>(volume, 127);
        return;
    }
    // The thread reads the volume when it rebuilds the source.
    CExoStreamLock lock(m_pSystem->m_pStreamThread->m_cLock);
    if (!applyOnly) m_nVolume = std::min<uint8_t>(volume, 127);
    if (!m_pSystem->m_bInitialised || m_nSource == 0) return;
    const float category = m_nKind == kKindMusic ? m_pSystem->m_fMusicVolume.load() : m_pSystem->m_fSoundFXVolume.load();
    // Volume 127 gives the plain category volume. Volume 100 with a category volume of 0.5 gives
    // 100 * 0.5 / 127, about 0.39.
    alSourcef(m_nSource, AL_GAIN, m_nVolume * category / 127.0f);
    m_pSystem->CheckALError();
}

void CExoStreamingSoundSourceInternal::FreeData() {
    m_pFile.reset();
    // Iterator and decoder were built on the library, and the iterator reads the payload, so both
    // go before what they refer to.
    m_pMp3Iterator.reset();
    m_pMp3Decoder.reset();
    m_pMp3Library.reset();
    m_pPayload.reset();
    m_nPayloadSize = 0;
    // The credit is taken from the vector's size and must come before the swap empties it. The
    // flag ensures that only an amount really charged is given back.
    if (m_bAmbienceCharged && g_pExoResMan != nullptr)
        g_pExoResMan->CreditMemory(static_cast<int64_t>(m_aAmbience.size()));
    m_bAmbienceCharged = false;
    // Swapping with an empty vector releases the memory itself; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_aAmbience);
    m_nReadPosition = 0;
}

// Failure is shown only by the stream not being registered. m_nKind must already be set, as it
// selects the loader.
void CExoStreamingSoundSourceInternal::Load(const CExoString& path) {
    if (m_pSystem == nullptr || !m_pSystem->m_bInitialised) return;
    // Not registered here: the thread no longer touches what is freed.
    FreeData();
    m_sPath = path;
    if (path.IsEmpty()) return;
    m_pFile = std::make_unique<CExoFile>(path, CExoString("rb"));
    if (!m_pFile->IsOpened()) {
        m_pFile.reset();
        return;
    }
    const bool loaded = m_nKind == kKindMusic ? LoadMusic() : LoadAmbience();
    if (loaded) m_pSystem->m_pStreamThread->AddStream(this);
}

bool CExoStreamingSoundSourceInternal::LoadMusic() {
    char signature[8] = {};
    const uint32_t fileSize = m_pFile->GetSize();
    if (fileSize < sizeof signature || m_pFile->Read(signature, 1, sizeof signature) != sizeof signature ||
        std::memcmp(signature, kSmuSignature, sizeof signature) != 0) {
        m_pFile.reset();
        return false;
    }
    const uint32_t payloadSize = fileSize - sizeof signature;
    // An allocation failure gives null here instead of an exception, so an oversized file ends as
    // a failed load.
    std::unique_ptr<uint8_t[]> payload(new (std::nothrow) uint8_t[payloadSize == 0 ? 1 : payloadSize]);
    if (!payload || m_pFile->Read(payload.get(), 1, payloadSize) != payloadSize) return false;
    m_pPayload = std::move(payload);
    m_nPayloadSize = payloadSize;
    m_pMp3Library = std::make_unique<plat::mp3::Library>();
    m_pMp3Iterator = std::make_unique<plat::mp3::FrameIterator>(*m_pMp3Library, m_pPayload.get(), m_nPayloadSize);
    m_pMp3Decoder = std::make_unique<plat::mp3::Decoder>(*m_pMp3Library);
    return true;
}

bool CExoStreamingSoundSourceInternal::LoadAmbience() {
    const uint32_t fileSize = m_pFile->GetSize();
    // SDL takes the length of a memory stream as an int, so a larger file is refused before the
    // cast below.
    if (fileSize == 0 || fileSize > static_cast<uint32_t>(INT_MAX)) return false;
    std::unique_ptr<uint8_t[]> file(new (std::nothrow) uint8_t[fileSize]);
    if (!file || m_pFile->Read(file.get(), 1, fileSize) != fileSize) return false;
    SDL_RWops* stream = SDL_RWFromConstMem(file.get(), static_cast<int>(fileSize));
    if (stream == nullptr) return false;
    SDL_AudioSpec spec{};
    Uint8* decoded = nullptr;
    Uint32 decodedBytes = 0;
    // The 1 makes SDL close the stream on success and on failure alike. The bytes in file are not
    // copied by the stream and must outlive this call.
    if (SDL_LoadWAV_RW(stream, 1, &spec, &decoded, &decodedBytes) == nullptr) return false;

    // Queued as 16-bit stereo at 44100 Hz: convert once, whole input frames only.
    bool ok = false;
    SDL_AudioCVT convert;
    const int built = SDL_BuildAudioCVT(&convert, spec.format, spec.channels, spec.freq, AUDIO_S16LSB, 2, kAmbienceRate);
    const uint32_t inputFrame = spec.channels * (SDL_AUDIO_BITSIZE(spec.format) / 8u);
    if (built >= 0 && inputFrame != 0) {
        // A trailing partial frame is dropped: 1003 decoded bytes of 16-bit mono, with frames of 2
        // bytes, become 1002.
        const uint64_t inputBytes = decodedBytes - decodedBytes % inputFrame;
        // SDL converts in place and may need len_mult times the input length while it works, so
        // the buffer is sized for that and cut to len_cvt afterwards.
        const uint64_t workBytes = inputBytes * static_cast<uint64_t>(std::max(convert.len_mult, 1));
        // SDL reports 0 when the format already matches and a negative value when it cannot
        // convert.
        if (built == 0) {
            m_aAmbience.assign(decoded, decoded + inputBytes);
            ok = true;
        } else if (workBytes <= static_cast<uint64_t>(INT_MAX)) {
            std::vector<uint8_t> work;
            if (work.max_size() >= workBytes) {
                work.resize(static_cast<size_t>(workBytes));
                std::memcpy(work.data(), decoded, static_cast<size_t>(inputBytes));
                convert.buf = work.data();
                convert.len = static_cast<int>(inputBytes);
                if (SDL_ConvertAudio(&convert) == 0) {
                    work.resize(static_cast<size_t>(convert.len_cvt));
                    m_aAmbience = std::move(work);
                    ok = true;
                }
            }
        }
    }
    SDL_free(decoded);
    if (!ok) return false;
    // Done before the charge, so that charge and later credit see the same size. For example, 4098
    // bytes become 4096.
    m_aAmbience.resize(m_aAmbience.size() - m_aAmbience.size() % 4);  // whole stereo frames
    m_nReadPosition = 0;
    if (g_pExoResMan != nullptr) {
        g_pExoResMan->ChargeMemory(static_cast<int64_t>(m_aAmbience.size()));
        m_bAmbienceCharged = true;
    }
    return true;
}

bool CExoStreamingSoundSourceInternal::FillBuffer(ALuint buffer) {
    return m_nKind == kKindMusic ? FillMusic(buffer) : FillAmbience(buffer);
}

bool CExoStreamingSoundSourceInternal::FillMusic(ALuint buffer) {
    if (!m_pMp3Iterator || !m_pMp3Decoder) return false;
    float left[plat::mp3::kMaxFrameSamples];
    float right[plat::mp3::kMaxFrameSamples];
    int16_t samples[2 * plat::mp3::kMaxFrameSamples];
    bool restarted = false;
    // Each buffer gets one decoded frame. A frame that gives no usable samples or rate is skipped,
    // and the loop goes on to the next one.
    for (;;) {
        plat::mp3::Frame frame;
        if (!m_pMp3Iterator->Next(frame)) {
            // No further frame in this pass over the payload. Loop once from
            // the start; a restart that yields nothing ends this fill.
            if (m_bLooping.load() != 1 || restarted) return false;
            m_pMp3Iterator =
                std::make_unique<plat::mp3::FrameIterator>(*m_pMp3Library, m_pPayload.get(), m_nPayloadSize);
            // Without this flag a looping payload with no frames would restart forever while the
            // lock is held.
            restarted = true;
            continue;
        }
        const int count = m_pMp3Decoder->Process(*m_pMp3Iterator, left, right);
        if (count <= 0 || count > plat::mp3::kMaxFrameSamples || frame.sampleRate <= 0) continue;
        for (int index = 0; index < count; ++index) {
            samples[2 * index] = ClampToInt16(left[index] * 32767.0f);
            samples[2 * index + 1] = ClampToInt16(right[index] * 32767.0f);
        }
        // Two channels of two bytes each: 1152 samples per channel make 4608 bytes.
        alBufferData(buffer, AL_FORMAT_STEREO16, samples, count * 4, frame.sampleRate);
        alSourceQueueBuffers(m_nSource, 1, &buffer);
        m_pSystem->CheckALError();
        return true;
    }
}

// Hands out the data in chunks: 10000 bytes go out as 4096, 4096 and 1808. The next call rewinds
// when looping, otherwise it returns false. Empty data returns false even when looping.
bool CExoStreamingSoundSourceInternal::FillAmbience(ALuint buffer) {
    const uint32_t length = static_cast<uint32_t>(m_aAmbience.size());
    if (m_nReadPosition >= length && m_bLooping.load() == 1) m_nReadPosition = 0;
    if (m_nReadPosition >= length) return false;
    const uint32_t count = std::min(kAmbienceChunkBytes, length - m_nReadPosition);
    // 4096 bytes are 1024 stereo frames, about 23 ms, so ten full buffers hold roughly 230 ms
    // against a pass every 10 ms.
    alBufferData(buffer, AL_FORMAT_STEREO16, m_aAmbience.data() + m_nReadPosition, static_cast<ALsizei>(count),
                 kAmbienceRate);
    m_nReadPosition += count;
    alSourceQueueBuffers(m_nSource, 1, &buffer);
    m_pSystem->CheckALError();
    return true;
}

// ---- Streaming thread.

CExoSoundStreamThread::CExoSoundStreamThread(CExoSoundInternal* system) : m_pSystem(system) {}

CExoSoundStreamThread::~CExoSoundStreamThread() { StopAndJoin(); }

void CExoSoundStreamThread::Start() {
    // A running thread is left alone; assigning over a joinable std::thread would end the program.
    if (m_cThread.joinable()) return;
    m_bStop = false;
    m_cThread = std::thread([this] { Run(); });
}

void CExoSoundStreamThread::StopAndJoin() {
    {
        // Setting the flag under the mutex keeps the thread from missing it between its check and
        // its wait. The mutex is released before the join because the thread needs it to wake up.
        std::lock_guard<std::mutex> guard(m_mWake);
        m_bStop = true;
    }
    m_cvWake.notify_all();
    if (m_cThread.joinable()) m_cThread.join();
}

void CExoSoundStreamThread::Run() {
    while (!m_bStop.load()) {
        // Runs before m_mWake is taken. AddStream takes m_cLock and then m_mWake, so holding
        // m_mWake during a pass could deadlock.
        ServeAll();
        ++m_nPasses;
        std::unique_lock<std::mutex> guard(m_mWake);
        // With no stream there is nothing to refill: the thread sleeps until one is added, so an
        // editor at rest with no ambience or music playing is not woken a hundred times a second.
        if (m_nStreams.load() == 0)
            m_cvWake.wait(guard, [this] { return m_bStop.load() || m_nStreams.load() != 0; });
        else
            m_cvWake.wait_for(guard, std::chrono::milliseconds(10), [this] { return m_bStop.load(); });
    }
}

// Needs m_cLock held. The source must exist before the fills, since they queue onto it. Short data
// leaves some buffers unqueued, but their names stay in m_aBuffers for deletion.
void CExoSoundStreamThread::CreateSourceAndBuffers(CExoStreamingSoundSourceInternal* stream) {
    alGenSources(1, &stream->m_nSource);
    alGenBuffers(CExoStreamingSoundSourceInternal::kBufferCount, stream->m_aBuffers);
    m_pSystem->CheckALError();
    for (ALuint buffer : stream->m_aBuffers) stream->FillBuffer(buffer);
}

ALuint CExoSoundStreamThread::AddStream(CExoStreamingSoundSourceInternal* stream) {
    if (!m_pSystem->m_bInitialised || !m_pSystem->m_bDeviceReady.load()) return 0;
    CExoStreamLock lock(m_cLock);
    stream->m_pThreadListPosition = m_lStreams.AddHead(stream);
    CreateSourceAndBuffers(stream);
    {
        // Counted under the wake lock: the sleeping thread cannot miss it between its look and its wait.
        std::lock_guard<std::mutex> guard(m_mWake);
        ++m_nStreams;
    }
    m_cvWake.notify_all();
    return stream->m_nSource;
}

void CExoSoundStreamThread::RemoveStream(CExoStreamingSoundSourceInternal* stream) {
    CExoStreamLock lock(m_cLock);
    // OpenAL refuses to change the buffer of a playing source or to delete a buffer still attached
    // to one, hence stop, detach, delete source, delete buffers. Without a context only the
    // bookkeeping below is done.
    if (stream->m_nSource != 0 && m_pSystem->m_hContext != nullptr) {
        alSourceStop(stream->m_nSource);
        alSourcei(stream->m_nSource, AL_BUFFER, 0);  // unqueues every buffer of a stopped source
        alDeleteSources(1, &stream->m_nSource);
        alDeleteBuffers(CExoStreamingSoundSourceInternal::kBufferCount, stream->m_aBuffers);
        m_pSystem->CheckALError();
    }
    stream->m_nSource = 0;
    std::fill(std::begin(stream->m_aBuffers), std::end(stream->m_aBuffers), 0u);
    if (stream->m_pThreadListPosition != nullptr) {
        m_lStreams.Remove(stream->m_pThreadListPosition);
        stream->m_pThreadListPosition = nullptr;
        --m_nStreams;
    }
}

// Only clears the names and deletes nothing. The streams stay listed, and the zero source makes
// the next serving pass rebuild them.
void CExoSoundStreamThread::ForgetOpenALNames() {
    CExoStreamLock lock(m_cLock);
    CExoLinkedListPosition position = m_lStreams.GetHeadPos();
    while (position != nullptr) {
        CExoStreamingSoundSourceInternal* stream = m_lStreams.GetAtPos(position);
        stream->m_nSource = 0;
        std::fill(std::begin(stream->m_aBuffers), std::end(stream->m_aBuffers), 0u);
        m_lStreams.GetNext(position);
    }
}

void CExoSoundStreamThread::ServeAll() {
    CExoStreamLock lock(m_cLock);
    if (!m_pSystem->m_bInitialised || !m_pSystem->m_bDeviceReady.load()) return;
    CExoLinkedListPosition position = m_lStreams.GetHeadPos();
    while (position != nullptr) {
        ServeStream(m_lStreams.GetAtPos(position));
        m_lStreams.GetNext(position);
    }
}

void CExoSoundStreamThread::ServeStream(CExoStreamingSoundSourceInternal* stream) {
    // Whatever was queued on the old source is not played again, since the read position had
    // already moved past it.
    if (stream->m_nSource == 0 || !alIsSource(stream->m_nSource)) {
        // A new context after a device change: rebuild at the current read position.
        CreateSourceAndBuffers(stream);
        stream->SetVolume(stream->m_nVolume, true);
        alSourcei(stream->m_nSource, AL_LOOPING, AL_FALSE);
    }
    ALint processed = 0;
    alGetSourcei(stream->m_nSource, AL_BUFFERS_PROCESSED, &processed);
    bool requeued = false;
    for (ALint index = 0; index < processed; ++index) {
        ALuint buffer = 0;
        // A buffer has to leave the queue before it can be given new data. If no data is left it
        // stays out of the queue.
        alSourceUnqueueBuffers(stream->m_nSource, 1, &buffer);
        if (buffer != 0 && stream->FillBuffer(buffer)) requeued = true;
    }
    ALint state = 0;
    // A source stopped with nothing requeued has reached its end and is left stopped; a rebuilt
    // one is still AL_INITIAL and gets its start here.
    alGetSourcei(stream->m_nSource, AL_SOURCE_STATE, &state);
    // A source that ran dry on a late pass starts again once it has data.
    if (state == AL_INITIAL || (state == AL_STOPPED && requeued)) alSourcePlay(stream->m_nSource);
    m_pSystem->CheckALError();
}
