// The main window's blueprint commands: the new-blueprint wizards of the Wizards menu and the
// palette, deleting the selected module blueprint, the display name of a game blueprint, and the
// Script Wizard.
#include <memory>

#include "creature/dlgcreaturewizard.h"
#include "dialogs/dlgblueprintwizards.h"
#include "dlgscriptwizard.h"
#include "exobase/exoaliaslist.h"
#include "exobase/exobase.h"
#include "exobase/exoresman.h"
#include "frame/frame.h"
#include "frame/framainpalette.h"
#include "item/dlgitemwizard.h"
#include "objects/creaturetemplate.h"
#include "services/messageboxes.h"
#include "services/resrefrules.h"
#include "services/tlkstrings.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

constexpr uint32_t kStrRefDefaultRefused = 67136;
constexpr uint32_t kStrRefDeleteQuestion = 67407;
constexpr uint32_t kStrRefShadowQuestion = 0;
constexpr uint32_t kStrRefQuestionCaption = 63391;

// What a wizard hands back after it closed.
struct WizardOutcome {
    bool Ok = false;
    CResRef ResRef;
    uint8_t Category = kNoPaletteCategory;
    bool LaunchEditor = false;
};

WizardOutcome RunItemWizard(TfrmFrame& frame, uint8_t category, TTreeNode*) {
    std::unique_ptr<TdlgItemWizard> wizard(new TdlgItemWizard(&frame, category));
    WizardOutcome out;
    out.Ok = wizard->ShowModal() == mrOk;
    out.ResRef = wizard->GetResRef();
    out.Category = wizard->GetPaletteCategory();
    out.LaunchEditor = wizard->LaunchEditorChecked();
    return out;
}

WizardOutcome RunCreatureWizard(TfrmFrame& frame, uint8_t category, TTreeNode*) {
    // The wizard's preview shares its display lists with the area view.
    std::unique_ptr<TdlgCreatureWizard> wizard(
        new TdlgCreatureWizard(&frame, frame.AreaViewer ? frame.AreaViewer->GLContext : nullptr, category));
    WizardOutcome out;
    out.Ok = wizard->ShowModal() == mrOk;
    wizard->GetResRef(out.ResRef);
    out.Category = wizard->PaletteCategory;
    out.LaunchEditor = wizard->LaunchEditor;
    return out;
}

// The door, encounter, placeable, sound, store, trigger and waypoint wizards. The door and
// placeable previews share their display lists with the area view; the encounter wizard copies
// the creature palettes of the main window.
WizardOutcome RunNewBlueprintWizard(TfrmFrame& frame, uint16_t type, uint8_t category) {
    void* context = (type == 2042 || type == 2044) && frame.AreaViewer ? frame.AreaViewer->GLContext : nullptr;
    TdlgBlueprintWizard* wizard = NewBlueprintWizard(&frame, type, category, &frame, context);
    WizardOutcome out;
    if (wizard == nullptr) return out;
    out.Ok = wizard->ShowModal() == mrOk;
    out.ResRef = wizard->NewResRef;
    out.Category = wizard->PaletteCategory;
    out.LaunchEditor = wizard->GetLaunchProperties();
    wizard->Free();
    return out;
}

template <uint16_t Type>
WizardOutcome RunKindWizard(TfrmFrame& frame, uint8_t category, TTreeNode*) {
    return RunNewBlueprintWizard(frame, Type, category);
}

// The wizards by kind. An entry without a runner is a kind whose wizard is not in the program
// yet: its command keeps no handler (and so stays disabled) and the palette's New does nothing.
struct WizardKind {
    uint16_t BlueprintType;
    WizardOutcome (*Run)(TfrmFrame&, uint8_t, TTreeNode*);
    // The viewer's GL context is made current again after the wizard closed.
    bool ContextAfter;
};
constexpr WizardKind kWizardKinds[] = {
    {2025, RunItemWizard, true},     {2027, RunCreatureWizard, false},
    {2040, RunKindWizard<2040>, true}, {2042, RunKindWizard<2042>, false},
    {2035, RunKindWizard<2035>, true}, {2032, RunKindWizard<2032>, true},
    {2058, RunKindWizard<2058>, true}, {2044, RunKindWizard<2044>, false},
    {2051, RunKindWizard<2051>, true},
};

const WizardKind* WizardKindOf(uint16_t type) {
    for (const WizardKind& kind : kWizardKinds)
        if (kind.BlueprintType == type) return &kind;
    return nullptr;
}

}  // namespace

bool TfrmFrame::HasBlueprintWizard(uint16_t resourceType) {
    const WizardKind* kind = WizardKindOf(resourceType);
    return kind != nullptr && kind->Run != nullptr;
}

bool TfrmFrame::RunBlueprintWizard(uint16_t resourceType, uint8_t category, TTreeNode* node) {
    const WizardKind* kind = WizardKindOf(resourceType);
    const PaletteKind* palette = PaletteKindOfType(resourceType);
    if (kind == nullptr || kind->Run == nullptr || palette == nullptr) return false;
    // The sound wizard's previews would mix with the area's own sounds, which come back as they were.
    const bool sound = resourceType == 2035;
    const bool ambient = AreaViewer != nullptr && AreaViewer->AmbientOn;
    if (sound && AreaViewer) AreaViewer->SetAmbientEnabled(false);
    const WizardOutcome out = kind->Run(*this, category, node);
    if (kind->ContextAfter && AreaViewer) AreaViewer->MakeContextCurrent();
    RestoreIdleHandler();
    if (out.Ok) {
        TKRCustomPaletteDataStruct request;
        request.ResRef = &out.ResRef;
        request.CategoryId = out.Category;
        request.PaletteIndex = palette->CustomIndex;
        request.ResourceType = palette->ResourceType;
        SetModified(1);
        if (fraPalettes) fraPalettes->UpdateBlueprintNode(request);
        // Kinds whose editor is not in the program yet open nothing.
        if (out.LaunchEditor && fraPalettes && HasBlueprintEditor(resourceType)) {
            TTreeView* tree = fraPalettes->GetTreeView(palette->CustomIndex);
            if (TTreeNode* selected = tree ? tree->Selected() : nullptr) EditBlueprint(selected, false, false);
        }
    }
    if (sound && AreaViewer) AreaViewer->SetAmbientEnabled(ambient);
    if (!out.Ok) return false;
    if (fraPalettes) {
        fraPalettes->pcMain->SetActivePage(fraPalettes->tsCustom);
        fraPalettes->ClickKindButton(resourceType);
    }
    return true;
}

void TfrmFrame::actWizardItemExecute(TObject*) { RunBlueprintWizard(2025, kNoPaletteCategory); }
void TfrmFrame::actWizardCreatureExecute(TObject*) { RunBlueprintWizard(2027, kNoPaletteCategory); }
void TfrmFrame::actWizardEncounterExecute(TObject*) { RunBlueprintWizard(2040, kNoPaletteCategory); }
void TfrmFrame::actWizardDoorExecute(TObject*) { RunBlueprintWizard(2042, kNoPaletteCategory); }
void TfrmFrame::actWizardSoundExecute(TObject*) { RunBlueprintWizard(2035, kNoPaletteCategory); }
void TfrmFrame::actWizardTriggerExecute(TObject*) { RunBlueprintWizard(2032, kNoPaletteCategory); }
void TfrmFrame::actWizardWaypointExecute(TObject*) { RunBlueprintWizard(2058, kNoPaletteCategory); }
void TfrmFrame::actWizardPlaceableExecute(TObject*) { RunBlueprintWizard(2044, kNoPaletteCategory); }
void TfrmFrame::actWizardStoreExecute(TObject*) { RunBlueprintWizard(2051, kNoPaletteCategory); }

void TfrmFrame::actWizardScriptExecute(TObject*) {
    std::unique_ptr<TdlgScriptWizard> wizard(new TdlgScriptWizard(this));
    if (wizard->ShowModal() == mrOk) SetModified(1);
}

CExoString TfrmFrame::GetDefaultBlueprintName(const CResRef& resRef, uint16_t defaultType) {
    const uint16_t blueprintType = BlueprintUTType(defaultType);
    std::unique_ptr<TKRTemplate> blueprint = NewBlueprintOfType(blueprintType);
    if (blueprint == nullptr || BlueprintTypeFamily(defaultType) != defaultType) return CExoString();
    blueprint->Load(resRef.CopyToString().Text(), defaultType);
    return blueprint->DisplayName;
}

void TfrmFrame::actTemplateDeleteExecute(TObject*) {
    TTreeView* tree = GetActivePaletteTree();
    TTreeNode* node = tree ? tree->Selected() : nullptr;
    PaletteData* data = NodeData(node);
    if (data == nullptr || fraPalettes == nullptr) return;
    const uint16_t defaultType = BlueprintTypeFamily(static_cast<uint16_t>(data->ResourceType));
    if (data->ResourceType == defaultType) {
        ShowAppMessageBoxHidePreview(GetTlkString(kStrRefDefaultRefused).Text(), "", MB_OK | MB_ICONWARNING);
        return;
    }
    if (!fraPalettes->CheckDeletableName(data->ResRef)) return;
    const bool twin = defaultType != 0xFFFF && g_pExoResMan && g_pExoResMan->Exists(data->ResRef, defaultType);
    const CExoString question = GetTlkString(twin ? kStrRefShadowQuestion : kStrRefDeleteQuestion);
    if (ShowAppMessageBoxHidePreview(question.Text() ? question.Text() : "",
                                     GetTlkString(kStrRefQuestionCaption).Text(),
                                     MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) != IDYES)
        return;
    fraPalettes->DeleteBlueprintFile(node, false);
}

void TfrmFrame::BindBlueprintCommands() {
    actWizardItem->SetOnExecute([this](TObject* s) { actWizardItemExecute(s); });
    actWizardCreature->SetOnExecute([this](TObject* s) { actWizardCreatureExecute(s); });
    actWizardEncounter->SetOnExecute([this](TObject* s) { actWizardEncounterExecute(s); });
    actWizardDoor->SetOnExecute([this](TObject* s) { actWizardDoorExecute(s); });
    actWizardSound->SetOnExecute([this](TObject* s) { actWizardSoundExecute(s); });
    actWizardTrigger->SetOnExecute([this](TObject* s) { actWizardTriggerExecute(s); });
    actWizardWaypoint->SetOnExecute([this](TObject* s) { actWizardWaypointExecute(s); });
    actWizardPlaceable->SetOnExecute([this](TObject* s) { actWizardPlaceableExecute(s); });
    actWizardStore->SetOnExecute([this](TObject* s) { actWizardStoreExecute(s); });
    actWizardScript->SetOnExecute([this](TObject* s) { actWizardScriptExecute(s); });
    actTemplateDelete->SetOnExecute([this](TObject* s) { actTemplateDeleteExecute(s); });
    // The Plot Wizard comes with the plot pane (InstallPlotPane).
}
