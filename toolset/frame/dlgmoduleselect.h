// The modal dialog that picks a module file to open (the user's and the
// installed game's modules, and the campaign chapters the player has reached)
// or names the module file to save. It opens and writes nothing itself.
#pragma once
#include <memory>
#include <string>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

// One campaign: the player settings key and its chapters in order, each with
// the file name of its module and the codeword the game stores on reaching it.
struct TCampaignChapter {
    const char* FileName;
    const char* Codeword;
};
struct TCampaignTable {
    const char* Key;
    const TCampaignChapter* Chapters;
    int Count;
};
extern const TCampaignTable kCampaignTables[3];

class TdlgModuleSelect : public plat::ui::TForm {
    PLAT_CLASS(TdlgModuleSelect, plat::ui::TForm)
public:
    explicit TdlgModuleSelect(plat::rtl::TComponent* owner);
    ~TdlgModuleSelect() override;

    void SetSaveMode(bool save);
    // The bare name of the path into the name box.
    void SetFileName(const CExoString& path);
    bool Execute();
    // Save mode: the user's module folder (or the campaign folder) + name + the extension.
    CExoString GetFileName() const;
    CExoString GetChosenPath() const { return ChosenPath; }

    void FormShow(plat::rtl::TObject* sender);
    void bOKClick(plat::rtl::TObject* sender);
    void bCancelClick(plat::rtl::TObject* sender);
    void lbModulesClick(plat::rtl::TObject* sender);
    void lbModulesDblClick(plat::rtl::TObject* sender);
    void rbModuleTypeClick(plat::rtl::TObject* sender);

    plat::ui::TListBox* lbModules;
    plat::ui::TEdit* eModuleName;
    plat::ui::TLabel* lModuleName;
    plat::ui::TPanel* pModuleType;
    plat::ui::TRadioButton *rbNormal, *rbOfficial;
    plat::ui::TButton *bOK, *bCancel;

    // Folders with their trailing backslash.
    std::string ModulesFolder, InstalledModulesFolder, CampaignFolder;
    std::unique_ptr<plat::rtl::TStringList> NormalNames, CampaignNames, NormalPaths, CampaignPaths;
    // The normal list's lines: the names, the installed game's copies marked as such.
    std::unique_ptr<plat::rtl::TStringList> NormalCaptions;
    // The line last clicked, so that of two modules of one name the clicked one opens.
    int ClickedIndex = -1;
    CExoString ChosenPath;
    bool SaveMode = false;

private:
    void CollectModules();
    void ListFolder(const std::string& folder, bool installed);
    void ShowList();
    // Shows or hides the kind choice above the list; the list takes the room it leaves.
    void ShowModuleType(bool shown);
    void ShowWarning(const CExoString& text, uint32_t captionStrRef);
    bool AskYesNo(const CExoString& text, uint32_t captionStrRef);
};
