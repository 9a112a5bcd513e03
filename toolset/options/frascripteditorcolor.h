// The script colour frame of the Options dialog: the twelve colours of the
// script editor in a list, a swatch of the selected one, a button that opens
// the colour dialog, and a read-only preview editor showing a sample script
// with the edited colours, the error mark and a selection.
#pragma once
#include <array>
#include <memory>
#include <string>

#include "plat/ui/dialogs.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TSEdit;
class TSEditSyntaxHighlighterKRScript;
class TKRTOptions;

class TfraScriptEditorColor : public plat::ui::TFrame {
    PLAT_CLASS(TfraScriptEditorColor, plat::ui::TFrame)
public:
    static constexpr int kColorCount = 12;
    using ColorSet = std::array<plat::ui::TColor, kColorCount>;

    explicit TfraScriptEditorColor(plat::rtl::TComponent* owner);
    ~TfraScriptEditorColor() override;

    // The saved colours become the edited ones.
    void CommitColors();
    // Clears the list's selection, greys the swatch, copies the saved colours
    // into the edited ones and shows them in the preview.
    void RevertColors();
    // The preview editor's font.
    void SetFont(const std::string& name, int pointSize);

    void lbColorsClick(plat::rtl::TObject* sender);
    void bChangeColorClick(plat::rtl::TObject* sender);

    // The index among the settings' twelve script colours (selected text,
    // selected background, text, background, margin, comment, directive,
    // identifier, keyword, number, string, error) of each item, in list order.
    static int SettingOfItem(int item);
    // The settings' script colour of that index.
    static plat::ui::TColor& SettingColor(TKRTOptions& options, int setting);

    // In item order. The Options dialog writes SavedColors before RevertColors
    // and reads it after CommitColors.
    ColorSet SavedColors{};
    ColorSet EditedColors{};
    // Whose custom colours the colour dialog uses and replaces; the global
    // settings unless the Options dialog binds its own. Not owned.
    TKRTOptions* Options;

    plat::ui::TLabel *lItem, *lColor, *lPreview;
    plat::ui::TPanel *pScriptColorPreview, *pColor;
    plat::ui::TListBox* lbColors;
    plat::ui::TButton* bChangeColor;
    plat::ui::TColorDialog* dlgColor;
    TSEdit* Preview() const { return preview_; }

private:
    void ApplyToPreview();

    TSEdit* preview_ = nullptr;  // owned through the component tree, freed by the destructor
    std::unique_ptr<TSEditSyntaxHighlighterKRScript> highlighter_;
};
