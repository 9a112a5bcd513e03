/*
 * Carries requests from the area viewer's windows to the one TfrmFrame handed to the constructor.
 * The link keeps little of its own: a table of item pointers filled once and a repaint flag.
 * Simple requests go straight to the frame, while those meant for the contents or palette pane
 * first check that the pane exists and otherwise do nothing. The start marker and the placement
 * name are handed out as references to the frame's own members. The frame is held by reference, so
 * it must outlive the link.
 */
#include "frame/frameviewerlink.h"

#include "frame/framaininventory.h"
#include "frame/framainpalette.h"
#include "frame/frame.h"
#include "module/ifo.h"
#include "module/module.h"

// The items are copied here once, so the frame must have created them before it builds the link.
// An item the frame replaced later would not be seen through Items().
TFrameViewerLink::TFrameViewerLink(TfrmFrame& frame) : frame_(frame) {
    items_.miUndo = frame.miUndo;
    items_.sbUndo = frame.sbUndo;
    items_.miRedo = frame.miRedo;
    items_.sbRedo = frame.sbRedo;
    items_.miEditAreaProperties = frame.miEditAreaProperties;
    items_.miObjectProperties = frame.miObjectProperties;
    items_.miRefresh = frame.miRefresh;
    items_.miFog = frame.miFog;
    items_.tbFog = frame.tbFog;
    items_.miFadeGeometry = frame.miFadeGeometry;
    items_.miFadeGeometryNever = frame.miFadeGeometryNever;
    items_.miFadeGeometryObjectModeOnly = frame.miFadeGeometryObjectModeOnly;
    items_.miFadeGeometryAlways = frame.miFadeGeometryAlways;
    items_.miDisplayGrid = frame.miDisplayGrid;
    items_.miDisplayShadows = frame.miDisplayShadows;
    items_.tbDisplayShadows = frame.tbDisplayShadows;
    items_.miUseAreaLighting = frame.miUseAreaLighting;
    items_.tbUseAreaLighting = frame.tbUseAreaLighting;
    items_.miResize = frame.miResize;
    items_.miRotateArea = frame.miRotateArea;
    items_.actShowPaneVisualCameraControls = frame.actShowPaneVisualCameraControls;
    items_.miCamera = frame.miCamera;
    items_.miVerifyArea = frame.miVerifyArea;
    items_.miAreaStats = frame.miAreaStats;
    items_.actShowPreviewWindow = frame.actShowPreviewWindow;
}

void TFrameViewerLink::SetStatusMode(int mode) { frame_.SetStatusMode(mode); }
void TFrameViewerLink::sbModeChange(plat::rtl::TObject* sender) { frame_.sbModeChange(sender); }
void TFrameViewerLink::RestoreIdleHandler() { frame_.RestoreIdleHandler(); }
void TFrameViewerLink::SetModified(int32_t value) { frame_.SetModified(value); }
void TFrameViewerLink::GetModuleEntryArea(CExoString& name) { frame_.GetModuleEntryArea(name); }
Vector TFrameViewerLink::GetModuleEntryPosition() { return frame_.GetModuleEntryPosition(); }
Quaternion TFrameViewerLink::GetModuleEntryOrientation() { return frame_.GetModuleEntryOrientation(); }

void TFrameViewerLink::SetStartLocation(const CExoString& areaName, const Quaternion& orientation, float x, float y,
                                        float z) {
    frame_.SetStartLocation(areaName, orientation, x, y, z);
}

// Does nothing without an open module or its info. The entry area is reset and the position goes
// to 0, 0, 0; the entry direction and the modified mark are left as they are.
void TFrameViewerLink::ClearModuleEntry() {
    TIFO* info = frame_.Module != nullptr ? frame_.Module->ModuleInfo.get() : nullptr;
    if (info == nullptr) return;
    info->EntryArea = CResRef("");
    info->EntryX = info->EntryY = info->EntryZ = 0.0f;
}

// Returned by reference: a caller that assigns to the result changes the frame's own member.
TKRStartPositionInstance*& TFrameViewerLink::StartLocationMarker() { return frame_.StartLocationMarker; }
CExoString& TFrameViewerLink::PlacementResRef() { return frame_.PlacementResRef; }

void TFrameViewerLink::RenameAreaNode(const CResRef& resRef, const CExoString& text) {
    if (frame_.fraInventory != nullptr) frame_.fraInventory->RenameAreaNode(resRef, text);
}

void TFrameViewerLink::RefreshAreaNode(const CResRef& resRef) {
    if (frame_.fraInventory != nullptr) frame_.fraInventory->RefreshAreaNode(resRef);
}

CExoString TFrameViewerLink::OpenConversationEditor(const CExoString& name) {
    return frame_.OpenConversationEditor(name);
}

void TFrameViewerLink::SelectInstanceNode(int32_t kind, int32_t index) {
    if (frame_.fraInventory != nullptr) frame_.fraInventory->SelectInstanceNode(kind, index);
}

void TFrameViewerLink::RenameInstanceNode(const CResRef& area, int32_t kind, const CExoString& text, int32_t index) {
    if (frame_.fraInventory != nullptr) frame_.fraInventory->RenameInstanceNode(area, kind, text, index);
}

plat::ui::TTreeView* TFrameViewerLink::ActivePaletteTree() { return frame_.GetActivePaletteTree(); }

void TFrameViewerLink::ReleaseStartLocationButton() {
    if (frame_.fraPalettes != nullptr && frame_.fraPalettes->sbStartLocation != nullptr)
        frame_.fraPalettes->sbStartLocation->SetDown(false);
}

// The request holds the address of the caller's resRef, not a copy, so it is valid only while this
// call runs.
void TFrameViewerLink::UpdateBlueprintNode(const CResRef& resRef, uint8_t category, int32_t paletteIndex,
                                           uint16_t resourceType) {
    if (MainPalettePane == nullptr) return;
    TKRCustomPaletteDataStruct request;
    request.ResRef = &resRef;
    request.CategoryId = category;
    request.PaletteIndex = paletteIndex;
    request.ResourceType = resourceType;
    MainPalettePane->UpdateBlueprintNode(request);
}

// Runs the mode handler directly with the button that is down, without clicking it. When the
// terrain button is up, object mode is taken.
void TFrameViewerLink::ReapplyEditMode() {
    frame_.sbModeChange(frame_.sbModeTerrain->Down() ? frame_.sbModeTerrain : frame_.sbModeObject);
}

void TFrameViewerLink::AddConversationNode(const CResRef& resRef) {
    if (frame_.fraInventory != nullptr) frame_.fraInventory->AddConversationNode(resRef);
}

// The frame itself is the dialog host, so the pointer is not the caller's to delete.
DialogHost* TFrameViewerLink::Dialogs() { return &frame_; }

void TFrameViewerLink::ReloadGameData() { frame_.ReloadGameData(); }
