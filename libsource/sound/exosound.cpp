/*
 * Public face of the sound system, passing work on to one internal object that it owns. The
 * constructor creates and initialises that object, and the destructor deletes it. Every use of the
 * pointer is guarded, so when the allocation failed, setters do nothing and getters return fixed
 * defaults.
 */
#include "sound/exosound.h"

#include <new>

#include "sound/exosound_internal.h"

CExoSound* g_pExoSound = nullptr;

CExoSound::CExoSound(uint8_t voices2D, uint8_t voices3D, const CExoString& providerName)
    : m_pcExoSoundInternal(new (std::nothrow) CExoSoundInternal()) {
    if (m_pcExoSoundInternal != nullptr) m_pcExoSoundInternal->Init(voices2D, voices3D, providerName);
}

CExoSound::~CExoSound() {
    delete m_pcExoSoundInternal;
    m_pcExoSoundInternal = nullptr;
    // Cleared only when it names this object, so destroying a second system leaves the registered
    // one reachable. The constructor does not set it.
    if (g_pExoSound == this) g_pExoSound = nullptr;
}

void CExoSound::SetMusicVolume(float volume) {
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->SetMusicVolume(volume);
}
float CExoSound::GetMusicVolume() const {
    // The volumes are atomic because the streaming thread reads them too. The fallback of 1.0
    // differs from the 0.75 an internal object starts with.
    return m_pcExoSoundInternal ? m_pcExoSoundInternal->m_fMusicVolume.load() : 1.0f;
}
void CExoSound::SetSoundFXVolume(float volume) {
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->SetSoundFXVolume(volume);
}
float CExoSound::GetSoundFXVolume() const {
    return m_pcExoSoundInternal ? m_pcExoSoundInternal->m_fSoundFXVolume.load() : 1.0f;
}
void CExoSound::SetVoiceVolume(float volume) {
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->SetVoiceVolume(volume);
}
float CExoSound::GetVoiceVolume() const {
    return m_pcExoSoundInternal ? m_pcExoSoundInternal->m_fVoiceVolume.load() : 1.0f;
}
void CExoSound::Set2D3DBias(float bias) {
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->Set2D3DBias(bias);
}
// A plain float, unlike the volumes. The fallback 0.5 is not the neutral balance, which is 1.0.
float CExoSound::Get2D3DBias() const { return m_pcExoSoundInternal ? m_pcExoSoundInternal->m_f2D3DBias : 0.5f; }

void CExoSound::Update() {
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->Update();
}

void CExoSound::SetListenerOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ) {
    if (m_pcExoSoundInternal)
        m_pcExoSoundInternal->SetListenerOrientation(Vector(atX, atY, atZ), Vector(upX, upY, upZ));
}

void CExoSound::SetListenerPosition(float x, float y, float z) {
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->SetListenerPosition(Vector(x, y, z));
}

int32_t CExoSound::GetDeviceReady() const {
    // Reads 0, not ready, when there is no internal object.
    return m_pcExoSoundInternal ? m_pcExoSoundInternal->m_bDeviceReady.load() : 0;
}
// The speaker type is not stored: the value is dropped and the getter returns 0 whatever was set.
void CExoSound::SetSpeakerType(int32_t) {}
int32_t CExoSound::GetSpeakerType() const { return 0; }
void CExoSound::SetEnvironment(uint8_t preset) {
    // Written straight into the field without a range check, whereas the effects level below goes
    // through a setter that clamps it.
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->m_nEnvironment = preset;
}
void CExoSound::SetEnvironmentEffects(int32_t enabled) {
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->m_bEnvironmentEffects = enabled;
}
int32_t CExoSound::GetEnvironmentEffects() const {
    return m_pcExoSoundInternal ? m_pcExoSoundInternal->m_bEnvironmentEffects : 0;
}
void CExoSound::SetEnvironmentEffectsLevel(float level) {
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->SetEnvironmentEffectsLevel(level);
}
float CExoSound::GetEnvironmentEffectsLevel() const {
    return m_pcExoSoundInternal ? m_pcExoSoundInternal->m_fEnvironmentEffectsLevel : 0.0f;
}

void CExoSound::CheckDevice() {
    if (m_pcExoSoundInternal) m_pcExoSoundInternal->CheckDevice();
}
