/*
 * Lists the modules of two folders and the campaign chapters the player has reached, and lets the
 * user pick one to open or name one to save. The constructor fills the name, path and caption
 * lists once; showing the dialog or switching the kind only copies one of them into the list box.
 * The lists of one kind run in parallel, so one index finds a module's name, path and caption. OK
 * runs the checks: in open mode it leaves the path in ChosenPath, in save mode GetFileName builds
 * it from the name box. SetSaveMode belongs before Execute, as a new dialog starts in open mode.
 */
#include "frame/dlgmoduleselect.h"

#include "frame/frame_internal.h"

#include "exobase/exobase.h"
#include "plat/rtl/inifiles.h"
#include "plat/rtl/sysutils.h"
#include "plat/sys/file.h"
#include "plat/ui/dialogs.h"
#include "services/fileservices.h"
#include "services/localize.h"
#include "services/windowtitle.h"
#include "services/messageboxes.h"
#include "services/tlkstrings.h"

using namespace plat::ui;

namespace {

// Resource type numbers, which Extension turns into the file extensions used for searching and for
// building paths.
constexpr uint16_t kResTypeMod = 2011;
constexpr uint16_t kResTypeKrm = 2062;

constexpr uint32_t kStrRefOpen = 70;
// The form's open-mode title: the File menu's Open command, not the OK button's word.
constexpr uint32_t kStrRefOpenTitle = 67307;
constexpr uint32_t kStrRefSave = 5185;
constexpr uint32_t kStrRefSaveAs = 10434;
constexpr uint32_t kStrRefOverwrite = 10388;
constexpr uint32_t kStrRefBadName = 2843;
constexpr uint32_t kStrRefNotListed = 67405;
constexpr uint32_t kStrRefInstalledName = 68713;
constexpr uint32_t kStrRefCampaignName = 68714;
constexpr uint32_t kStrRefErrorCaption = 63838;
constexpr uint32_t kStrRefWarningCaption = 63840;
constexpr uint32_t kStrRefConfirmCaption = 57964;

// Tag 1 OK, 2 Cancel, 3 the form, 4 the name label, 5 and 6 the kinds.
constexpr LocalizationEntry kModuleSelectLocalization[] = {
    {0, 0, 0}, {70, -1, -1}, {67, -1, -1}, {67307, -1, -1}, {53164, -1, -1}, {67532, -1, -1}, {67533, -1, -1}};

// The order matters: CollectModules offers each chapter up to the one whose codeword is stored, so
// a chapter put in the wrong place would appear too early or too late.
constexpr TCampaignChapter kMainChapters[] = {
    {"Prelude", "Lanternfall"}, {"Chapter1", "Harbourmoss"}, {"Chapter1E", "Emberwick"},
    {"Chapter2", "Thistledown"}, {"Chapter2E", "Cindergate"},  {"Chapter3", "Meridian"},
    {"Chapter4", "Solacehold"}};
constexpr TCampaignChapter kFirstExpansionChapters[] = {
    {"XP1-Chapter 1", "Driftwood"}, {"XP1-Interlude", "Saltmarsh"}, {"XP1-Chapter 2", "Keystone"}};
constexpr TCampaignChapter kSecondExpansionChapters[] = {
    {"XP2_Chapter1", "Ironbell"}, {"XP2_Chapter2", "Moonwell"}, {"XP2_Chapter3", "Farstrand"}};

// The dot is in the set, so a name typed with its extension, such as "Keep.mod", is refused; the
// code adds the extension itself. Refusing the slashes and the colon keeps the name from leading
// out of the folder it is joined to.
constexpr const char* kBadNameCharacters = "\\/:*?.\"<>|";

UString Tlk(uint32_t strRef) { return plat::rtl::ToUString(ModuleText(GetTlkString(strRef))); }

std::string Extension(uint16_t type) { return ModuleText(ExoExtensionOfType(type)); }

bool ListHolds(const plat::rtl::TStrings& list, const UString& name) { return list.IndexOf(name) >= 0; }

}  // namespace

// Each number must equal the length of its array: a larger one would make CollectModules read past
// the end, a smaller one would hide the last chapters.
const TCampaignTable kCampaignTables[3] = {
    {"CODEWORD", kMainChapters, 7},
    {"CODEWORD XP1", kFirstExpansionChapters, 3},
    {"CODEWORD XP2", kSecondExpansionChapters, 3},
};

// The lists are made before the body runs because CollectModules and SetSaveMode, called at its
// end, already use them.
TdlgModuleSelect::TdlgModuleSelect(plat::rtl::TComponent* owner)
    : TForm(owner),
      NormalNames(std::make_unique<plat::rtl::TStringList>()),
      CampaignNames(std::make_unique<plat::rtl::TStringList>()),
      NormalPaths(std::make_unique<plat::rtl::TStringList>()),
      CampaignPaths(std::make_unique<plat::rtl::TStringList>()),
      NormalCaptions(std::make_unique<plat::rtl::TStringList>()) {
    SetName("dlgModuleSelect");
    SetCaption(u"Open/Save Module (As)");
    // A tag is the index of the control's row in kModuleSelectLocalization: 3 picks the row with
    // 67307. Controls without a text of their own carry -1, which is no row.
    SetTag(3);
    SetPosition(poOwnerFormCenter);
    SetBorderStyle(bsDialog);
    SetClientWidth(330);
    SetClientHeight(360);

    pModuleType = New<TPanel>(this, this, "pModuleType");
    pModuleType->SetTag(-1);
    pModuleType->SetBevelOuter(bvNone);
    pModuleType->SetBounds(8, 8, 314, 28);
    rbNormal = New<TRadioButton>(this, pModuleType, "rbNormal");
    rbNormal->SetTag(5);
    rbNormal->SetCaption(u"Normal Modules");
    rbNormal->SetBounds(0, 4, 150, 20);
    rbOfficial = New<TRadioButton>(this, pModuleType, "rbOfficial");
    rbOfficial->SetTag(6);
    rbOfficial->SetCaption(u"Official Campaign");
    rbOfficial->SetBounds(156, 4, 150, 20);

    lbModules = New<TListBox>(this, this, "lbModules");
    lbModules->SetTag(-1);
    lbModules->SetBounds(8, 40, 314, 228);
    lModuleName = New<TLabel>(this, this, "lModuleName");
    lModuleName->SetTag(4);
    lModuleName->SetCaption(u"Module Name:");
    lModuleName->SetBounds(8, 278, 314, 17);
    eModuleName = New<TEdit>(this, this, "eModuleName");
    eModuleName->SetTag(-1);
    eModuleName->SetBounds(8, 296, 314, 23);
    bOK = New<TButton>(this, this, "bOK");
    bOK->SetTag(1);
    bOK->SetCaption(u"OK");
    bOK->SetDefault(true);
    bOK->SetBounds(166, 328, 75, 25);
    bCancel = New<TButton>(this, this, "bCancel");
    bCancel->SetTag(2);
    bCancel->SetCaption(u"Cancel");
    bCancel->SetCancel(true);
    bCancel->SetBounds(247, 328, 75, 25);

    OnShow = [this](plat::rtl::TObject* s) { FormShow(s); };
    bOK->OnClick = [this](plat::rtl::TObject* s) { bOKClick(s); };
    bCancel->OnClick = [this](plat::rtl::TObject* s) { bCancelClick(s); };
    lbModules->OnClick = [this](plat::rtl::TObject* s) { lbModulesClick(s); };
    lbModules->OnDblClick = [this](plat::rtl::TObject* s) { lbModulesDblClick(s); };
    rbNormal->OnClick = [this](plat::rtl::TObject* s) { rbModuleTypeClick(s); };
    rbOfficial->OnClick = [this](plat::rtl::TObject* s) { rbModuleTypeClick(s); };

    ModulesFolder = ModuleAliasFolder("MODULES");
    InstalledModulesFolder = ModuleAliasFolder("MODULESINSTALL");
    CampaignFolder = ModuleAliasFolder("KRMINSTALL");
    // The order of these calls counts. CollectModules needs the three folders set above, and
    // SetSaveMode needs the campaign list filled to decide whether the kind choice shows.
    // SetSaveMode also comes after the localization because both set the form's title and the OK
    // button's text.
    LocalizeControls(this, kModuleSelectLocalization);
    CollectModules();
    SetSaveMode(false);
}

TdlgModuleSelect::~TdlgModuleSelect() = default;

// Adds one entry to each of the three normal lists for every file found, which keeps their indexes
// in step. A file "C:\mods\Keep.mod" gives the name "Keep" and keeps its full path; only the
// caption depends on whether the folder is the installed game's.
void TdlgModuleSelect::ListFolder(const std::string& folder, bool installed) {
    if (folder.empty()) return;
    plat::rtl::TStringList found;
    FindFilesRecursive(CExoString(folder.c_str()), CExoString(("*." + Extension(kResTypeMod)).c_str()), found, false,
                       kAllFileAttributes);
    for (int i = 0; i < found.Count(); ++i) {
        const std::string path = plat::rtl::ToAnsi(found[i]);
        const std::string name = plat::rtl::ChangeFileExt(plat::rtl::ExtractFileName(path), "");
        NormalPaths->Add(found[i]);
        NormalNames->Add(plat::rtl::ToUString(name));
        NormalCaptions->Add(plat::rtl::ToUString(ModuleListCaption(CExoString(name.c_str()), installed).Text()));
    }
}

// The user's folder is listed first, and bOKClick relies on that when a typed name occurs in both
// folders. Files that appear later are not picked up, since only the constructor calls this.
void TdlgModuleSelect::CollectModules() {
    ListFolder(ModulesFolder, false);
    ListFolder(InstalledModulesFolder, true);

    const plat::rtl::TIniFile player(ModuleAliasFolder("HD0") + "krvplayer.ini");
    for (const TCampaignTable& campaign : kCampaignTables) {
        const std::string value = player.ReadString("Game Options", campaign.Key, "");
        // Stays -1 when the stored value is absent or equals no codeword, and the loop below then
        // adds nothing. With "Thistledown" stored it becomes 3, which offers Prelude, Chapter1,
        // Chapter1E and Chapter2.
        int reached = -1;
        for (int i = 0; i < campaign.Count && reached < 0; ++i)
            if (value == campaign.Chapters[i].Codeword) reached = i;
        for (int i = 0; i <= reached; ++i) {
            const std::string path = CampaignFolder + campaign.Chapters[i].FileName + "." + Extension(kResTypeKrm);
            // Chapters whose file is missing are skipped before either list grows, so names and
            // paths stay paired.
            if (!plat::sys::FileExists(path)) continue;
            CampaignNames->Add(plat::rtl::ToUString(campaign.Chapters[i].FileName));
            CampaignPaths->Add(plat::rtl::ToUString(path));
        }
    }
}

void TdlgModuleSelect::ShowModuleType(bool shown) {
    pModuleType->SetVisible(shown);
    // Without the kind choice the list starts at the top, with no empty band above it.
    const int top = shown ? pModuleType->Top() + pModuleType->Height() + 4 : pModuleType->Top();
    // The bottom edge stays 10 above the name label at 278. With the choice shown the top is 8 +
    // 28 + 4 = 40 and the height 228; without it the top is 8 and the height 260.
    lbModules->SetBounds(lbModules->Left(), top, lbModules->Width(), lModuleName->Top() - 10 - top);
}

void TdlgModuleSelect::SetSaveMode(bool save) {
    SaveMode = save;
    if (save) {
        ShowModuleType(false);
        SetCaption(WindowTitle(Tlk(kStrRefSaveAs)));
        bOK->SetCaption(Tlk(kStrRefSave));
    } else {
        // With no chapter to offer there is nothing to choose between, so the kind choice stays
        // hidden.
        ShowModuleType(CampaignNames->Count() > 0);
        SetCaption(WindowTitle(Tlk(kStrRefOpenTitle)));
        bOK->SetCaption(Tlk(kStrRefOpen));
    }
}

// Folder and extension have to go because bOKClick refuses a name with a backslash, colon or dot.
void TdlgModuleSelect::SetFileName(const CExoString& path) {
    eModuleName->SetText(plat::rtl::ToUString(plat::rtl::ChangeFileExt(plat::rtl::ExtractFileName(ModuleText(path)), "")));
}

bool TdlgModuleSelect::Execute() { return ShowModal() == mrOk; }

// Reads the name box as it stands and does not look whether the file exists. It never uses the
// installed modules folder, so in open mode only GetChosenPath can name a module from there.
CExoString TdlgModuleSelect::GetFileName() const {
    const bool normal = rbNormal->Checked();
    const std::string name = plat::rtl::ToAnsi(eModuleName->Text());
    const std::string path = (normal ? ModulesFolder : CampaignFolder) + name + "." +
                             Extension(normal ? kResTypeMod : kResTypeKrm);
    return CExoString(path.c_str());
}

void TdlgModuleSelect::ShowList() {
    lbModules->Items().Assign(rbNormal->Checked() ? *NormalCaptions : *CampaignNames);
    // The index belonged to the list just replaced and would point at an unrelated line in the new
    // one.
    ClickedIndex = -1;
}

void TdlgModuleSelect::FormShow(plat::rtl::TObject*) {
    // Each showing starts with the normal modules. In save mode the kind choice is hidden, so this
    // also fixes the folder and extension GetFileName uses.
    rbNormal->SetChecked(true);
    if (!SaveMode) ShowModuleType(CampaignNames->Count() > 0);
    ShowList();
    if (eModuleName->CanFocus()) eModuleName->SetFocus();
    eModuleName->SelectAll();
}

void TdlgModuleSelect::lbModulesClick(plat::rtl::TObject*) {
    const int index = lbModules->ItemIndex();
    // The box gets the bare name, not the caption shown in the list, which may carry the installed
    // mark.
    const plat::rtl::TStringList& names = rbNormal->Checked() ? *NormalNames : *CampaignNames;
    if (index < 0 || index >= names.Count()) return;
    eModuleName->SetText(names[index]);
    ClickedIndex = index;
}

// Goes through the same checks as OK and works from the name box, not from the line under the
// mouse.
void TdlgModuleSelect::lbModulesDblClick(plat::rtl::TObject* sender) { bOKClick(sender); }

void TdlgModuleSelect::rbModuleTypeClick(plat::rtl::TObject*) { ShowList(); }

void TdlgModuleSelect::bCancelClick(plat::rtl::TObject*) { SetModalResult(mrCancel); }

void TdlgModuleSelect::ShowWarning(const CExoString& text, uint32_t captionStrRef) {
    ShowMessageBoxHidePreview(this, ModuleText(text).c_str(), ModuleText(GetTlkString(captionStrRef)).c_str(),
                              MB_OK | MB_ICONWARNING);
}

// No is the default button, so pressing Enter does not confirm, and any answer but Yes counts as
// No.
bool TdlgModuleSelect::AskYesNo(const CExoString& text, uint32_t captionStrRef) {
    return ShowMessageBoxHidePreview(this, ModuleText(text).c_str(), ModuleText(GetTlkString(captionStrRef)).c_str(),
                                     MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING) == IDYES;
}

// The result is cleared first, so every early return below leaves the dialog open for another try.
void TdlgModuleSelect::bOKClick(plat::rtl::TObject*) {
    SetModalResult(mrNone);
    const UString name = eModuleName->Text();
    if (name.empty()) return;
    const std::string ansi = plat::rtl::ToAnsi(name);
    if (ansi.find_first_of(kBadNameCharacters) != std::string::npos) {
        ShowWarning(GetTlkString(kStrRefBadName), kStrRefWarningCaption);
        return;
    }
    const plat::rtl::TStringList& names = rbNormal->Checked() ? *NormalNames : *CampaignNames;
    // The clicked line while its name stands in the box; else the first line of that name
    // (the user's copy comes before the installed game's).
    const int listed = ClickedIndex >= 0 && ClickedIndex < names.Count() && names[ClickedIndex] == name
                           ? ClickedIndex
                           : names.IndexOf(name);
    if (!SaveMode) {
        if (listed >= 0) {
            const plat::rtl::TStringList& paths = rbNormal->Checked() ? *NormalPaths : *CampaignPaths;
            ChosenPath = CExoString(plat::rtl::ToAnsi(paths[listed]).c_str());
            SetModalResult(mrOk);
            return;
        }
        ShowWarning(GetTlkString(kStrRefNotListed), kStrRefOpen);
        // Drops the path of an earlier pick, so that a refused name cannot leave it behind.
        ChosenPath = CExoString();
        return;
    }
    // Names of listed chapters and of the installed game's modules are refused outright when
    // saving, with no question asked.
    if (ListHolds(*CampaignNames, name) ||
        plat::sys::FileExists(InstalledModulesFolder + ansi + "." + Extension(kResTypeMod))) {
        ShowWarning(FormatTlkString(kStrRefInstalledName, ansi), kStrRefErrorCaption);
        return;
    }
    // Listed chapters were already refused above, so this question only comes up for a campaign
    // file whose name is not on the list, such as a chapter not yet reached.
    if (plat::sys::FileExists(CampaignFolder + ansi + "." + Extension(kResTypeKrm)) &&
        !AskYesNo(FormatTlkString(kStrRefCampaignName, ansi), kStrRefErrorCaption))
        return;
    if (listed >= 0 && !AskYesNo(FormatTlkString(kStrRefOverwrite, ansi), kStrRefConfirmCaption)) return;
    SetModalResult(mrOk);
}
