// The Module Wizard: a start page, the new module's name (leaving it creates and opens the
// module), its areas made with the Area Wizard, and Finish, which writes the module
// information and leaves the module open.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "dialogs/dlgwizard.h"
#include "services/localize.h"

class TfrmFrame;
class TKRTLocEdit;

class TdlgModuleWizard : public TdlgWizard {
    PLAT_CLASS(TdlgModuleWizard, TdlgWizard)
public:
    using TObject = plat::rtl::TObject;
    static constexpr uint32_t kBaseNameStrRef = 62499;
    static constexpr uint32_t kCancelQuestionStrRef = 53173;
    static constexpr uint32_t kCancelCaptionStrRef = 63840;
    static constexpr uint32_t kWriteFailedStrRef = 8129;
    static constexpr uint32_t kWriteFailedCaptionStrRef = 63838;

    // The wizard works the main window's module cycle and Area Wizard.
    TdlgModuleWizard(plat::rtl::TComponent* owner, TfrmFrame& frame);
    ~TdlgModuleWizard() override;

    void Localize() override;

    // The base followed by the first counter from 0 upwards in three digits ("%s%03d") for
    // which the folder (with its trailing separator) holds no such ".mod" file.
    static std::string SuggestModuleName(const std::string& base, const std::string& modulesFolder);

    // The page callbacks.
    bool SuggestName();
    bool CreateModule();
    bool RefreshAreaList();
    bool DiscardModule();
    bool WriteModuleInformation();

    // Published handlers.
    void bNewAreaClick(TObject* sender);
    void bCancelClick(TObject* sender);
    void eModuleNameChange(TObject* sender);
    void tsModuleCreationShow(TObject* sender);

    plat::ui::TTabSheet *tsStart, *tsModuleCreation, *tsAreaCreation, *tsFinish;
    plat::ui::TLabel *lWelcome, *lExplain, *lStartNext;
    plat::ui::TLabel *lTitleModuleName, *lModuleName;
    plat::ui::TEdit* eModuleName;
    plat::ui::TButton* bModuleName;
    plat::ui::TLabel *lTitleCreateAreas, *lCurrentAreas, *lAreaExplain;
    plat::ui::TListBox* lbAreas;
    plat::ui::TButton* bNewArea;
    plat::ui::TLabel *lTitleFinish, *lCongrats, *lCongratsExplain, *lPressFinish, *lPalette;
    plat::ui::TPaintBox* imgPalette;

protected:
    void SetupPages() override;

private:
    void PaintPalette();

    TfrmFrame& Frame;
    std::vector<LocalizationEntry> table_;
    std::unique_ptr<TKRTLocEdit> NameBinding;
};
