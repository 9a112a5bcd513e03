// The base form of the editor's document windows: the file it shows, its caption rule, the
// question before a modified document closes, and the hooks through which the main window
// drives a document window of any kind.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/forms.h"

class TfrmViewer : public plat::ui::TForm {
    PLAT_CLASS(TfrmViewer, plat::ui::TForm)
public:
    using TObject = plat::rtl::TObject;
    using TShiftState = plat::ui::TShiftState;
    using TPoint = plat::ui::TPoint;
    using plat::ui::TForm::KeyDown;
    using plat::ui::TForm::KeyUp;

    static constexpr uint32_t kCloseQuestionStrRef = 67301;
    static constexpr uint32_t kCloseQuestionCaptionStrRef = 63391;

    // The caption text is the form's caption right after construction.
    explicit TfrmViewer(plat::rtl::TComponent* owner);
    ~TfrmViewer() override;

    // The document hooks; the base answers true, does nothing or answers false.
    virtual bool New() { return true; }
    // Reads the document named by FileName.
    virtual bool Open() { return true; }
    virtual bool Save() { return true; }
    virtual bool Query() { return true; }
    virtual void KeyDown(TObject* sender, uint16_t& key, TShiftState shift) { (void)sender, (void)key, (void)shift; }
    virtual void KeyUp(TObject* sender, uint16_t& key, TShiftState shift) { (void)sender, (void)key, (void)shift; }
    virtual void MouseWheelDown(TObject* sender, TShiftState shift, bool& handled, TPoint mousePos) {
        (void)sender, (void)shift, (void)handled, (void)mousePos;
    }
    virtual void MouseWheelUp(TObject* sender, TShiftState shift, bool& handled, TPoint mousePos) {
        (void)sender, (void)shift, (void)handled, (void)mousePos;
    }
    virtual bool IsModified() { return false; }

    // Opens `name` (Windows-form path), or the file chosen in dlgOpen when it is empty; true
    // when Open answered true. Once the file exists the caption becomes "caption text - stem"
    // whatever Open answers; a cancelled choice or a missing file leaves it.
    bool OpenFile(const CExoString& name);
    // Asks before a modified document closes; No keeps the window open. Saves nothing.
    void FormCloseQuery(TObject* sender, bool& canClose);

    // The caption "text - stem" for a file: the name without folder and from its last dot on.
    static plat::ui::UString DocumentCaption(const plat::ui::UString& captionText, const CExoString& fileName);

    plat::ui::TOpenDialog* dlgOpen;
    plat::ui::TSaveDialog* dlgSaveAs;

    CExoString FileName;     // the document's full path; empty until a file is opened
    CExoString CaptionText;  // the caption every later caption is built from
    int32_t ViewerKind = 0;
};
