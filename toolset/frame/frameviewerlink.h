// The main window as the windows of the area viewer see it: the items they work, the idle
// handler, the module's modified mark and start location, the blueprint being placed and the
// repaint request, all forwarded to the main window.
#pragma once
#include "viewer/viewerframelink.h"

class TfrmFrame;

class TFrameViewerLink : public TViewerFrameLink {
public:
    explicit TFrameViewerLink(TfrmFrame& frame);

    const TViewerFrameItems& Items() override { return items_; }
    void SetStatusMode(int mode) override;
    void sbModeChange(plat::rtl::TObject* sender) override;
    void RestoreIdleHandler() override;
    void SetModified(int32_t value) override;
    void GetModuleEntryArea(CExoString& name) override;
    Vector GetModuleEntryPosition() override;
    Quaternion GetModuleEntryOrientation() override;
    void SetStartLocation(const CExoString& areaName, const Quaternion& orientation, float x, float y,
                          float z) override;
    void ClearModuleEntry() override;
    TKRStartPositionInstance*& StartLocationMarker() override;
    CExoString& PlacementResRef() override;
    bool& RepaintRequested() override { return repaintRequested_; }
    void RenameAreaNode(const CResRef& resRef, const CExoString& text) override;
    void RefreshAreaNode(const CResRef& resRef) override;
    CExoString OpenConversationEditor(const CExoString& name) override;
    void SelectInstanceNode(int32_t kind, int32_t index) override;
    void RenameInstanceNode(const CResRef& area, int32_t kind, const CExoString& text, int32_t index) override;
    plat::ui::TTreeView* ActivePaletteTree() override;
    void ReleaseStartLocationButton() override;
    void UpdateBlueprintNode(const CResRef& resRef, uint8_t category, int32_t paletteIndex,
                             uint16_t resourceType) override;
    void ReapplyEditMode() override;
    void AddConversationNode(const CResRef& resRef) override;
    DialogHost* Dialogs() override;
    void ReloadGameData() override;

private:
    TfrmFrame& frame_;
    TViewerFrameItems items_;
    bool repaintRequested_ = false;
};
