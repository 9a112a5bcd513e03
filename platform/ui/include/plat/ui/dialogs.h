// Message boxes, standard dialogs and the one modal gateway they all pass.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plat/rtl/strings.h"
#include "plat/ui/controls.h"

namespace plat::ui {

class TCustomForm;
class TPopupMenu;
class TMenuItem;

// Win32 message-box flags and results.
inline constexpr unsigned MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
                          MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5, MB_ICONERROR = 0x10, MB_ICONHAND = 0x10,
                          MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30,
                          MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40, MB_ICONASTERISK = 0x40,
                          MB_DEFBUTTON1 = 0x0, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
                          MB_APPLMODAL = 0x0, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000;
inline constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

// The button ids a box with these flags shows, in order.
std::vector<int> MessageBoxButtons(unsigned flags);
// The answer to Escape (IDCANCEL with a Cancel button, IDOK on an OK box), 0 when none.
int MessageBoxEscapeResult(unsigned flags);
// The safe answer when a box cannot be answered: IDCANCEL, else IDNO, else IDOK.
int MessageBoxSafeResult(unsigned flags);

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
using TMsgDlgButtons = uint16_t;
inline constexpr TMsgDlgButtons mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16, mbRetry = 32,
                                mbIgnore = 64, mbAll = 128, mbNoToAll = 256, mbYesToAll = 512, mbHelp = 1024;
inline constexpr TMsgDlgButtons mbYesNoCancel = mbYes | mbNo | mbCancel, mbOKCancel = mbOK | mbCancel;

using TOpenOptions = uint32_t;
inline constexpr TOpenOptions ofReadOnly = 1, ofOverwritePrompt = 2, ofHideReadOnly = 4, ofNoChangeDir = 8,
                              ofAllowMultiSelect = 0x200, ofPathMustExist = 0x800, ofFileMustExist = 0x1000,
                              ofEnableSizing = 0x800000;

class TCommonDialog : public rtl::TComponent {
    PLAT_CLASS(TCommonDialog, rtl::TComponent)
public:
    explicit TCommonDialog(TComponent* owner) : TComponent(owner) {}
    virtual bool Execute() = 0;
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int h) { helpContext_ = h; }

private:
    int helpContext_ = 0;
};

class TOpenDialog : public TCommonDialog {
    PLAT_CLASS(TOpenDialog, TCommonDialog)
public:
    explicit TOpenDialog(TComponent* owner);
    ~TOpenDialog() override;
    // On OK, unless ofNoChangeDir, the chosen folder becomes the current directory.
    bool Execute() override;
    bool IsSave() const { return save_; }
    // "desc|mask;mask|desc|mask".
    UString Filter() const { return filter_; }
    void SetFilter(const UString& f) { filter_ = f; }
    int FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int i) { filterIndex_ = i; }
    UString DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const UString& e) { defaultExt_ = e; }
    // Windows-form paths.
    std::string InitialDir() const { return initialDir_; }
    void SetInitialDir(const std::string& d) { initialDir_ = d; }
    std::string FileName() const { return fileName_; }
    void SetFileName(const std::string& f) { fileName_ = f; }
    UString Title() const { return title_; }
    void SetTitle(const UString& t) { title_ = t; }
    TOpenOptions Options() const { return options_; }
    void SetOptions(TOpenOptions o) { options_ = o; }
    rtl::TStrings& Files() { return *files_; }
    // Called by the modal host with the user's choice (Windows form).
    void Accept(const std::vector<std::string>& files, int filterIndex);

protected:
    bool save_ = false;

private:
    UString filter_, defaultExt_, title_;
    int filterIndex_ = 1;
    std::string initialDir_, fileName_;
    TOpenOptions options_ = ofHideReadOnly | ofEnableSizing;
    std::unique_ptr<rtl::TStrings> files_;
};

class TSaveDialog : public TOpenDialog {
    PLAT_CLASS(TSaveDialog, TOpenDialog)
public:
    explicit TSaveDialog(TComponent* owner) : TOpenDialog(owner) { save_ = true; }
};

class TColorDialog : public TCommonDialog {
    PLAT_CLASS(TColorDialog, TCommonDialog)
public:
    explicit TColorDialog(TComponent* owner);
    ~TColorDialog() override;
    bool Execute() override;
    TColor Color() const { return color_; }
    void SetColor(TColor c) { color_ = c; }
    // 16 entries "ColorA=BBGGRR" .. "ColorP".
    rtl::TStrings& CustomColors() { return *customColors_; }

private:
    TColor color_ = clBlack;
    std::unique_ptr<rtl::TStrings> customColors_;
};

class TFontDialog : public TCommonDialog {
    PLAT_CLASS(TFontDialog, TCommonDialog)
public:
    explicit TFontDialog(TComponent* owner) : TCommonDialog(owner) {}
    bool Execute() override;
    TFont& Font() { return font_; }

private:
    TFont font_;
};

// Everything modal passes here. The Qt host is the default; the test kit
// installs a scripted one.
class ModalHost {
public:
    virtual ~ModalHost() = default;
    virtual int MessageBox(TWinControl* owner, const UString& text, const UString& caption, unsigned flags) = 0;
    virtual int MessageDlg(const UString& text, TMsgDlgType type, TMsgDlgButtons buttons) = 0;
    virtual bool InputQuery(const UString& caption, const UString& prompt, UString& value) = 0;
    // Returns once form.ModalFinished() (the form is shown and modal already).
    virtual void RunModalForm(TCustomForm& form) = 0;
    virtual bool FileDialog(TOpenDialog& dialog) = 0;
    virtual bool ColorDialog(TColorDialog& dialog) = 0;
    virtual bool FontDialog(TFontDialog& dialog) = 0;
    virtual bool BrowseForFolder(const UString& title, std::string& folder) = 0;
    // The chosen item, or null.
    virtual TMenuItem* Popup(TPopupMenu& menu, int x, int y) = 0;
};
ModalHost& CurrentModalHost();
// Null restores the Qt host. Returns the previous host.
ModalHost* SetModalHost(ModalHost* host);

// The text of the message box the Qt host shows now (the innermost one); empty when none.
UString ShownMessageBoxText();

// Owner null: the application's main form. A null caption shows "Error".
int MessageBox(TWinControl* owner, const UString& text, const UString* caption, unsigned flags);
int MessageBox(TWinControl* owner, const UString& text, const UString& caption, unsigned flags);
void ShowMessage(const UString& text);
int MessageDlg(const UString& text, TMsgDlgType type, TMsgDlgButtons buttons, int helpContext = 0);
bool InputQuery(const UString& caption, const UString& prompt, UString& value);
UString InputBox(const UString& caption, const UString& prompt, const UString& def);
// "" on cancel. Windows form.
std::string BrowseForFolder(const UString& title, const std::string& initialFolder = {});

}  // namespace plat::ui
