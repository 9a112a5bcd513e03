// The resource browser for sounds: Play and Stop preview the name in the name
// box, and an optional check asks about every chosen sound that is not mono.
#pragma once
#include <memory>

#include "build/resopen.h"

class CExoSoundSource;

class TdlgResOpenSound : public TdlgResOpen {
    PLAT_CLASS(TdlgResOpenSound, TdlgResOpen)
public:
    explicit TdlgResOpenSound(plat::rtl::TComponent* owner);
    ~TdlgResOpenSound() override;

    void bPlayClick(plat::rtl::TObject* sender);
    void bStopClick(plat::rtl::TObject* sender);
    void actPlayExecute(plat::rtl::TObject* sender);
    void lvResourcesKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
    void bOKClick(plat::rtl::TObject* sender);

    plat::ui::TButton *bPlay, *bStop;
    plat::ui::TAction* actPlay;
    plat::ui::TMenuItem* pmiPlay;
    std::unique_ptr<CExoSoundSource> previewSource;  // null until the first Play
    bool checkMono = false;
};

// Asks about every name whose sound is not mono (channel count other than 1). True
// when there is none or the user confirms, the names left unselected removed from
// `names`; false on Cancel, `names` unchanged.
bool CheckSoundList(plat::rtl::TStrings& names, plat::ui::TCustomForm* owner);
// The channel count of the sound resource; 0 when it is missing or not a RIFF WAVE
// with a format chunk.
int GetWaveChannelCount(const char* name);
