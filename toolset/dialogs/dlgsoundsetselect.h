// "Sound Set Select": picks a sound set by name, filtered by gender and type, and plays the
// voice sounds of the set under the mouse one after another.
#pragma once
#include <cstdint>
#include <memory>

#include "exobase/exostring.h"
#include "plat/ui/actnlist.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class CExoSoundSource;
class TSoundSetFile;
class VoiceSetFile;

class TdlgSoundSetSelect : public plat::ui::TForm {
    PLAT_CLASS(TdlgSoundSetSelect, plat::ui::TForm)
public:
    // Create it through plat::ui::Create, which runs FormCreate.
    explicit TdlgSoundSetSelect(plat::rtl::TComponent* owner);
    ~TdlgSoundSetSelect() override;

    // The chosen name; empty when nothing is selected.
    CExoString GetSelected() const;

    void FormCreate(plat::rtl::TObject* sender);
    void FormDestroy(plat::rtl::TObject* sender);
    void actRefreshExecute(plat::rtl::TObject* sender);
    void lbStrRefsMouseDown(plat::rtl::TObject* sender, plat::ui::TMouseButton button, plat::ui::TShiftState shift,
                            int x, int y);

    VoiceSetFile* GetVoiceSets() const { return VoiceSets.get(); }
    int GetLoadedSetIndex() const { return LoadedSetIndex; }
    int GetEntryIndex() const { return EntryIndex; }
    CExoSoundSource* GetPreviewSource() const { return PreviewSource.get(); }

    plat::ui::TGroupBox* gbOptions;
    plat::ui::TRadioButton *rbMale, *rbFemale, *rbMaleFemale;
    plat::ui::TComboBox* cbTypes;
    plat::ui::TListBox* lbStrRefs;
    plat::ui::TPanel* pBottom;
    plat::ui::TButton *bOk, *bCancel;
    plat::ui::TActionList* alMain;
    plat::ui::TAction* actRefresh;

protected:
    // Plays one wave of the set: re-points the preview source, or creates it (priority group 0,
    // full volume, not positional), and plays it.
    virtual void PlayVoiceSound(const CResRef& wave);

private:
    // Reads the set's SSF into LoadedSet through the resource manager; false when it cannot be
    // demanded or does not read.
    bool LoadSoundSet(const CResRef& resRef);

    std::unique_ptr<VoiceSetFile> VoiceSets;
    std::unique_ptr<TSoundSetFile> LoadedSet;
    int LoadedSetIndex = -1;  // the "SOUNDSET" row of the set LoadedSet holds, -1 for none
    int EntryIndex = -1;      // the SSF entry played last
    std::unique_ptr<CExoSoundSource> PreviewSource;
};
