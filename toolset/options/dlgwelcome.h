// The start-up choice: a new module, one of the module files of the user's
// and the game's module folders, or nothing; and whether to ask again.
#pragma once
#include <memory>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgWelcome : public plat::ui::TForm {
    PLAT_CLASS(TdlgWelcome, plat::ui::TForm)
public:
    explicit TdlgWelcome(plat::rtl::TComponent* owner);
    ~TdlgWelcome() override;

    // Valid after the dialog closed with OK.
    bool GetCreateNew() const { return createNew_; }
    bool GetOpenExisting() const { return openExisting_; }
    // The chosen module file's full path, "" when none.
    const CExoString& GetModuleFile() const { return moduleFile_; }
    bool GetShowAtStartup() const { return showAtStartup_; }

    void bOKClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void lbModuleFilesClick(plat::rtl::TObject* sender);
    void lbModuleFilesDblClick(plat::rtl::TObject* sender);
    void rbCreateNewDblClick(plat::rtl::TObject* sender);

    plat::ui::TLabel *lWelcomeTitle, *lWelcomeMessage, *lWelcomePrompt;
    plat::ui::TPanel *pChoices, *pButtons;
    plat::ui::TRadioButton *rbCreateNew, *rbOpenExisting, *rbDoNothing;
    plat::ui::TListBox* lbModuleFiles;
    plat::ui::TCheckBox* xbShowAtStartup;
    plat::ui::TButton *bOK, *bCancel;

    // Full paths of the module files under "MODULES" and "MODULESINSTALL".
    const plat::rtl::TStrings& UserModules() const { return *userModules_; }
    const plat::rtl::TStrings& InstalledModules() const { return *installedModules_; }

private:
    void Fill();
    // The full path a list-box position stands for; "" out of range.
    plat::ui::UString PathAt(int position) const;

    bool showAtStartup_ = true;
    bool createNew_ = false, openExisting_ = false;
    CExoString moduleFile_;
    std::unique_ptr<plat::rtl::TStringList> userModules_, installedModules_;
};
