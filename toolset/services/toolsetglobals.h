// The program-wide record of editor services.
#pragma once
#include <cstdint>

namespace plat::ui { class TWinControl; }
class TKRHakPakList;
class TMessageQueue;

struct TToolsetGlobals {
    // The last numbers read from an edit box on entering it; they belong to the
    // box entered last and are the fallback when its text is no number on leaving.
    int32_t LastInteger = 0;
    float LastFloat = 0.0f;
    // The open module's hak files, owned by the main window; null while no module is open.
    TKRHakPakList* HakPaks = nullptr;
    TMessageQueue* MessageQueue = nullptr;  // owned by the main window
    // Owns message boxes of code without a form of its own: the main window,
    // or the progress dialog while it is shown. Not owned.
    plat::ui::TWinControl* OwnerWindow = nullptr;
    // The sound device's values from before the editor set its own, given back
    // at shutdown; valid only when the sound system started.
    float SavedBias2D3D = 1.0f;
    float SavedVoiceVolume = 1.0f;
    float SavedMusicVolume = 1.0f;
    float SavedSoundFXVolume = 1.0f;
    int32_t SavedSpeakerType = 0;
    int32_t SavedEnvironmentEffects = 0;
    float SavedEnvironmentEffectsLevel = -1.0f;
};

extern TToolsetGlobals ToolsetGlobals;
