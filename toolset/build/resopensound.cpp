/*
 * Turns the resource browser into a sound picker with a preview and an optional check for mono
 * sounds. The constructor lets the base build the dialog, then adds its controls and replaces some
 * of the handlers. The Play button, its menu item and the space bar all lead to bPlayClick, which
 * reuses one sound source for as long as the dialog lives. OK runs the base handler first and
 * then, if the check is on, passes the chosen names to CheckSoundList, which can shorten them or
 * keep the dialog open.
 */
#include "build/resopensound.h"

#include <vector>

#include "exobase/exoresman.h"
#include "exobase/reswave.h"
#include "objects/dialogs/dlgmultiselect.h"
#include "plat/rtl/sysutils.h"
#include "services/localize.h"
#include "services/tlkstrings.h"
#include "sound/exosound.h"
#include "sound/exosoundsource.h"
#include "sound/reshelperwave.h"

using namespace plat::ui;
using plat::rtl::TObject;
using plat::rtl::ToAnsi;
using plat::rtl::ToUString;

namespace {

constexpr int kTagPlay = 20;
constexpr int kTagStop = 21;
constexpr uint16_t kResTypeWave = 4;
constexpr uint32_t kStrRefMonoCaption = 67084;
constexpr uint32_t kStrRefMonoInstructions = 68698;

// Rows left at -1 keep the browser's texts.
LocalizationEntry SoundRow(int tag) {
    switch (tag) {
        case 3: return {5197, 7205, 7206};
        case 4: return {67, 7207, 7208};
        case kTagPlay: return {7636, 66936, -1};
        case kTagStop: return {66934, 66935, -1};
        default: return {-1, -1, -1};
    }
}

// A row's index is its tag, so the table needs a row for every number from 0 to 21, unused ones
// included. It is built on the first call and stays alive, which keeps the pointer passed to
// LocalizeControls valid.
const std::vector<LocalizationEntry>& SoundLocalization() {
    static const std::vector<LocalizationEntry> table = [] {
        std::vector<LocalizationEntry> rows;
        for (int tag = 0; tag <= kTagStop; ++tag) rows.push_back(SoundRow(tag));
        return rows;
    }();
    return table;
}

UString Tlk(uint32_t strRef) { return ToUString(GetTlkString(strRef).Text()); }

}  // namespace

TdlgResOpenSound::TdlgResOpenSound(plat::rtl::TComponent* owner) : TdlgResOpen(owner) {
    SetName("dlgResOpenSound");
    // Between the list title and the count text.
    pResourceList->SetHeight(27);
    bPlay = New<TButton>(this, pResourceList, "bPlay");
    bPlay->SetBounds(216, 2, 75, 23);
    bStop = New<TButton>(this, pResourceList, "bStop");
    bStop->SetBounds(296, 2, 75, 23);
    for (TButton* button : {bPlay, bStop}) button->SetShowHint(true);
    actPlay = new TAction(this);
    actPlay->SetName("actPlay");
    actPlay->SetActionList(alOpenResource);
    pmiPlay = new TMenuItem(this);
    pmiPlay->SetName("pmiPlay");
    // Position 0 puts Play above the commands that the base has already added.
    pmResource->Items()->Insert(0, pmiPlay);
    pmiPlay->SetAction(actPlay);
    bPlay->SetTag(kTagPlay);
    actPlay->SetTag(kTagPlay);
    pmiPlay->SetTag(kTagPlay);
    bStop->SetTag(kTagStop);
    // Texts are found by tag, so the new controls must exist and have their tags before this call.
    LocalizeControls(this, SoundLocalization().data());

    SetResType(kResTypeWave);
    SetMultiSelect(true);
    // Locks the type box once the wave type is set, so the user cannot leave sounds.
    EnableResType(false);

    bPlay->OnClick = [this](TObject* s) { bPlayClick(s); };
    bStop->OnClick = [this](TObject* s) { bStopClick(s); };
    actPlay->SetOnExecute([this](TObject* s) { actPlayExecute(s); });
    // Replaces the handler bound by the base. The methods are not virtual, so without this
    // assignment and the one for OK the base versions would run.
    lvResources->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { lvResourcesKeyDown(s, key, shift); };
    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
}

TdlgResOpenSound::~TdlgResOpenSound() {
    // Stops the preview while the browser still stands.
    previewSource.reset();
}

// Plays the name in the name box, so a typed name works as well as a selected one. An empty or
// unknown name returns early and leaves a running preview alone.
void TdlgResOpenSound::bPlayClick(TObject*) {
    if (g_pExoSound == nullptr) return;
    const CExoString text = GetResRef();
    if (text.IsEmpty()) return;
    const CResRef name(text);
    if (g_pExoResMan == nullptr || !g_pExoResMan->Exists(name, kResTypeWave)) return;
    if (previewSource) {
        // The source is shared by all previews, so the old sound is stopped before the name
        // changes.
        previewSource->Stop();
        previewSource->SetResRef(name, 0);
    } else {
        previewSource = std::make_unique<CExoSoundSource>(name);
        previewSource->SetPriorityGroup(0);
        previewSource->SetVolume(127);
        previewSource->SetPositional(0);
    }
    previewSource->Play();
}

void TdlgResOpenSound::bStopClick(TObject*) {
    if (previewSource) previewSource->Stop();
}

void TdlgResOpenSound::actPlayExecute(TObject*) { bPlay->Click(); }

// The base handler runs for every key, so Delete keeps working beside the space bar.
void TdlgResOpenSound::lvResourcesKeyDown(TObject* sender, uint16_t& key, TShiftState shift) {
    if (key == VK_SPACE) bPlay->Click();
    TdlgResOpen::lvResourcesKeyDown(sender, key, shift);
}

void TdlgResOpenSound::bOKClick(TObject* sender) {
    TdlgResOpen::bOKClick(sender);
    // A result other than mrOk means the base did not accept the choice, so there is nothing to
    // check.
    if (!checkMono || ModalResult() != mrOk) return;
    // Resetting the result to mrNone keeps the modal dialog open when the user cancels the
    // question.
    if (!CheckSoundList(chosenNames, this)) SetModalResult(mrNone);
}

// With a at one channel, b at two and c missing (count 0), the user is asked about b and c.
// Selecting only b and confirming removes c, leaving a and b.
bool CheckSoundList(plat::rtl::TStrings& names, TCustomForm* owner) {
    plat::rtl::TStringList problems;
    for (int i = 0; i < names.Count(); ++i)
        if (GetWaveChannelCount(ToAnsi(names[i]).c_str()) != 1) problems.Add(names[i]);
    if (problems.Count() == 0) return true;

    auto* chooser = new TdlgMultiSelect(owner);
    // Frees the chooser on both ways out, Cancel and OK.
    struct Free { TdlgMultiSelect* form; ~Free() { form->Free(); } } free{chooser};
    chooser->SetCaption(Tlk(kStrRefMonoCaption));
    chooser->SetInstructions(Tlk(kStrRefMonoInstructions));
    chooser->SetItems(&problems);
    chooser->bSelectNone->Click();
    if (chooser->ShowModal() != mrOk) return false;
    for (int i = problems.Count() - 1; i >= 0; --i) {
        if (chooser->IsSelected(i)) continue;
        // Looked up by name because positions in the problem list differ from those in the full
        // list.
        const int index = names.IndexOf(problems[i]);
        if (index >= 0) names.Delete(index);
    }
    return true;
}

int GetWaveChannelCount(const char* name) {
    // Zero stands for every failure, and CheckSoundList treats it like any other count that is not
    // 1.
    if (name == nullptr || *name == '\0' || g_pExoResMan == nullptr) return 0;
    CResHelperWave holder{CExoString(name)};
    if (!holder.m_bDemanded || holder.m_pRes == nullptr) return 0;
    WaveFormat format;
    uint32_t dataSize = 0, dataOffset = 0, factValue = 0;
    if (!holder.m_pRes->ParseWaveHeader(format, dataSize, dataOffset, factValue)) return 0;
    return format.channels;
}
