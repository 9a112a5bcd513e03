// The blueprint editor of a palette node, chosen by the node's resource type: opened modally over
// the main window on the current area, then the saved blueprint filed in the palette and armed,
// and the area view put back into object selection.
#include <functional>
#include <memory>

#include "build/hakpak.h"
#include "creature/dlgcreatureedit.h"
#include "dialogs/dlgdooredit.h"
#include "dialogs/dlgencounteredit.h"
#include "dialogs/dlgplaceableedit.h"
#include "dialogs/dlgsoundedit.h"
#include "store/dlgstoreedit.h"
#include "dialogs/dlgtriggeredit.h"
#include "dialogs/dlgwaypointedit.h"
#include "dialogs/frasituatedadvanced.h"
#include "exobase/exolocstring.h"
#include "frame/frame.h"
#include "frame/framainpalette.h"
#include "frame/frame_internal.h"
#include "item/dlgitemedit.h"
#include "item/dlgitemgeneratoredit.h"
#include "module/area.h"
#include "module/tileset.h"
#include "objects/creaturetemplate.h"
#include "objects/doorinstance.h"
#include "objects/doortemplate.h"
#include "objects/encountertemplate.h"
#include "objects/gitfile.h"
#include "objects/placeableinstance.h"
#include "objects/placeabletemplate.h"
#include "objects/soundtemplate.h"
#include "objects/storetemplate.h"
#include "services/locedit.h"
#include "services/toolsetglobals.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Both types open the same dialog; EditItemGenerator tells it which of the two the node had.
constexpr uint16_t kItemGeneratorType = 2055;
constexpr uint16_t kItemGeneratorDefaultType = 2054;

// What an editor hands back after it closed.
struct EditOutcome {
    // The defaults are what EditBlueprint sees for anything a runner leaves out.
    // EditItemGenerator, for one, fills only the modal result and the name of the resource.
    int ModalResult = mrNone;
    bool InstancesUpdated = false;
    CResRef ResRef;
    uint8_t Category = kNoPaletteCategory;
    CExoLocString Name;
};

// What every editor is given.
struct EditRequest {
    // The references are valid only while the runner is working: EditBlueprint builds the request
    // as a temporary around its own local copy of the palette data, so a runner must not keep any
    // of them after it returns.
    TfrmFrame& Frame;
    TfrmViewerArea& Viewer;
    const PaletteData& Data;
    bool Copy;
    bool HideUpdateInstances;
};

// The WORKTEMP alias is resolved anew on each call, so nothing here holds on to an earlier folder.
CExoString WorkFolder() {
    const std::string folder = ModuleAliasFolder("WORKTEMP");
    return CExoString(folder.c_str());
}

// Hides the editor's update-instances button once the editor has shown itself (some editors
// decide the button's visibility on show).
void HideOnShow(TForm& editor, TButton* button, bool hide) {
    // Without the request to hide, the button and the editor's OnShow stay exactly as the editor
    // set them.
    if (!hide || button == nullptr) return;
    button->SetVisible(false);
    // The handler already installed is kept and called first, so the editor's own show work still
    // happens and the hiding has the last word. The lambda holds the plain button pointer, which
    // must stay valid for as long as the editor can be shown.
    auto previous = editor.OnShow;
    editor.OnShow = [previous, button](plat::rtl::TObject* sender) {
        if (previous) previous(sender);
        button->SetVisible(false);
    };
}

EditOutcome EditItem(const EditRequest& r) {
    // The dialog belongs to this function and is destroyed on return, so everything EditBlueprint
    // needs is copied into the outcome before that. The other runners work the same way.
    std::unique_ptr<TdlgItemEdit> editor(
        new TdlgItemEdit(&r.Frame, nullptr, r.Viewer.GLContext, r.Copy));
    editor->SetInstanceMode(false);
    editor->SetResType(r.Data.ResourceType);
    // Data is const here; the local copy gives CheckResRef a name of its own, and nothing it does
    // to that name reaches the palette data.
    CResRef name = r.Data.ResRef;
    editor->CheckResRef(name, true);
    editor->SetFolder(WorkFolder());
    editor->SetArea(r.Viewer.GetInstanceFile());
    // This has to come before ShowModal, because the hiding relies on the OnShow handler being in
    // place when the dialog appears.
    HideOnShow(*editor, editor->bUpdateInstancesInArea, r.HideUpdateInstances);
    EditOutcome out;
    out.ModalResult = editor->ShowModal();
    // Read whatever the modal result was: EditBlueprint marks the area modified for updated
    // instances even when the dialog was not closed with OK.
    out.InstancesUpdated = editor->InstancesUpdated();
    out.ResRef = editor->ResRef();
    out.Category = editor->PaletteCategory();
    out.Name = editor->LocalizedName();
    return out;
}

EditOutcome EditCreature(const EditRequest& r) {
    std::unique_ptr<TdlgCreatureEdit> editor(new TdlgCreatureEdit(&r.Frame, false, r.Copy, r.Viewer.GLContext, nullptr));
    editor->CheckResRef(r.Data.ResRef, true);
    editor->SetFolder(WorkFolder());
    editor->SetArea(r.Viewer.GetInstanceFile());
    HideOnShow(*editor, editor->bUpdateInstancesInArea, r.HideUpdateInstances);
    EditOutcome out;
    out.ModalResult = editor->ShowModal();
    out.InstancesUpdated = editor->InstancesUpdated();
    out.ResRef = editor->ResRef();
    out.Category = editor->PaletteCategory();
    // A saved template outranks the dialog's own fields for the resource name and category. With
    // no saved template the two values read just above stand. The display name comes from the
    // dialog in both cases.
    if (const TKRCreatureTemplate* saved = editor->SavedTemplate()) {
        out.ResRef = saved->TemplateResRef;
        out.Category = saved->PaletteID;
    }
    out.Name = editor->FirstName();
    return out;
}

EditOutcome EditEncounter(const EditRequest& r) {
    std::unique_ptr<TdlgEncounterEdit> editor(new TdlgEncounterEdit(&r.Frame, &r.Frame, r.Copy, nullptr, r.Data.ResRef));
    HideOnShow(*editor, editor->bUpdateInstancesInArea, r.HideUpdateInstances);
    EditOutcome out;
    out.ModalResult = editor->ShowModal();
    // Without a blueprint the outcome keeps its empty name and kNoPaletteCategory.
    if (const TKREncounterTemplate* saved = editor->Blueprint()) {
        out.ResRef = saved->TemplateResRef;
        out.Category = saved->PaletteID;
        out.Name = saved->LocName;
    }
    return out;
}

EditOutcome EditSound(const EditRequest& r) {
    // The area's own sounds would mix with the editor's preview; they come back as they were.
    const bool ambient = r.Viewer.AmbientOn;
    r.Viewer.SetAmbientEnabled(false);
    std::unique_ptr<TdlgSoundEdit> editor(new TdlgSoundEdit(&r.Frame, r.Copy, nullptr, r.Data.ResRef));
    editor->SetInstance(r.Viewer.GetInstanceFile());
    HideOnShow(*editor, editor->bUpdateInstancesInArea, r.HideUpdateInstances);
    EditOutcome out;
    out.ModalResult = editor->ShowModal();
    // The sound dialog reports changed instances through IsModified, as the store dialog does;
    // most of the other runners ask InstancesUpdated.
    out.InstancesUpdated = editor->IsModified();
    if (const TKRSoundTemplate* saved = editor->Blueprint()) {
        out.ResRef = saved->TemplateResRef;
        out.Category = saved->PaletteID;
        out.Name = saved->LocName;
    }
    // The dialog is destroyed by hand so that it is gone before the ambient sounds return. Left to
    // the end of the scope, it would still exist while they start again.
    editor.reset();
    r.Viewer.SetAmbientEnabled(ambient);
    return out;
}

// Shows a door or placeable dialog and reads back what the main window takes from it.
template <class Dialog>
EditOutcome ShowSituatedEditor(Dialog& editor, const EditRequest& r) {
    // In both dialogs the button sits on the embedded advanced page, not on the dialog itself.
    HideOnShow(editor, editor.fraSituatedAdvanced1->bUpdateInstancesInArea, r.HideUpdateInstances);
    EditOutcome out;
    out.ModalResult = editor.ShowModal();
    out.InstancesUpdated = editor.InstancesUpdated();
    out.Category = editor.PaletteCategory;
    // The pointer type is deduced because the door and placeable dialogs hold different template
    // classes; the template needs only TemplateResRef and LocName from them.
    if (const auto* saved = editor.WorkingBlueprint.get()) {
        out.ResRef = saved->TemplateResRef;
        out.Name = saved->LocName;
    }
    // A name set on the dialog itself wins over the one in the working blueprint, so this test
    // must follow the block above.
    if (editor.BlueprintResRef.IsSet()) out.ResRef = editor.BlueprintResRef;
    return out;
}

EditOutcome EditPlaceable(const EditRequest& r) {
    std::unique_ptr<TdlgPlaceableEdit> editor(new TdlgPlaceableEdit(&r.Frame, TKRContainer::kBlueprintForm, r.Copy,
                                                                    nullptr, r.Data.ResRef, r.Viewer.GLContext));
    editor->SetHost(&r.Frame);
    editor->SetContainerForm(TKRContainer::kBlueprintForm);
    // Gathers the area's placeables as plain pointers still held by the instance file. Null
    // entries and objects that are not placeables are skipped, and without an instance file the
    // dialog receives a null file with an empty list.
    std::vector<TKRPlaceableInstance*> placed;
    if (TGITFile* file = r.Viewer.GetInstanceFile())
        for (const auto& object : file->PlaceableList)
            if (TKRPlaceableInstance* placeable = object ? object->AsPlaceable() : nullptr) placed.push_back(placeable);
    editor->SetInstances(r.Viewer.GetInstanceFile(), placed);
    return ShowSituatedEditor(*editor, r);
}

EditOutcome EditDoor(const EditRequest& r) {
    TArea* area = r.Viewer.GetArea();
    // The door dialog is told the area's tile set; with no area, or an area without a tile set, it
    // gets an empty name.
    const CExoString tileSet =
        area != nullptr && area->m_pTileSet != nullptr ? area->m_pTileSet->GetResRef() : CExoString();
    std::unique_ptr<TdlgDoorEdit> editor(
        new TdlgDoorEdit(&r.Frame, r.Copy, nullptr, r.Data.ResRef, tileSet, r.Viewer.GLContext));
    editor->SetHost(&r.Frame);
    // The same gathering as in EditPlaceable, over the door list.
    std::vector<TKRDoorInstance*> placed;
    if (TGITFile* file = r.Viewer.GetInstanceFile())
        for (const auto& object : file->DoorList)
            if (TKRDoorInstance* door = object ? object->AsDoor() : nullptr) placed.push_back(door);
    editor->SetInstances(r.Viewer.GetInstanceFile(), placed);
    return ShowSituatedEditor(*editor, r);
}

EditOutcome EditStore(const EditRequest& r) {
    std::unique_ptr<TdlgStoreEdit> editor(new TdlgStoreEdit(&r.Frame, false, r.Copy, nullptr));
    editor->CheckResRef(r.Data.ResRef, 1);
    editor->SetInstance(r.Viewer.GetInstanceFile());
    HideOnShow(*editor, editor->bUpdateInstancesInArea, r.HideUpdateInstances);
    EditOutcome out;
    out.ModalResult = editor->ShowModal();
    out.InstancesUpdated = editor->IsModified();
    out.ResRef = editor->BlueprintResRef;
    out.Category = editor->PaletteCategory;
    // Only the display name depends on a saved template; the resource name and category come from
    // the dialog's own fields.
    if (const TKRStoreTemplate* saved = editor->SavedTemplate.get()) out.Name = saved->LocName;
    return out;
}

// The trigger dialog keeps the open area's name for the area transition dialog it opens.
CExoString AreaName(TfrmViewerArea& viewer) {
    TArea* area = viewer.GetArea();
    return area != nullptr ? area->ResRef.CopyToString() : CExoString();
}

EditOutcome EditTrigger(const EditRequest& r) {
    std::unique_ptr<TdlgTriggerEdit> editor(new TdlgTriggerEdit(&r.Frame, r.Viewer.GLContext, AreaName(r.Viewer),
                                                                r.Data.ResRef, nullptr, r.Copy ? 1 : 0));
    editor->SetResourceDirectory(WorkFolder());
    HideOnShow(*editor, editor->bUpdateInstancesInArea, r.HideUpdateInstances);
    EditOutcome out;
    out.ModalResult = editor->ShowModal();
    out.InstancesUpdated = editor->InstancesUpdated();
    out.ResRef = editor->ResRef;
    out.Category = editor->PaletteCategory;
    // The name is taken from the edit control, so it has to be read while the dialog still exists.
    out.Name = editor->LocNameEdit->LocString;
    return out;
}

EditOutcome EditWaypoint(const EditRequest& r) {
    std::unique_ptr<TdlgWaypointEdit> editor(new TdlgWaypointEdit(&r.Frame, r.Copy ? 1 : 0, nullptr));
    editor->SetResourceDirectory(WorkFolder());
    // Unlike most of the other runners, this one gives the blueprint name to the dialog in a
    // separate call after construction, once the work folder is set.
    editor->LoadBlueprint(r.Data.ResRef);
    editor->SetInstance(r.Viewer.GetInstanceFile());
    HideOnShow(*editor, editor->bUpdateInstancesInArea, r.HideUpdateInstances);
    EditOutcome out;
    out.ModalResult = editor->ShowModal();
    out.InstancesUpdated = editor->InstancesUpdated();
    out.ResRef = editor->ResRef;
    out.Category = editor->PaletteCategory;
    out.Name = editor->LocNameEdit->LocString;
    return out;
}

EditOutcome EditItemGenerator(const EditRequest& r) {
    std::unique_ptr<TdlgItemGeneratorEdit> editor(new TdlgItemGeneratorEdit(&r.Frame, false, r.Copy));
    // Any type other than the default one is treated as kItemGeneratorType, so the dialog is given
    // one of exactly two values.
    editor->SetResType(r.Data.ResourceType == kItemGeneratorDefaultType ? kItemGeneratorDefaultType
                                                                       : kItemGeneratorType);
    CResRef name = r.Data.ResRef;
    editor->CheckResRef(name, true);
    EditOutcome out;
    out.ModalResult = editor->ShowModal();
    // Category and name stay at their defaults: the table row has palette index 0, and
    // EditBlueprint then reads neither.
    out.ResRef = editor->ResRef();
    return out;
}

// The editors by kind. An entry without a runner is a kind whose editor is not in the program
// yet: its nodes open nothing.
struct EditorKind {
    // Either type leads to the row. A kind with a single type repeats it, as the waypoint row does
    // with 2058.
    uint16_t Types[2];
    EditOutcome (*Run)(const EditRequest&);
    int32_t PaletteIndex;  // 0: the palette is not updated
    // The type filed in the palette, whichever of the two the node carried: an item node of type
    // 2024 is recorded as 2025.
    uint16_t RecordedType;
    // Makes the viewer's render context current again as soon as the editor returns, before the
    // viewer is used for anything else.
    bool ContextAfter;
    // Calls RestoreIdleHandler after the editor, whether it was closed with OK or not.
    bool IdleAfter;
};
// No type occurs in two rows, so the order of the rows does not affect the lookup. Keep it that
// way when adding one, since the first match wins.
constexpr EditorKind kEditorKinds[] = {
    {{2024, 2025}, EditItem, 10, 2025, true, true},
    {{2026, 2027}, EditCreature, 11, 2027, true, true},
    {{2039, 2040}, EditEncounter, 12, 2040, false, false},
    {{2041, 2042}, EditDoor, 13, 2042, true, true},
    {{2034, 2035}, EditSound, 14, 2035, false, false},
    {{2031, 2032}, EditTrigger, 15, 2032, false, true},
    {{2058, 2058}, EditWaypoint, 16, 2058, false, false},
    {{2043, 2044}, EditPlaceable, 17, 2044, true, true},
    {{2050, 2051}, EditStore, 18, 2051, false, true},
    {{kItemGeneratorDefaultType, kItemGeneratorType}, EditItemGenerator, 0, 0, false, false},
};

// The parameter is wider than the table's types, so a negative value or one above 65535 matches no
// row instead of being cut down to a valid type.
const EditorKind* EditorKindOf(int32_t type) {
    for (const EditorKind& kind : kEditorKinds)
        if (kind.Types[0] == type || kind.Types[1] == type) return &kind;
    return nullptr;
}

}  // namespace

// Makes the same two tests on the row as EditBlueprint, so the answer agrees with whether a node
// of this type can open an editor there. EditBlueprint needs an area viewer as well.
bool TfrmFrame::HasBlueprintEditor(uint16_t resourceType) {
    const EditorKind* kind = EditorKindOf(resourceType);
    return kind != nullptr && kind->Run != nullptr;
}

// Returns the editor's modal result, or mrNone when no editor was opened. The work is modal, so
// the palette and the viewer are updated only after the dialog has closed.
int TfrmFrame::EditBlueprint(TTreeNode* node, bool copy, bool hideUpdateInstances) {
    const PaletteData* nodeData = NodeData(node);
    if (nodeData == nullptr) return mrNone;
    // The node may be replaced while the palette is updated: work on a copy of its data.
    const PaletteData data = *nodeData;
    TKRCustomPaletteDataStruct record;
    // Only an edit in place names the node to update; for a copy the record keeps its default
    // node.
    if (!copy) record.Node = node;
    WarnIfHakResourceRef(ToolsetGlobals.HakPaks, data.ResRef, static_cast<uint16_t>(data.ResourceType));
    // Comes before the checks for a viewer and an editor, so a node that opens nothing is still
    // selected for placement.
    SelectPlacementBlueprint(&data);
    TfrmViewerArea* viewer = AreaViewer;
    const EditorKind* kind = EditorKindOf(data.ResourceType);
    if (viewer == nullptr || kind == nullptr || kind->Run == nullptr) return mrNone;

    const EditOutcome out = kind->Run(EditRequest{*this, *viewer, data, copy, hideUpdateInstances});
    if (kind->ContextAfter) viewer->MakeContextCurrent();
    if (out.ModalResult == mrOk) {
        viewer->SetModified(true);
        if (kind->PaletteIndex != 0) {
            // The record holds pointers into the outcome, which therefore has to stay alive until
            // UpdateBlueprintNode has returned.
            record.ResRef = &out.ResRef;
            record.CategoryId = out.Category;
            record.PaletteIndex = kind->PaletteIndex;
            record.ResourceType = kind->RecordedType;
            record.Name = &out.Name;
            // With no palette pane or no updated node, the selection made before the editor opened
            // stays as it was.
            const PaletteData* updated = fraPalettes ? fraPalettes->UpdateBlueprintNode(record) : nullptr;
            // The node's data belongs to the palette; arming reads it before anything changes it.
            if (updated != nullptr) {
                const PaletteData armed = *updated;
                SelectPlacementBlueprint(&armed);
            }
        } else {
            // A kind outside the palette has no node to arm after saving, so the selection is
            // cleared.
            SelectPlacementBlueprint(nullptr);
        }
        // A saved copy brings the custom page to the front.
        if (copy && fraPalettes) fraPalettes->pcMain->SetActivePage(fraPalettes->tsCustom);
    }
    // Independent of the OK branch: instances may have been updated from inside a dialog that was
    // then cancelled.
    if (out.InstancesUpdated) viewer->SetModified(true);
    if (kind->IdleAfter) RestoreIdleHandler();
    // Object selection with nothing armed in the view; PlacementResRef keeps the armed name.
    viewer->SetEditMode(7);
    // The view is cleared last, because the SelectPlacementBlueprint calls above arm a blueprint.
    // This also happens after a cancelled edit.
    viewer->SetPlacementTemplate(nullptr);
    viewer->PlacementBlueprint = nullptr;
    return out.ModalResult;
}

void* TfrmFrame::ViewerRenderContext() { return AreaViewer ? AreaViewer->GLContext : nullptr; }
