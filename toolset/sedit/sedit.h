// TSEdit: the source-code edit control of the script editor. The text model,
// edits, undo, bookmarks and view maths are TSEditModel's; this class puts
// them on a window of the class-library layer: font and character cell,
// double-buffered painting with syntax colours, the caret, scroll bars, the
// wheel, the dialog keys and the text clipboard.
#pragma once
#include <string>

#include "plat/ui/controls.h"
#include "plat/ui/graphics.h"
#include "sedit/seditmodel.h"

// -(points * pixels per inch / 72), rounded to nearest as the system's MulDiv does.
int SEditFontHeight(int points, int pixelsPerInch);

class TSEdit : public plat::ui::TCustomControl, public TSEditModel {
    PLAT_CLASS(TSEdit, plat::ui::TCustomControl)
public:
    explicit TSEdit(plat::rtl::TComponent* owner);
    ~TSEdit() override;

    // The control's text is its lines.
    plat::ui::UString Text() const override { return GetText(); }
    void SetText(const plat::ui::UString& text) override { TSEditModel::SetText(text); }

    // 8-bit face name; "Courier New" resolves through the layer's font table.
    void SetFont(const std::string& name, int pointSize);
    void SetFontName(const std::string& name) { SetFont(name, fontPointSize_); }
    void SetFontPointSize(int pointSize) { SetFont(fontName_, pointSize); }
    const std::string& FontName() const { return fontName_; }
    int FontPointSize() const { return fontPointSize_; }
    // The font the text is drawn in (valid once the window exists).
    const plat::ui::TFont& TextFont() const { return textFont_; }

    // The default colours and font; the character cell is 1 x 1 until the window exists.
    void InitializeFonts();
    void InitializeCaret();
    void Paint() override;
    void Scroll(int bar, int code, int pos) override;

    // Fired after every user edit.
    plat::ui::TNotifyEvent OnChange;

protected:
    void WndProc(plat::ui::TMessage& message) override;
    void GeometryChanged() override;
    void KeyDown(uint16_t& key, plat::ui::TShiftState shift) override { HandleKeyDown(key, shift); }
    void KeyPress(char16_t& key) override { HandleKeyPress(key); }
    void MouseDown(plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x, int y) override {
        HandleMouseDown(button, shift, x, y);
    }
    void MouseMove(plat::ui::TShiftState shift, int x, int y) override { HandleMouseMove(shift, x, y); }
    void MouseUp(plat::ui::TMouseButton button, plat::ui::TShiftState shift, int x, int y) override {
        HandleMouseUp(button, shift, x, y);
    }
    void DblClick() override { HandleDblClick(); }
    // The Menu key and Shift+F10 open the context menu at the caret, in the middle of its row.
    plat::ui::TPoint DefaultContextPoint() const override;

    void FireKeyDown(uint16_t& key, uint16_t shift) override;
    void FireKeyPress(char16_t& ch) override;
    void FireMouseDown(int button, uint16_t shift, int x, int y) override;
    void FireMouseMove(uint16_t shift, int x, int y) override;
    void FireMouseUp(int button, uint16_t shift, int x, int y) override;
    void FireDblClick() override;
    bool HasFocus() const override { return Focused(); }
    void TakeFocus() override;
    void SetMouseCursor(sedit_input::Cursor shape) override;
    sedit_input::Cursor MouseCursor() const override;
    void BeginDragCursor() override;
    void EndDragCursor() override;

    int ViewClientWidth() const override { return ClientWidth(); }
    int ViewClientHeight() const override { return ClientHeight(); }
    void ApplyScrollInfo(int bar, const TSEditScrollInfo& info, bool redraw) override;
    void PaintNow() override;
    void DisplayCaret() override;
    void ConcealCaret() override;
    bool ClipboardHasText() const override;
    std::u16string ClipboardText() const override;
    void SetClipboardText(const std::u16string& text) override;
    void FireChange() override;

private:
    void GetFontCharacteristics();
    void PaintGutterRows(plat::ui::TCanvas& canvas, const TSEditRect& pending, const plat::ui::TRect& area);
    void PaintTextRows(plat::ui::TCanvas& canvas, const TSEditRect& pending);
    void PaintTextSubString(plat::ui::TCanvas& canvas, int row, int x1, int x2, const TSEditSyntaxSpan& span,
                            bool highlighted);

    plat::ui::TCursor savedScreenCursor_ = plat::ui::crDefault;
    std::string fontName_ = "Courier New";
    int fontPointSize_ = 10;
    bool windowCreated_ = false;
    plat::ui::TFont textFont_;
    plat::ui::TBitmap backBuffer_;  // the drawing; painting copies it to the window
};
