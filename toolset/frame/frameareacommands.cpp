// The main window's commands on whole areas: the Module and Area Wizards, deleting an area, its
// properties whether open or closed, adding a new one, and resizing, rotating and the model
// statistics of the open area.
#include <memory>
#include <string>

#include "exobase/exoresman.h"
#include "frame/dlgmodulewizard.h"
#include "frame/frame.h"
#include "frame/frame_internal.h"
#include "module/area.h"
#include "module/ifo.h"
#include "module/module.h"
#include "module/resourcefilename.h"
#include "module/tileset.h"
#include "areaview/dlgsystemusage.h"
#include "objects/gitfile.h"
#include "objects/startposition.h"
#include "plat/rtl/strings.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/comctrls.h"
#include "services/krtoptions.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"
#include "viewer/dlgareaproperties.h"
#include "viewer/dlgareawizard.h"
#include "viewer/frmarearesize.h"
#include "viewer/viewerarea.h"

using namespace plat::ui;

namespace {

// Runs the commands on whole areas, most of them as a modal dialog whose result is then carried
// into the module, the viewer and the contents pane. BindAreaCommands ties the actions to their
// handlers. Adding and deleting go through Module first and the panes follow. The area in
// AreaViewer is edited through that viewer, while a closed one is read from its files, edited and
// written back. Module and AreaViewer may both be null, so the handlers test them before any
// dialog opens.
constexpr uint16_t kAreaResType = 2012;
constexpr uint32_t kStrRefDeleteArea = 67402;
constexpr uint32_t kStrRefNoAreaResRef = 67403;
constexpr uint32_t kStrRefAreaNotAdded = 67404;
constexpr uint32_t kStrRefFileNotOpened = 2379;
constexpr uint32_t kStrRefWarningCaption = 63840;
constexpr uint32_t kStrRefObjectsBeyondNewEdge = 114009;
constexpr uint32_t kStrRefErrorCaption = 63838;

// Frees a form made with an owner once the command is done with it.
template <class Form> struct FreeForm {
    void operator()(Form* form) const { form->Free(); }
};
// Holding a dialog this way frees it on each early return of a handler as well, not only on the
// path that ends with OK.
template <class Form> using OwnedForm = std::unique_ptr<Form, FreeForm<Form>>;

// A null text pointer becomes an empty string, because building a std::string from null is
// undefined.
std::string Str(const CExoString& text) { return text.Text() ? text.Text() : ""; }

// Compares by resref, not by object. No viewer, or a viewer without an area, counts as a different
// area, so callers can pass AreaViewer untested.
bool SameArea(TfrmViewerArea* viewer, const CResRef& resRef) {
    return viewer != nullptr && viewer->GetArea() != nullptr && viewer->GetArea()->ResRef == resRef;
}

}  // namespace

void TfrmFrame::BindAreaCommands() {
    // New and Module Wizard share one handler, so both close the current module in the same way
    // first.
    actNew->SetOnExecute([this](TObject* s) { actWizardModuleExecute(s); });
    actWizardModule->SetOnExecute([this](TObject* s) { actWizardModuleExecute(s); });
    actWizardArea->SetOnExecute([this](TObject* s) { actWizardAreaExecute(s); });
    actAreaResize->SetOnExecute([this](TObject* s) { actAreaResizeExecute(s); });
    actAreaRotate->SetOnExecute([this](TObject* s) { actAreaRotateExecute(s); });
    actShowAreaStats->SetOnExecute([this](TObject* s) { actShowAreaStatsExecute(s); });
    // The area commands wait for a viewer, whose binding switches them on.
    if (AreaViewer == nullptr)
        for (TAction* action : {actAreaResize, actAreaRotate, actShowAreaStats}) action->SetEnabled(false);
}

// ---- Module Wizard, also File New.

void TfrmFrame::actWizardModuleExecute(TObject*) {
    // The work directory check runs only when no module is loaded. If it answers false, the
    // command ends before anything is closed or created.
    if (!Module && !CheckInterruptedWorkDirectory()) return;
    // A module the check restored is closed again, with the save question.
    CloseModule(true);
    // A close that did not go through, for instance after a cancelled save question, is recognised
    // by Module still being set. The wizard must not start on top of it.
    if (Module) return;
    OwnedForm<TdlgModuleWizard> wizard(new TdlgModuleWizard(this, *this));
    wizard->ShowModal();
}

// ---- Area Wizard.

void TfrmFrame::actWizardAreaExecute(TObject*) {
    // Order matters here: the wizard creates the area, the module takes it, the start location is
    // set, then the properties are edited, and the viewer opens last.
    if (!Module) return;
    plat::rtl::TStringList names;
    fraInventory->GetAreaNames(&names);
    OwnedForm<TdlgAreaWizard> wizard(new TdlgAreaWizard(this));
    wizard->SetAreaNames(&names);
    if (wizard->ShowModal() != mrOk) return;
    TArea* created = nullptr;
    CExoString name;
    CResRef tileSet;
    wizard->CreateArea(created, name, tileSet);
    if (created == nullptr) return;
    // The wizard hands over a raw pointer. Owning it from here frees the area on every return,
    // including the one after a failed AddArea.
    std::unique_ptr<TArea> area(created);
    // Has to be read before AddArea, after which the list may no longer be empty.
    const bool firstArea = Module->ModuleInfo && Module->ModuleInfo->Areas.empty();
    SetModified(1);
    if (!AddArea(area.get(), name, tileSet)) return;
    // A copy, because the area object is released before its resref is used for the last time.
    const CResRef resRef = area->ResRef;
    if (firstArea) {
        // The module's first area receives the start location at its centre.
        delete StartLocationMarker;
        StartLocationMarker = new TKRStartPositionInstance(nullptr);
        // The integer division comes before the multiplication, so the position is a whole
        // multiple of ten: a width of 4 gives 4 / 2 = 2 and x = 20, and a width of 5 gives the
        // same.
        const float x = static_cast<float>((area->Width / 2) * 10);
        const float y = static_cast<float>((area->Height / 2) * 10);
        SetStartLocation(resRef.CopyToString(), Quaternion(1.0f, 0.0f, 0.0f, 0.0f), x, y, 0.0f);
    }
    // This object is no longer needed: EditClosedAreaProperties reads the area anew by name. It
    // also runs before SelectArea, so the viewer loads the properties as the dialog wrote them.
    area.reset();
    if (wizard->GetLaunchProperties()) EditClosedAreaProperties(resRef.CopyToString());
    if (wizard->GetOpenArea() && SelectArea(resRef.CopyToString())) fraPalettes->sbTerrain->Click();
}

// The contents pane gets its node only after the module has accepted the area. A missing module, a
// null area and a refusal by the module all end in the same warning and false. The caller keeps
// ownership of the area.
bool TfrmFrame::AddArea(TArea* area, const CExoString& name, const CResRef& tileSet) {
    if (Module != nullptr && area != nullptr && Module->AddArea(area, tileSet)) {
        fraInventory->AddAreaNode(area->ResRef, name);
        return true;
    }
    FrameBox(this, GetTlkString(kStrRefAreaNotAdded), kStrRefErrorCaption, MB_OK | MB_ICONWARNING);
    return false;
}

// ---- Deleting an area.

bool TfrmFrame::DeleteArea(const CExoString& resRef) {
    // No is the default button, so pressing Enter keeps the area. Any answer but Yes returns false
    // with nothing changed.
    if (FrameBox(this, GetTlkString(kStrRefDeleteArea), kStrRefWarningCaption,
                 MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) != IDYES)
        return false;
    SetModified(1);
    const CResRef area(resRef);
    if (Module) Module->DeleteArea(area);
    // With tabs, the area may be open on any page and is looked up by name. Without them, only
    // AreaViewer can be showing it, and the window has to be put back into its state without a
    // viewer.
    if (TabsEnabled && EditorTabs != nullptr) {
        const int index = FindEditorTab(resRef);
        // The tab goes as after a close, without a save question: its files are gone.
        if (index >= 0) CloseEditorTab(EditorTabs->Pages(index), true);
    } else if (SameArea(AreaViewer, area)) {
        // The width is stored while the pane is still showing, before the lines below hide it.
        if (fraPalettes->Visible() && KRTOptions) KRTOptions->PaletteWidth = fraPalettes->Width();
        spPalettes->SetVisible(false);
        fraPalettes->SetVisible(false);
        EnableSelectMode(false);
        EnableObjectFilters(false);
        EnablePreviewActions(false);
        sbRecenter->SetEnabled(false);
        EnableBlueprintWizards(false);
        actShowPaneVisualCameraControls->SetEnabled(false);
        TfrmViewerArea* viewer = AreaViewer;
        // Cleared before the viewer is destroyed, so that code running during the teardown finds
        // no viewer instead of a dying one. BindUndoToCurrentViewer then resets the undo history
        // to no area.
        AreaViewer = nullptr;
        viewer->Hide();
        delete viewer;
        BindUndoToCurrentViewer();
        SetStatusMode(0);
        HidePaletteWithoutViewer();
    }
    return true;
}

// ---- Area properties.

bool TfrmFrame::ShowAreaProperties(const CExoString& resRef) {
    const CResRef area(resRef);
    if (g_pExoResMan == nullptr || !g_pExoResMan->Exists(area, kAreaResType)) return false;
    if (SameArea(AreaViewer, area)) AreaViewer->AreaPropertiesClick(AreaViewer);
    else EditClosedAreaProperties(resRef);
    return true;
}

void TfrmFrame::RenameAreaNode(const CResRef& resRef, const CExoString& name) {
    fraInventory->RenameAreaNode(resRef, name);
}

// Edits the area file and its instances without a viewer. Both are loaded first and written only
// after OK, so a cancelled dialog leaves the files as they were.
void TfrmFrame::EditClosedAreaProperties(const CExoString& areaName) {
    if (!Module) return;
    CExoString areaPath;
    if (!ResourceFilePath(Module->WorkDirectory, areaName, CExoString(".ARE"), areaPath)) return;
    auto area = std::make_unique<TArea>(nullptr, 0, 0, nullptr);
    // An area file that cannot be read opens no dialog and has nothing written over it.
    if (!area->ReadGFF(areaName.Text(), false)) {
        FrameBox(this, FormatTlkString(kStrRefFileNotOpened, (Str(areaName) + ".are").c_str()), kStrRefWarningCaption,
                 MB_OK | MB_ICONWARNING);
        return;
    }
    // Without a scene the tileset is not loaded, so its name is the one the area file gives.
    if (area->m_pTileSet != nullptr && area->m_pTileSet->GetResRef().IsEmpty())
        area->m_pTileSet->SetName(area->m_pTileSet->CResHelper<CResSET, 2013>::GetResRef().CopyToString());
    OwnedForm<TdlgAreaProperties> dialog(new TdlgAreaProperties(this));
    // The name the area was opened by stands in for a missing resref, so the dialog is not filled
    // with an empty one.
    if (area->ResRef.IsEmpty()) {
        FrameBox(this, GetTlkString(kStrRefNoAreaResRef), kStrRefWarningCaption, MB_OK | MB_ICONWARNING);
        area->ResRef = CResRef(areaName);
    }
    dialog->SetIdentityEditable(false);
    auto instances = std::make_unique<TGITFile>(nullptr, nullptr);
    instances->SetLoadMode(0);
    instances->Load(areaName);
    TAreaAudio audio;
    // Audio settings and variables belong to the instances, not to the area object, so the dialog
    // is loaded from both and saved back to both.
    instances->GetAreaAudio(audio);
    dialog->LoadFromArea(*area, &audio, instances->Variables.get());
    if (dialog->ShowModal() == mrOk) {
        dialog->SaveToArea(*area, &audio, instances->Variables.get());
        area->WriteGFF(areaPath);
        // The audio goes back into the instances before the preset sounds are created, and both
        // steps come before Save, so that one write covers them all.
        instances->SetAreaAudio(audio);
        const bool presetSounds = instances->CreatePresetSoundInstances(area->GroundCentre());
        instances->Save(areaPath);
        // Done after both files are written, so the resource manager's view of the work folder
        // includes them.
        if (g_pExoResMan) g_pExoResMan->RefreshResourceDirectory(CExoString("WORKTEMP:"));
        RenameAreaNode(dialog->Values.ResRef, CExoString(plat::rtl::ToAnsi(dialog->eName->Text()).c_str()));
        if (presetSounds) fraInventory->RefreshAreaNode(dialog->Values.ResRef);
        SetModified(1);
    }
    instances->Clear();
}

// ---- Resize, rotation and statistics of the open area.

void TfrmFrame::actAreaResizeExecute(TObject*) {
    TfrmViewerArea* viewer = AreaViewer;
    TArea* area = viewer != nullptr ? viewer->GetArea() : nullptr;
    if (area == nullptr) return;
    OwnedForm<TfrmAreaResize> form(new TfrmAreaResize(this, TAreaResizeModel::kResizeMode, viewer));
    form->SetRows(area->Height);
    form->SetColumns(area->Width);
    if (form->ShowModal() == mrOk) {
        const int32_t rows = form->GetRows(), columns = form->GetColumns();
        // Asked before anything is deleted, while the designer can still keep the objects.
        if (viewer->CountInstancesBeyond(rows, columns) > 0 &&
            ShowMessageBoxHidePreview(this, GetTlkString(kStrRefObjectsBeyondNewEdge).Text(),
                                      GetTlkString(kStrRefWarningCaption).Text(),
                                      MB_OKCANCEL | MB_ICONWARNING) != IDOK)
            return;
        // Every step of one resize goes into one undo action: the first opens it.
        bool newStep = true;
        int32_t deleted = 0;
        // A step that leaves the size as it was ends its loop.
        auto shrink = [&](uint8_t side, int32_t wanted) {
            // Side 0 stands for the height, in rows, and side 1 for the width, in columns. The
            // size is read again on each pass because the area itself changes it.
            auto size = [&] { return static_cast<int32_t>(side == 0 ? area->Height : area->Width); };
            while (size() > wanted) {
                const int32_t before = size();
                // The objects go before the edge does, while the row or column they stand on is
                // still the last one.
                deleted += side == 0 ? viewer->DeleteInstancesInLastRow(newStep) : viewer->DeleteInstancesInLastColumn(newStep);
                area->ResizeRemoveEdge(side, newStep ? 1 : 0);
                newStep = false;
                if (size() == before) break;
            }
        };
        auto grow = [&](uint8_t side, int32_t wanted) {
            auto size = [&] { return static_cast<int32_t>(side == 0 ? area->Height : area->Width); };
            while (size() < wanted) {
                const int32_t before = size();
                area->ResizeAddEdge(side, newStep ? 1 : 0);
                newStep = false;
                if (size() == before) break;
            }
        };
        // For each side at most one of the two loops does any work. Going from 8 rows and 6
        // columns to 5 and 9, the first call removes three rows, the next two do nothing, and the
        // last adds three columns.
        shrink(0, rows);
        shrink(1, columns);
        grow(0, rows);
        grow(1, columns);
        viewer->SetModified(true);
        // The warning is attached to the newest action once all steps are in it. The selection is
        // emptied because it could still refer to objects that were just removed.
        if (deleted > 0) {
            area->AddObjectsRemovedWarning(TArea::NewestAction());
            viewer->Selection().clear();
            viewer->UpdateObjectPropertiesItem();
        }
    }
    // Also reached when the dialog was cancelled, but not when the designer backed out at the
    // warning about objects, which returns earlier.
    viewer->CheckStartLocation();
}

void TfrmFrame::actAreaRotateExecute(TObject*) {
    TfrmViewerArea* viewer = AreaViewer;
    if (viewer == nullptr || viewer->GetArea() == nullptr) return;
    OwnedForm<TfrmAreaResize> form(new TfrmAreaResize(this, TAreaResizeModel::kRotateMode, viewer));
    if (form->ShowModal() != mrOk) return;
    // Confirming with zero quarter turns does not touch the area.
    const int32_t turns = form->GetQuarterTurns();
    if (turns > 0) viewer->RotateArea(turns);
}

void TfrmFrame::actShowAreaStatsExecute(TObject*) {
    if (AreaViewer == nullptr) return;
    OwnedForm<TdlgSystemUsage> dialog(new TdlgSystemUsage(this));
    // Has to come first, since ShowModal does not return until the dialog is closed.
    dialog->ShowUsage();
    dialog->ShowModal();
}
