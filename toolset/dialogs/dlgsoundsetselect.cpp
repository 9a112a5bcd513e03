/*
 * Runs a dialog that lists sound sets and lets the user hear them. FormCreate loads the voice sets
 * and fills the type combo, and any change of gender or type refills the list through one shared
 * action. List items carry their position in the filtered voice sets, and a mouse press follows
 * that position to a node, loads its set and steps through the entries. The preview goes through a
 * single sound source kept between presses. The refresh and mouse handlers do nothing while
 * VoiceSets is empty, so FormCreate has to run first.
 */
#include "dialogs/dlgsoundsetselect.h"

#include "dialogs/buttonstrip.h"
#include "dialogs/soundsetfile.h"
#include "dialogs/voiceset.h"
#include "exobase/c2da.h"
#include "exobase/exoresman.h"
#include "exobase/reshelper.h"
#include "plat/rtl/sysutils.h"
#include "services/localize.h"
#include "services/tlkstrings.h"
#include "sound/exosound.h"
#include "sound/exosoundsource.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// A control's Tag is its row here: rbMale has tag 3 and so takes row 3, 156. Tag -1 marks a
// control with no row, so moving a row means changing the tags set in the constructor.
const LocalizationEntry kSoundSetSelectTable[] = {
    {-1, -1, -1}, {7498, -1, -1}, {195, -1, -1}, {156, -1, -1},
    {157, -1, -1}, {4771, -1, -1}, {5197, -1, -1}, {67, -1, -1},
};

constexpr uint16_t kWaveType = 4;
constexpr uint32_t kAllTypesStrRef = 67445;
// The first press on a set starts at this entry; entries run 0 to 48 and then wrap.
constexpr int kFirstEntryPlayed = 34;
constexpr int kEntrySlots = 49;
// As many tries as there are slots. Starting from 34 the search covers 34 to 48 in 15 tries,
// wraps, and covers 0 to 33 in 34 more.
constexpr int kTries = 49;

UString Wide(const CExoString& text) { return plat::rtl::ToUString(text.Text() ? text.Text() : ""); }
void* DataOf(intptr_t value) { return reinterpret_cast<void*>(value); }
intptr_t ValueOf(void* data) { return reinterpret_cast<intptr_t>(data); }

}  // namespace

TdlgSoundSetSelect::TdlgSoundSetSelect(plat::rtl::TComponent* owner)
    : TForm(owner), LoadedSet(std::make_unique<TSoundSetFile>()) {
    SetName("dlgSoundSetSelect");
    SetCaption(u"Sound Set Select");
    SetTag(1);
    SetPosition(poOwnerFormCenter);
    SetClientWidth(262);
    SetClientHeight(365);
    SetConstraints(TSizeConstraints{262, 365, 0, 0});

    gbOptions = New<TGroupBox>(this, this, "gbOptions");
    gbOptions->SetTag(2);
    gbOptions->SetAlign(alTop);
    gbOptions->SetHeight(112);
    rbMale = New<TRadioButton>(this, gbOptions, "rbMale");
    rbMale->SetTag(3);
    rbFemale = New<TRadioButton>(this, gbOptions, "rbFemale");
    rbFemale->SetTag(4);
    rbMaleFemale = New<TRadioButton>(this, gbOptions, "rbMaleFemale");
    rbMaleFemale->SetTag(5);
    // Checked before the OnClick handlers are attached, as actRefresh does not exist yet at this
    // point.
    rbMaleFemale->SetChecked(true);
    cbTypes = New<TComboBox>(this, gbOptions, "cbTypes");
    cbTypes->SetTag(-1);
    cbTypes->SetStyle(csDropDownList);

    pBottom = NewButtonStrip(this, "pBottom");
    bOk = New<TButton>(this, pBottom, "bOk");
    bOk->SetTag(6);
    bOk->SetDefault(true);
    bOk->SetModalResult(mrOk);
    bCancel = New<TButton>(this, pBottom, "bCancel");
    bCancel->SetTag(7);
    bCancel->SetCancel(true);
    bCancel->SetModalResult(mrCancel);

    lbStrRefs = New<TListBox>(this, this, "lbStrRefs");
    lbStrRefs->SetTag(-1);
    lbStrRefs->SetAlign(alClient);
    // Sorting puts the items in another order than VoiceSets has, which is why an item carries its
    // position as data.
    lbStrRefs->SetSorted(true);

    alMain = new TActionList(this);
    actRefresh = new TAction(this);
    actRefresh->SetTag(-1);
    actRefresh->SetActionList(alMain);
    actRefresh->OnExecute = [this](TObject* s) { actRefreshExecute(s); };
    for (TRadioButton* button : {rbMale, rbFemale, rbMaleFemale})
        button->OnClick = [this](TObject*) { actRefresh->Execute(); };
    cbTypes->OnChange = [this](TObject*) { actRefresh->Execute(); };
    lbStrRefs->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        lbStrRefsMouseDown(s, b, sh, x, y);
    };

    LocalizeControls(this, kSoundSetSelectTable);
    SetBorderStyle(bsSizeable);

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnDestroy = [this](TObject* s) { FormDestroy(s); };
}

// FormDestroy is hooked to OnDestroy as well. A second run finds the pointers already empty and
// does nothing more.
TdlgSoundSetSelect::~TdlgSoundSetSelect() { FormDestroy(this); }

void TdlgSoundSetSelect::FormCreate(TObject*) {
    VoiceSets = std::make_unique<VoiceSetFile>();
    VoiceSets->Load();
    cbTypes->Items().Clear();
    // Has to stay the first item: actRefreshExecute takes index 0 as "no type filter" and never
    // reads this -1 as a type.
    cbTypes->Items().AddObject(Wide(GetTlkString(kAllTypesStrRef)), DataOf(-1));
    C2DA types{CResRef("SOUNDSETTYPE")};
    if (types.Load()) {
        const CExoString strRefColumn("STRREF");
        for (int row = 0; row < types.m_nNumRows; ++row) {
            int32_t strRef = 0;
            // Rows without a usable string reference are left out, so combo index and table row
            // can drift apart. If row 1 is skipped, row 2 lands at index 2 instead of 3; the item
            // data keeps the real row.
            if (types.GetInteger(row, strRefColumn, strRef) && strRef > 0)
                cbTypes->Items().AddObject(Wide(GetTlkString(static_cast<uint32_t>(strRef))), DataOf(row));
        }
    }
    cbTypes->SetItemIndex(0);
    actRefreshExecute(this);
}

void TdlgSoundSetSelect::FormDestroy(TObject*) {
    if (PreviewSource) PreviewSource->Stop();
    PreviewSource.reset();
    VoiceSets.reset();
    LoadedSet.reset();
}

void TdlgSoundSetSelect::actRefreshExecute(TObject*) {
    if (!VoiceSets) return;
    VoiceSetFilter filter;
    // With neither button checked the gender stays unset in the filter, which is how the third
    // button asks for both.
    if (rbMale->Checked()) filter.SetGender(0);
    else if (rbFemale->Checked()) filter.SetGender(1);
    const int typeIndex = cbTypes->ItemIndex();
    if (typeIndex > 0) filter.SetType(static_cast<int32_t>(ValueOf(cbTypes->Items().GetObject(typeIndex))));
    VoiceSets->SetFilter(filter);
    lbStrRefs->Items().BeginUpdate();
    // The stored positions hold for the current filter alone, so the items must be rebuilt
    // whenever SetFilter is called.
    lbStrRefs->Items().Clear();
    for (int position = 0; position < VoiceSets->GetCount(); ++position)
        lbStrRefs->Items().AddObject(Wide(VoiceSets->GetAt(position)->Name), DataOf(position));
    lbStrRefs->Items().EndUpdate();
}

CExoString TdlgSoundSetSelect::GetSelected() const {
    const int index = lbStrRefs->ItemIndex();
    if (index < 0 || index >= lbStrRefs->Items().Count()) return CExoString();
    const std::string text = plat::rtl::ToAnsi(lbStrRefs->Items()[index]);
    return CExoString(text.c_str(), static_cast<int>(text.size()));
}

bool TdlgSoundSetSelect::LoadSoundSet(const CResRef& resRef) {
    if (!g_pExoResMan || !LoadedSet) return false;
    // The holder takes the object already registered for the name, or registers a new one,
    // and lets go of it when it goes; the demand and release here are ours.
    CResHelper<CRes, TSoundSetFile::kResType> holder(resRef);
    CRes* res = holder.GetRes();
    if (!res) return false;
    const void* data = res->Demand();
    if (!data) return false;
    // The set is read between Demand and Release, while the data pointer is held.
    const bool read = LoadedSet->Load(data, res->GetSize());
    res->Release();
    return read;
}

void TdlgSoundSetSelect::lbStrRefsMouseDown(TObject*, TMouseButton, TShiftState, int x, int y) {
    if (!g_pExoSound || !VoiceSets || !LoadedSet) return;
    // The press comes before the list moves its selection: the entry under the press is the
    // one being selected.
    int index = lbStrRefs->ItemAtPos(TPoint{x, y}, true);
    // A press on the empty area below the items falls back on the current selection.
    if (index < 0) index = lbStrRefs->ItemIndex();
    if (index < 0 || index >= lbStrRefs->Items().Count()) return;
    const VoiceSetNode* node = VoiceSets->GetAt(static_cast<int>(ValueOf(lbStrRefs->Items().GetObject(index))));
    if (!node) return;
    if (PreviewSource) PreviewSource->Stop();
    // Row names the set however the list is filtered or sorted, so stepping goes on after a filter
    // change instead of starting over.
    if (LoadedSetIndex == node->Row) {
        ++EntryIndex;
    } else {
        if (!LoadSoundSet(node->ResRef)) {
            // The failed read may have disturbed LoadedSet. With -1 the next press loads again
            // rather than stepping through it.
            LoadedSetIndex = -1;
            return;
        }
        LoadedSetIndex = node->Row;
        EntryIndex = kFirstEntryPlayed;
    }
    char resRef[17] = {};
    bool found = false;
    for (int tries = 0; tries < kTries; ++tries) {
        // An entry with an empty name has no sound to play and is passed over like one that cannot
        // be read.
        if (EntryIndex >= 0 && LoadedSet->GetResRef(static_cast<uint32_t>(EntryIndex), resRef) && resRef[0] != '\0') {
            found = true;
            break;
        }
        ++EntryIndex;
        if (EntryIndex >= kEntrySlots) EntryIndex = 0;
    }
    if (!found) return;
    const CResRef wave{CExoString(resRef)};
    // EntryIndex keeps its value when the wave is missing, so the next press on the same set moves
    // past it.
    if (!g_pExoResMan || !g_pExoResMan->Exists(wave, kWaveType)) return;
    PlayVoiceSound(wave);
}

void TdlgSoundSetSelect::PlayVoiceSound(const CResRef& wave) {
    if (PreviewSource) {
        PreviewSource->Stop();
        PreviewSource->SetResRef(wave, 0);
    } else {
        PreviewSource = std::make_unique<CExoSoundSource>(wave);
        PreviewSource->SetPriorityGroup(0);
        PreviewSource->SetVolume(127);
        PreviewSource->SetPositional(0);
    }
    PreviewSource->Play();
}
