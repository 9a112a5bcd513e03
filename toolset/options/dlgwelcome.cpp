/*
 * Runs the welcome dialog, which offers a new module, an existing one picked from a list, or
 * neither. The constructor builds and localises the controls, then has Fill gather module files
 * from two aliased folders and preselect a choice. The list box shows user modules first and
 * installed ones after them, and both Fill and PathAt depend on that order to turn a row into a
 * path. OK copies the controls into the result fields and the startup flag into the settings;
 * Cancel does neither.
 */
#include "options/dlgwelcome.h"

#include "exobase/exobase.h"
#include "exobase/exoaliaslist.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/directory.h"
#include "services/fileservices.h"
#include "services/krtoptions.h"
#include "services/localize.h"

using namespace plat::ui;
using plat::rtl::TObject;

namespace {

// The form is titled with the greeting, not the program's name, which the main window behind it
// already shows.
const LocalizationEntry kWelcomeTable[] = {
    {0, 0, 0},         {5197, -1, -1},  {67, -1, -1},    {67065, -1, -1}, {67065, -1, -1}, {67060, -1, -1},
    {67061, -1, -1},   {67062, -1, -1}, {67064, -1, -1}, {67063, -1, -1}, {67059, -1, -1},
};

constexpr uint16_t kModuleResourceType = 2011;

// The alias's folder; a leading ".\" is made absolute from the current directory.
std::string AliasFolder(const char* alias) {
    // Without the alias table the result is empty, which ListModules takes as nothing to list.
    if (!g_pExoBase || !g_pExoBase->Aliases) return std::string();
    const CExoString& path = g_pExoBase->Aliases->GetAliasPath(CExoString(alias));
    std::string folder = path.Text() ? path.Text() : "";
    // With current directory "C:\game\", ".\modules" loses its dot and the directory its last
    // backslash, giving "C:\game\modules". A path starting "..\" fails the test and is returned
    // unchanged.
    if (folder.size() >= 2 && folder[0] == '.' && folder[1] == '\\') {
        std::string current = plat::sys::GetCurrentDirectory();
        if (!current.empty() && current.back() == '\\') current.pop_back();
        folder = current + folder.substr(1);
    }
    return folder;
}

void ListModules(const char* alias, plat::rtl::TStrings& list) {
    const std::string folder = AliasFolder(alias);
    // An undefined alias lists nothing rather than the root of the drive.
    if (folder.empty()) return;
    const CExoString mask = CExoString("*.") + ExoExtensionOfType(kModuleResourceType);
    FindFilesRecursive(CExoString(folder.c_str()), mask, list, false, kAllFileAttributes);
}

// The file name without folder and extension.
UString ModuleName(const UString& path) {
    size_t start = path.find_last_of(u"\\/");
    start = start == UString::npos ? 0 : start + 1;
    size_t dot = path.find_last_of(u'.');
    // A dot before the file name belongs to a folder: in "C:\v1.2\intro" the dot is at 5 and the
    // name starts at 8, so the whole of "intro" is kept.
    if (dot == UString::npos || dot < start) dot = path.size();
    return path.substr(start, dot - start);
}

// Compares whole paths, so a file reached through a differently spelled folder does not match.
// Returns the first match, or -1.
int IndexOfIgnoringCase(const plat::rtl::TStrings& list, const UString& path) {
    for (int i = 0; i < list.Count(); ++i)
        if (plat::rtl::AnsiSameText(list[i], path)) return i;
    return -1;
}

}  // namespace

TdlgWelcome::TdlgWelcome(plat::rtl::TComponent* owner)
    : TForm(owner), userModules_(std::make_unique<plat::rtl::TStringList>()),
      installedModules_(std::make_unique<plat::rtl::TStringList>()) {
    SetName("dlgWelcome");
    // Tags are row numbers in kWelcomeTable, so moving a row there means renumbering the tags
    // here. A tag of -1 keeps a control out of localisation.
    SetTag(3);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(420);

    lWelcomeTitle = New<TLabel>(this, this, "lWelcomeTitle");
    lWelcomeTitle->SetTag(4);
    lWelcomeTitle->SetAlign(alTop);
    lWelcomeTitle->Font().SetSize(12);
    lWelcomeTitle->Font().SetStyle(fsBold);
    lWelcomeMessage = New<TLabel>(this, this, "lWelcomeMessage");
    lWelcomeMessage->SetTag(10);
    lWelcomeMessage->SetAlign(alTop);
    lWelcomeMessage->SetWordWrap(true);

    pChoices = New<TPanel>(this, this, "pChoices");
    pChoices->SetTag(-1);
    pChoices->SetAlign(alClient);
    pChoices->SetBevelOuter(bvNone);
    lWelcomePrompt = New<TLabel>(this, pChoices, "lWelcomePrompt");
    lWelcomePrompt->SetTag(5);
    lWelcomePrompt->SetAlign(alTop);
    rbCreateNew = New<TRadioButton>(this, pChoices, "rbCreateNew");
    rbCreateNew->SetTag(6);
    rbCreateNew->SetChecked(true);
    rbOpenExisting = New<TRadioButton>(this, pChoices, "rbOpenExisting");
    rbOpenExisting->SetTag(7);
    lbModuleFiles = New<TListBox>(this, pChoices, "lbModuleFiles");
    lbModuleFiles->SetTag(-1);
    rbDoNothing = New<TRadioButton>(this, pChoices, "rbDoNothing");
    rbDoNothing->SetTag(9);
    xbShowAtStartup = New<TCheckBox>(this, pChoices, "xbShowAtStartup");
    xbShowAtStartup->SetTag(8);

    pButtons = New<TPanel>(this, this, "pButtons");
    pButtons->SetTag(-1);
    pButtons->SetAlign(alBottom);
    pButtons->SetBevelOuter(bvNone);
    bOK = New<TButton>(this, pButtons, "bOK");
    bOK->SetTag(1);
    bOK->SetDefault(true);
    bCancel = New<TButton>(this, pButtons, "bCancel");
    bCancel->SetTag(2);
    bCancel->SetCancel(true);

    bOK->OnClick = [this](TObject* s) { bOKClick(s); };
    bCancel->OnClick = [this](TObject* s) { bCancelClick(s); };
    lbModuleFiles->OnClick = [this](TObject* s) { lbModuleFilesClick(s); };
    lbModuleFiles->OnDblClick = [this](TObject* s) { lbModuleFilesDblClick(s); };
    rbCreateNew->OnDblClick = [this](TObject* s) { rbCreateNewDblClick(s); };

    // Comes after every control has been created and given its tag, since the tags choose the
    // texts.
    LocalizeControls(this, kWelcomeTable);
    Fill();
}

TdlgWelcome::~TdlgWelcome() = default;

void TdlgWelcome::Fill() {
    // With no settings object the box starts checked.
    showAtStartup_ = KRTOptions ? KRTOptions->ShowWelcome : true;
    xbShowAtStartup->SetChecked(showAtStartup_);
    ListModules("MODULES", *userModules_);
    ListModules("MODULESINSTALL", *installedModules_);
    // Rows must be added in this order and stay unsorted, or PathAt returns the path of another
    // module.
    for (const plat::rtl::TStrings* list : {userModules_.get(), installedModules_.get()})
        for (int i = 0; i < list->Count(); ++i) {
            const std::string name = plat::rtl::ToAnsi(ModuleName((*list)[i]));
            const CExoString caption = ModuleListCaption(CExoString(name.c_str()), list == installedModules_.get());
            lbModuleFiles->Items().Add(plat::rtl::ToUString(caption.Text()));
        }

    const bool empty = lbModuleFiles->Items().Count() == 0;
    lbModuleFiles->SetItemIndex(empty ? -1 : 0);
    if (empty) {
        rbOpenExisting->SetEnabled(false);
        lbModuleFiles->SetEnabled(false);
        lbModuleFiles->SetColor(clBtnFace);
    }
    const plat::rtl::TStrings* recent = KRTOptions ? KRTOptions->RecentFiles.get() : nullptr;
    // Opening is preselected only when there is both a recent file and a row to select.
    if (!recent || recent->Count() == 0 || empty) {
        rbCreateNew->SetChecked(true);
        return;
    }
    rbOpenExisting->SetChecked(true);
    const UString newest = (*recent)[0];
    int position = IndexOfIgnoringCase(*userModules_, newest);
    // Installed modules follow the user's in the list box: with 4 user modules, a match at
    // installed index 1 is row 5. If neither list has the file, row 0 stays selected.
    if (position < 0) {
        position = IndexOfIgnoringCase(*installedModules_, newest);
        if (position >= 0) position += userModules_->Count();
    }
    if (position >= 0) lbModuleFiles->SetItemIndex(position);
}

// Reverses the row numbering of Fill: with 4 user modules, row 5 gives installed entry 1. A row
// outside both lists gives an empty path.
UString TdlgWelcome::PathAt(int position) const {
    if (position < 0) return UString();
    if (position < userModules_->Count()) return (*userModules_)[position];
    position -= userModules_->Count();
    return position < installedModules_->Count() ? (*installedModules_)[position] : UString();
}

// Picking a module implies opening it, so the radio button follows the list.
void TdlgWelcome::lbModuleFilesClick(TObject*) { rbOpenExisting->SetChecked(true); }

// Does not check rbOpenExisting itself; bOKClick reads whatever the radio buttons hold by then.
void TdlgWelcome::lbModuleFilesDblClick(TObject*) { bOKClick(bOK); }

void TdlgWelcome::rbCreateNewDblClick(TObject*) { bOKClick(bOK); }

void TdlgWelcome::bOKClick(TObject*) {
    // Both flags end up false when rbDoNothing is the checked button.
    createNew_ = rbCreateNew->Checked();
    openExisting_ = rbOpenExisting->Checked();
    // The selected row is recorded whichever button is checked, so moduleFile_ alone does not mean
    // a module is to be opened; openExisting_ decides that.
    if (lbModuleFiles->ItemIndex() >= 0) {
        const std::string path = plat::rtl::ToAnsi(PathAt(lbModuleFiles->ItemIndex()));
        moduleFile_ = CExoString(path.c_str(), static_cast<int>(path.size()));
    }
    showAtStartup_ = xbShowAtStartup->Checked();
    if (KRTOptions) KRTOptions->ShowWelcome = showAtStartup_;
    SetModalResult(mrOk);
}

void TdlgWelcome::bCancelClick(TObject*) { SetModalResult(mrCancel); }
