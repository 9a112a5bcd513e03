/*
 * Plays one wave sound through a voice slot borrowed from the sound system. The front end mostly
 * forwards to an internal object that holds the state. Play reads the length from the wave header,
 * tests range and group limit, asks the system for a slot, and StartVoice then decodes the wave
 * into an OpenAL buffer and starts it. Stop undoes all of this: list entry, voice and hold on the
 * wave data. The system pointer can be null from the start or become null at shutdown, after which
 * the source stays silent.
 */
#include "sound/exosoundsource.h"

#include <SDL.h>

#include <algorithm>

#include "sound/exosound.h"
#include "sound/exosound_internal.h"
#include "sound/exosoundsource_internal.h"
#include "sound/reshelperwave.h"

// ---- Front end.

CExoSoundSource::CExoSoundSource()
    : m_pcExoSoundSourceInternal(
          new CExoSoundSourceInternal(g_pExoSound ? g_pExoSound->m_pcExoSoundInternal : nullptr)) {}

// The plain resource call is enough here, since a new source has no sound to stop and no length to
// forget.
CExoSoundSource::CExoSoundSource(const CResRef& name) : CExoSoundSource() {
    m_pcExoSoundSourceInternal->SetResRef(name, false);
}

CExoSoundSource::~CExoSoundSource() { delete m_pcExoSoundSourceInternal; }

void CExoSoundSource::SetResRef(const CResRef& name, int32_t request) {
    m_pcExoSoundSourceInternal->SetSoundResRef(name, request != 0);
}
// A direct request, unlike the retry made by Update, may interrupt a sound of its own group.
uint32_t CExoSoundSource::Play() { return m_pcExoSoundSourceInternal->Play(false); }
void CExoSoundSource::Stop() { m_pcExoSoundSourceInternal->Stop(); }
int32_t CExoSoundSource::GetIsPlaying() const { return m_pcExoSoundSourceInternal->IsPlaying() ? 1 : 0; }
void CExoSoundSource::SetVolume(uint8_t volume) { m_pcExoSoundSourceInternal->SetVolume(volume, false); }
void CExoSoundSource::SetPriorityGroup(uint8_t group) { m_pcExoSoundSourceInternal->SetPriorityGroup(group); }
// SetPriorityGroup overwrites this value, as it does volume and distances, so own settings belong
// after it.
void CExoSoundSource::SetPitchVariance(float variance) {
    m_pcExoSoundSourceInternal->m_fPitchVariance = ClampVolume(variance, 0.0f, 1.0f);
}
void CExoSoundSource::SetLooping(int32_t looping) {
    CExoSoundSourceInternal& source = *m_pcExoSoundSourceInternal;
    // The waiting list holds looping sources only, so the flag must not change while the source is
    // listed.
    if (source.m_nListState == CExoSoundInternal::kListNone) source.m_bLooping = looping;
}
void CExoSoundSource::SetPositional(int32_t positional) {
    CExoSoundSourceInternal& source = *m_pcExoSoundSourceInternal;
    // The flag decides which slot array the voice comes from, so it stays fixed while a voice is
    // held. A waiting source may change it, and its next retry then searches the other array.
    if (source.m_nListState != CExoSoundInternal::kListPlaying && source.m_pVoice3D == nullptr &&
        source.m_pVoice2D == nullptr)
        source.m_bPositional = positional;
}
void CExoSoundSource::SetPosition(float x, float y, float z, float heightOffset) {
    m_pcExoSoundSourceInternal->SetPosition(x, y, z + heightOffset);
}
// InRange uses the new maximum at once, while a voice already playing keeps the one it was started
// with.
void CExoSoundSource::SetDistances(float minimum, float maximum) {
    m_pcExoSoundSourceInternal->m_fMinDistance = minimum;
    m_pcExoSoundSourceInternal->m_fMaxDistance = maximum;
}

// ---- Wave holder of the sound chooser.

CResHelperWave::CResHelperWave(const CExoString& name) {
    SetResRef(CResRef(name), false);
    if (m_pRes == nullptr) return;
    // Read the file afresh unless someone else holds the data.
    if (m_pRes->GetDemands() == 0) m_pRes->Dump();
    // Records that this object holds one demand, so that the destructor gives back exactly that
    // one.
    if (m_pRes->Demand() != nullptr) m_bDemanded = 1;
}

CResHelperWave::~CResHelperWave() {
    if (m_bDemanded && m_pRes != nullptr) {
        m_pRes->Release();
        // The last holder also drops the data; while others still hold it, it must stay loaded.
        if (m_pRes->GetDemands() == 0) m_pRes->Dump();
    }
    m_bDemanded = 0;
}

// ---- Internal object.

namespace {

// Returns 0 for other layouts, such as 24-bit samples, and the caller then creates no buffer.
ALenum PcmFormat(uint16_t channels, uint16_t bits) {
    if (channels == 1 && bits == 8) return AL_FORMAT_MONO8;
    if (channels == 1 && bits == 16) return AL_FORMAT_MONO16;
    if (channels == 2 && bits == 8) return AL_FORMAT_STEREO8;
    if (channels == 2 && bits == 16) return AL_FORMAT_STEREO16;
    return 0;
}

}  // namespace

// Attaching lets the system's shutdown reach this source and make it forget the system.
CExoSoundSourceInternal::CExoSoundSourceInternal(CExoSoundInternal* system) : m_pSystem(system) {
    if (m_pSystem != nullptr) m_pSystem->Attach(this);
}

CExoSoundSourceInternal::~CExoSoundSourceInternal() {
    // The voice slot and the list nodes point back to this object, so they are cleared before it
    // goes away.
    Stop();
    if (m_pSystem != nullptr) m_pSystem->Detach(this);
}

void CExoSoundSourceInternal::DetachFromSystem() {
    Stop();
    if (m_pSystem != nullptr) m_pSystem->Detach(this);
    // The owner may keep the object longer than the system lives; with a null pointer, later calls
    // to Play return early.
    m_pSystem = nullptr;
}

// Takes at most one demand, however often it is called, so Play can ask for the header and again
// for the voice while a single ReleaseWave balances both.
bool CExoSoundSourceInternal::DemandWave() {
    if (m_pRes == nullptr) return false;
    if (m_bDemanded && m_pRes->GetDemands() > 0) return true;
    if (m_pRes->Demand() == nullptr) return false;
    m_bDemanded = 1;
    return true;
}

void CExoSoundSourceInternal::ReleaseWave() {
    if (!m_bDemanded) return;
    // Clearing the flag first makes a repeated call do nothing.
    m_bDemanded = 0;
    if (m_pRes != nullptr) m_pRes->Release();
}

// Ends an attempt that found no room. The wave data is let go, and a looping source queues for
// Update. The length is returned as after a start, so the caller cannot tell the two apart.
uint32_t CExoSoundSourceInternal::Refuse() {
    ReleaseWave();
    // A retry that fails comes here while the source is already waiting; the list test keeps it
    // from being queued twice.
    if (m_bLooping && m_nListState == CExoSoundInternal::kListNone && m_pSystem != nullptr)
        m_pSystem->AddWaiting(this);
    return m_nLength;
}

// The out values are written only on success. Zero channels, bits or rate are refused because the
// frame size and the length calculation divide by them.
bool CExoSoundSourceInternal::ReadHeader(uint16_t& formatTag, uint16_t& channels, uint16_t& bits,
                                         uint32_t& rate, uint32_t& dataOffset, uint32_t& dataSize) const {
    if (m_pRes == nullptr || m_pRes->GetData() == nullptr) return false;
    WaveFormat format;
    uint32_t size = 0, offset = 0, fact = 0;
    if (!m_pRes->ParseWaveHeader(format, size, offset, fact)) return false;
    if (format.channels == 0 || format.bitsPerSample == 0 || format.samplesPerSecond == 0) return false;
    // The chunk size comes from the file: keep it inside the bytes present, in whole frames.
    const uint64_t present = m_pRes->GetWaveSize();
    // Without this test the unsigned subtraction below would wrap to a huge size.
    if (offset > present) return false;
    uint64_t usable = std::min<uint64_t>(size, present - offset);
    // Bits are rounded up to whole bytes, so a 12-bit sample counts as 2. For 16-bit stereo a
    // frame is 4 bytes: with 1001 bytes present, offset 44 and a claimed size of 5000, 957 are
    // usable and 956 are kept.
    const uint64_t frameBytes = static_cast<uint64_t>(format.channels) * ((format.bitsPerSample + 7u) / 8u);
    usable -= usable % frameBytes;
    formatTag = format.formatTag;
    channels = format.channels;
    bits = format.bitsPerSample;
    rate = format.samplesPerSecond;
    dataOffset = offset;
    dataSize = static_cast<uint32_t>(usable);
    return true;
}

// Returns the length whether or not the sound starts; IsPlaying tells if it did. The tests that
// can refuse come before the voice search, because that search may stop another sound.
uint32_t CExoSoundSourceInternal::Play(bool retry) {
    CExoSoundInternal* system = m_pSystem;
    if (system == nullptr || !system->m_bInitialised) return m_nLength;

    // A source that still has its voice starts over in the same slot, without a new range, limit
    // or voice test.
    CExoSoundVoice* held = m_pVoice3D != nullptr ? m_pVoice3D : m_pVoice2D;
    if (held != nullptr && held->m_nSource != 0) {
        alSourceStop(held->m_nSource);
        alSourcei(held->m_nSource, AL_LOOPING, m_bLooping ? AL_TRUE : AL_FALSE);
        alSourcePlay(held->m_nSource);
        system->CheckALError();
        return m_nLength;
    }

    // The header is read on the first play and the results are kept until another wave is set.
    if (m_nLength == 0 && !m_bDemanded) {
        if (!DemandWave()) return m_nLength;
        uint16_t formatTag = 0, channels = 0, bits = 0;
        uint32_t rate = 0, offset = 0, size = 0;
        if (!ReadHeader(formatTag, channels, bits, rate, offset, size)) {
            ReleaseWave();
            return 0;
        }
        // One second of 16-bit stereo at 44100 Hz has 176400 bytes, so 88200 per channel; times
        // 1000 and 8, divided by 16 * 44100, that gives 1000 ms.
        const double perChannel = static_cast<double>(size / channels);
        m_nLength = static_cast<uint32_t>(perChannel * 1000.0 * (8.0 / (static_cast<double>(bits) * rate)));
        m_nChannels = channels;
    }
    // 3-D sounds must be mono; refused outright, so it never waits for a voice.
    if (m_bPositional && m_nChannels > 1) {
        ReleaseWave();
        return m_nLength;
    }
    // A source whose voice failed to start is still listed until the next update.
    if (m_nListState == CExoSoundInternal::kListPlaying) system->RemovePlaying(this);

    if (!InRange()) return Refuse();
    CPriorityGroup& group = system->GetGroup(m_nGroup);
    // With a limit of 2 and two sounds playing, a third is refused or, if the group allows
    // interruption, replaces the newest one.
    if (group.m_nPlaying >= group.m_nMaxPlaying) {
        if (retry || group.m_bInterrupt == 0) return Refuse();
        system->InterruptGroup(m_nGroup);
    }
    CExoSoundVoice* voice = m_bPositional ? system->FindVoice3D(m_nGroup) : system->FindVoice2D(m_nGroup);
    if (voice == nullptr) return Refuse();
    if (!DemandWave()) return m_nLength;
    // If no buffer can be made, the source is still listed as playing without a voice, and the
    // next Update removes it. The waiting entry must go before AddPlaying overwrites the list
    // position.
    StartVoice(voice, m_bPositional != 0);
    if (m_nListState == CExoSoundInternal::kListWaiting) system->RemoveWaiting(this);
    system->AddPlaying(this);
    return m_nLength;
}

// The wave must already be demanded. SDL decodes first, which also covers compressed waves that it
// turns into 16-bit samples. Other results, such as 8-bit sound, and failed loads go to the second
// branch, which uploads plain PCM straight from the resource.
void CExoSoundSourceInternal::StartVoice(CExoSoundVoice* voice, bool positional) {
    const uint8_t* data = static_cast<const uint8_t*>(m_pRes->GetData());
    const uint32_t size = m_pRes->GetWaveSize();
    if (data == nullptr) return;
    ALuint buffer = 0;
    bool decided = false;
    SDL_AudioSpec spec{};
    Uint8* samples = nullptr;
    Uint32 sampleBytes = 0;
    SDL_RWops* stream = SDL_RWFromConstMem(data, static_cast<int>(size));
    // The 1 makes SDL close the stream, on failure too.
    if (stream != nullptr && SDL_LoadWAV_RW(stream, 1, &spec, &samples, &sampleBytes) != nullptr) {
        if (spec.format == AUDIO_S16LSB) {
            // Once SDL has delivered 16-bit samples its result is final: with more than two
            // channels no buffer is made and the second branch is not tried.
            decided = true;
            const ALenum format = spec.channels == 1 ? AL_FORMAT_MONO16
                                  : spec.channels == 2 ? AL_FORMAT_STEREO16 : 0;
            if (format != 0 && spec.freq > 0) {
                const Uint32 frameBytes = 2u * spec.channels;
                alGenBuffers(1, &buffer);
                // OpenAL rejects a size that is not whole frames, so 1001 bytes of stereo become
                // 1000. It copies the samples, which can therefore be freed right after.
                alBufferData(buffer, format, samples, static_cast<ALsizei>(sampleBytes - sampleBytes % frameBytes),
                             spec.freq);
                m_pSystem->CheckALError();
            }
        }
        SDL_free(samples);
    }
    if (!decided) {
        uint16_t formatTag = 0, channels = 0, bits = 0;
        uint32_t rate = 0, offset = 0, dataSize = 0;
        // Format tag 1 is uncompressed PCM, the one kind whose bytes can be handed over unchanged.
        if (ReadHeader(formatTag, channels, bits, rate, offset, dataSize) && formatTag == 1) {
            const ALenum format = PcmFormat(channels, bits);
            // The rate becomes a signed number for OpenAL, so a larger value would turn negative.
            if (format != 0 && rate <= 0x7FFFFFFFu) {
                alGenBuffers(1, &buffer);
                alBufferData(buffer, format, data + offset, static_cast<ALsizei>(dataSize), static_cast<ALsizei>(rate));
                m_pSystem->CheckALError();
            }
        }
    }
    // The slot has not been touched yet and stays free.
    if (buffer == 0) return;

    ALuint source = 0;
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
    voice->m_pOwner = this;
    voice->m_nSource = source;
    voice->m_nBuffer = buffer;
    // Must be set before SetVolume, which finds the OpenAL source through these pointers and would
    // otherwise leave the gain alone.
    if (positional)
        m_pVoice3D = voice;
    else
        m_pVoice2D = voice;
    alSourcei(source, AL_LOOPING, m_bLooping ? AL_TRUE : AL_FALSE);
    if (positional) {
        SetVolume(m_nVolume, true);
        alSourcef(source, AL_MAX_DISTANCE, m_fMaxDistance);
        alSourcei(source, AL_SAMPLE_OFFSET, 0);
        alSource3f(source, AL_POSITION, m_fX, m_fY, m_fZ);
    } else {
        // A relative source at the default position sits on the listener, so distance does not
        // weaken 2-D sounds.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        SetVolume(m_nVolume, true);
        alSourcei(source, AL_SAMPLE_OFFSET, 0);
    }
    // Started last, so that the first samples already have the right gain and position.
    alSourcePlay(source);
    m_pSystem->CheckALError();
}

// Works in any state. Unlisting comes first and gives back the group's place, then the voice is
// freed. The last lines also run without a system, so the wave data is released in that case too.
void CExoSoundSourceInternal::Stop() {
    CExoSoundInternal* system = m_pSystem;
    if (system != nullptr) {
        if (m_nListState == CExoSoundInternal::kListPlaying)
            system->RemovePlaying(this);
        else if (m_nListState == CExoSoundInternal::kListWaiting)
            system->RemoveWaiting(this);
        CExoSoundVoice* voice = m_pVoice3D != nullptr ? m_pVoice3D : m_pVoice2D;
        if (system->m_bInitialised && voice != nullptr && voice->m_nSource != 0) {
            alSourceStop(voice->m_nSource);
            alSourcei(voice->m_nSource, AL_BUFFER, 0);
            alDeleteSources(1, &voice->m_nSource);
            alDeleteBuffers(1, &voice->m_nBuffer);
            system->CheckALError();
        }
        // The slot is blanked only while it still belongs to this source, so another owner's voice
        // is not wiped.
        if (voice != nullptr && voice->m_pOwner == this) *voice = CExoSoundVoice();
    }
    m_pVoice3D = nullptr;
    m_pVoice2D = nullptr;
    ReleaseWave();
    m_nListState = CExoSoundInternal::kListNone;
    m_pListPosition = nullptr;
}

// Asks OpenAL and not the list, so a sound that has run out reads as stopped although it stays
// listed until the next Update.
bool CExoSoundSourceInternal::IsPlaying() const {
    if (m_pSystem == nullptr || !m_pSystem->m_bInitialised) return false;
    const CExoSoundVoice* voice = m_pVoice3D != nullptr ? m_pVoice3D : m_pVoice2D;
    if (voice == nullptr || voice->m_nSource == 0) return false;
    ALint state = 0;
    alGetSourcei(voice->m_nSource, AL_SOURCE_STATE, &state);
    m_pSystem->CheckALError();
    return state == AL_PLAYING;
}

// A 2-D sound is always in range. The limit itself counts as inside: with a maximum of 20 and the
// listener at the origin, a source at (12, 16, 0) is exactly 20 away and still plays.
bool CExoSoundSourceInternal::InRange() const {
    if (!m_bPositional) return true;
    if (m_pSystem == nullptr) return false;
    Vector offset(m_fX, m_fY, m_fZ);
    offset -= m_pSystem->m_vListenerPosition;
    return offset.Magnitude() <= m_fMaxDistance;
}

// With applyOnly the volume argument is ignored and the gain is worked out again from the stored
// value.
void CExoSoundSourceInternal::SetVolume(uint8_t volume, bool applyOnly) {
    if (!applyOnly) m_nVolume = std::min<uint8_t>(volume, 127);
    if (m_pSystem == nullptr || !m_pSystem->m_bInitialised) return;
    float category = m_pSystem->CategoryVolume(m_nGroup);
    const float bias = m_pSystem->m_f2D3DBias;
    if (m_pVoice3D != nullptr && m_pVoice3D->m_nSource != 0) {
        // The bias only weakens one side: 0.5 halves 3-D sounds and leaves 2-D ones alone, while
        // 1.5 halves 2-D sounds. The divisors differ, so at volume 127, category 1 and bias 1 a
        // 3-D voice gets a gain of about 0.5 and a 2-D voice 1.0.
        if (bias < 1.0f) category *= bias;
        alSourcef(m_pVoice3D->m_nSource, AL_GAIN, m_nVolume * category / 255.0f);
        m_pSystem->CheckALError();
    } else if (m_pVoice2D != nullptr && m_pVoice2D->m_nSource != 0) {
        if (bias > 1.0f) category *= 2.0f - bias;
        alSourcef(m_pVoice2D->m_nSource, AL_GAIN, m_nVolume * category / 127.0f);
        m_pSystem->CheckALError();
    }
}

void CExoSoundSourceInternal::SetPriorityGroup(uint8_t index) {
    if (m_pSystem == nullptr || !m_pSystem->m_bInitialised) return;
    // The group's playing count follows the source while it is listed.
    const bool listedAsPlaying = m_nListState == CExoSoundInternal::kListPlaying;
    // Without moving the count, the old group would keep a place taken and RemovePlaying would
    // later lower the count of the new one.
    if (listedAsPlaying) {
        CPriorityGroup& old = m_pSystem->GetGroup(m_nGroup);
        if (old.m_nPlaying > 0) --old.m_nPlaying;
    }
    m_nGroup = index;
    const CPriorityGroup& group = m_pSystem->GetGroup(index);
    if (listedAsPlaying) ++m_pSystem->GetGroup(index).m_nPlaying;
    // Comes after the group index has changed, because the gain depends on the category volume of
    // the new group.
    SetVolume(group.m_nVolume, false);
    m_fPitchVariance = ClampVolume(group.m_fPlaybackVariance, 0.0f, 1.0f);
    m_fMinDistance = group.m_fMinDistance;
    m_fMaxDistance = group.m_fMaxDistance;
}

// The position is stored in any case, as InRange and a later StartVoice read it; a 3-D voice that
// is sounding is moved at once.
void CExoSoundSourceInternal::SetPosition(float x, float y, float z) {
    m_fX = x;
    m_fY = y;
    m_fZ = z;
    if (m_bPositional && m_pVoice3D != nullptr && m_pVoice3D->m_nSource != 0 && IsPlaying()) {
        alSource3f(m_pVoice3D->m_nSource, AL_POSITION, x, y, z);
        m_pSystem->CheckALError();
    }
}

// Stop must run before the resource is exchanged, so that the demand is given back to the wave it
// was taken on.
void CExoSoundSourceInternal::SetSoundResRef(const CResRef& name, bool request) {
    Stop();
    // A length of 0 makes the next Play read the header of the new wave.
    m_nLength = 0;
    m_nChannels = 0;
    // Lets a waiting source take the voice that was just freed without delay.
    if (m_pSystem != nullptr) m_pSystem->Update();
    SetResRef(name, request);
}
