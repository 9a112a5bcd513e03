// Standard controls: labels, buttons, check and radio boxes, edits, memos,
// combo and list boxes, group boxes.
#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "plat/rtl/strings.h"
#include "plat/ui/controls.h"

namespace plat::ui {

class TCanvas;
// The view's picture of one owner-drawn entry (a Qt icon, kept out of this header).
struct QIconHolder {
    std::shared_ptr<void> icon;
};

// Item storage of a list control; the control hears every change.
class TControlItems : public rtl::TStrings {
    PLAT_CLASS(TControlItems, rtl::TStrings)
public:
    enum class Change { Inserted, Deleted, Cleared, Replaced, Object };
    using Listener = std::function<void(Change change, int index)>;
    explicit TControlItems(Listener listener) : listener_(std::move(listener)) {}
    int Count() const override { return static_cast<int>(items_.size()); }
    UString Get(int index) const override;
    void Put(int index, const UString& text) override;
    void* GetObject(int index) const override;
    void PutObject(int index, void* object) override;
    void Insert(int index, const UString& text) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const UString& text) override;
    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    // Called when the outermost EndUpdate ends a batch of changes.
    void SetEndUpdateListener(std::function<void()> listener) { endUpdateListener_ = std::move(listener); }

protected:
    void SetUpdateState(bool updating) override;

private:
    struct Item {
        UString text;
        void* object = nullptr;  // not owned
    };
    void Check(int index) const;
    std::vector<Item> items_;
    Listener listener_;
    std::function<void()> endUpdateListener_;
    bool sorted_ = false;
};

enum TTextLayout { tlTop, tlCenter, tlBottom };

class TCustomLabel : public TGraphicControl {
    PLAT_CLASS(TCustomLabel, TGraphicControl)
public:
    explicit TCustomLabel(TComponent* owner);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool wrap);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a);
    // Where the text sits in the label's height. tlTop keeps a single line centred on its
    // line height; wrapped text starts at the top.
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout layout);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool t) { transparent_ = t; }
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* control) { focusControl_ = control; }
    FlowKind Flow() const override { return FlowKind::Label; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

protected:
    void CaptionChanged() override;
    bool wordWrap_ = false;
    bool transparent_ = false;
    TAlignment alignment_ = taLeftJustify;
    TTextLayout layout_ = tlTop;
    TWinControl* focusControl_ = nullptr;  // not owned
};

class TLabel : public TCustomLabel {
    PLAT_CLASS(TLabel, TCustomLabel)
public:
    explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

class TStaticText : public TWinControl {
    PLAT_CLASS(TStaticText, TWinControl)
public:
    explicit TStaticText(TComponent* owner);
    FlowKind Flow() const override { return FlowKind::Label; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

protected:
    void CaptionChanged() override { SyncView(); RequestLayout(); }
};

// Buttons, check boxes and radio buttons: each shows its caption with an access key of its own
// in its window (Alt and the key presses, checks or chooses it), given by the window among its
// captions and menu titles as a menu gives its items theirs.
class TButtonControl : public TWinControl {
    PLAT_CLASS(TButtonControl, TWinControl)
public:
    explicit TButtonControl(TComponent* owner) : TWinControl(owner) {}
    // The caption as shown, with the access key the window gave it (the caption itself until
    // the window gives one, and again once the caption changes).
    UString ShownCaption() const { return keyedFor_ == caption_ ? keyed_ : caption_; }
    void SetShownCaption(const UString& shown);

protected:
    // A new caption may move the keys of every control of the window.
    void CaptionChanged() override;

private:
    UString keyed_, keyedFor_;
};

class TButton : public TButtonControl {
    PLAT_CLASS(TButton, TButtonControl)
public:
    explicit TButton(TComponent* owner);
    bool Default() const { return default_; }
    void SetDefault(bool d);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool c) { cancel_ = c; }
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    // The form's ModalResult := the button's (when not 0), then OnClick or the action.
    void Click() override;
    // Only when enabled and showing; the focus moves to the button first.
    void UserClick() override;
    FlowKind Flow() const override { return FlowKind::Button; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

protected:
    void KeyUpDefault(uint16_t& key, TShiftState shift) override;
    bool default_ = false;
    bool cancel_ = false;
    TModalResult modalResult_ = mrNone;
};

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
    PLAT_CLASS(TBitBtn, TButton)
public:
    explicit TBitBtn(TComponent* owner);
    TBitmap& Glyph() { return glyph_; }
    // Shows a copy of the glyph beside the caption; its bottom-left colour is left out as
    // the background.
    void SetGlyph(const TBitmap& glyph);
    TBitBtnKind Kind() const { return kind_; }
    // Sets the modal result and Default/Cancel as the kind implies.
    void SetKind(TBitBtnKind kind);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout l) { layout_ = l; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

private:
    TBitmap glyph_;
    TBitBtnKind kind_ = bkCustom;
    TButtonLayout layout_ = blGlyphLeft;
};

class TSpeedButton : public TGraphicControl {
    PLAT_CLASS(TSpeedButton, TGraphicControl)
public:
    explicit TSpeedButton(TComponent* owner);
    bool Down() const { return down_; }
    // Fires nothing; releases the group's other buttons.
    void SetDown(bool down);
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int g) { groupIndex_ = g; }
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool a) { allowAllUp_ = a; }
    bool Flat() const { return flat_; }
    void SetFlat(bool f) { flat_ = f; }
    TBitmap& Glyph() { return glyph_; }
    void UserClick() override;
    FlowKind Flow() const override { return FlowKind::Button; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

private:
    bool down_ = false;
    int groupIndex_ = 0;
    bool allowAllUp_ = false;
    bool flat_ = false;
    TBitmap glyph_;
};

class TCheckBox : public TButtonControl {
    PLAT_CLASS(TCheckBox, TButtonControl)
public:
    explicit TCheckBox(TComponent* owner);
    bool Checked() const { return state_ == cbChecked; }
    // Fires OnClick when the state changes.
    void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
    TCheckBoxState State() const { return state_; }
    void SetState(TCheckBoxState state);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool a) { allowGrayed_ = a; }
    // taRightJustify (the default) puts the text right of the box, taLeftJustify left of it.
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment a) { alignment_ = a; SyncView(); }
    // Next state (grayed only with AllowGrayed), then OnClick.
    void UserClick() override;
    FlowKind Flow() const override { return FlowKind::Check; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

protected:
    void KeyUpDefault(uint16_t& key, TShiftState shift) override;
    TCheckBoxState state_ = cbUnchecked;
    bool allowGrayed_ = false;
    TAlignment alignment_ = taRightJustify;
};

class TRadioButton : public TButtonControl {
    PLAT_CLASS(TRadioButton, TButtonControl)
public:
    explicit TRadioButton(TComponent* owner);
    bool Checked() const { return checked_; }
    // true: siblings are unchecked silently, then OnClick. false: nothing fires.
    void SetChecked(bool checked);
    void UserClick() override;
    FlowKind Flow() const override { return FlowKind::Check; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

protected:
    void KeyDownDefault(uint16_t& key, TShiftState shift) override;
    bool checked_ = false;
};

class TCustomEdit : public TWinControl {
    PLAT_CLASS(TCustomEdit, TWinControl)
public:
    explicit TCustomEdit(TComponent* owner);
    UString Text() const override { return text_; }
    // OnChange once; Modified := false; caret to 0.
    void SetText(const UString& text) override;
    bool Modified() const { return modified_; }
    void SetModified(bool m) { modified_ = m; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool r);
    // Limits typing only.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n) { maxLength_ = n; }
    TEditCharCase CharCase() const { return charCase_; }
    void SetCharCase(TEditCharCase c);
    char16_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char16_t c);
    int SelStart() const { return selStart_; }
    void SetSelStart(int s);
    int SelLength() const { return selLength_; }
    void SetSelLength(int n);
    UString SelText() const;
    void SelectAll();
    void Clear() { SetText(UString()); }
    void ClearSelection();

    // A user edit: the new whole text. OnChange, Modified := true.
    virtual void UserReplaceText(const UString& text);
    // Typed text at the caret, replacing the selection; respects MaxLength and ReadOnly.
    void UserInsertText(const UString& text);
    void UserSetSelection(int start, int length);

    TNotifyEvent OnChange;

    FlowKind Flow() const override { return FlowKind::Edit; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

protected:
    void KeyPressDefault(char16_t& key) override;
    void KeyDownDefault(uint16_t& key, TShiftState shift) override;
    // The caret: the Menu key opens the context menu where typing goes.
    TPoint DefaultContextPoint() const override;
    UString ApplyCharCase(const UString& text) const;
    virtual void Change() { rtl::Fire(OnChange, this); }
    UString text_;
    bool modified_ = false;
    bool readOnly_ = false;
    int maxLength_ = 0;
    TEditCharCase charCase_ = ecNormal;
    char16_t passwordChar_ = 0;
    int selStart_ = 0, selLength_ = 0;
};

class TEdit : public TCustomEdit {
    PLAT_CLASS(TEdit, TCustomEdit)
public:
    explicit TEdit(TComponent* owner) : TCustomEdit(owner) {}
};

// Edit mask "mask;save;blank" with 0 9 # L l A a C c, literals and \ > < !.
class TMaskEdit : public TCustomEdit {
    PLAT_CLASS(TMaskEdit, TCustomEdit)
public:
    explicit TMaskEdit(TComponent* owner) : TCustomEdit(owner) {}
    UString EditMask() const { return editMask_; }
    void SetEditMask(const UString& mask);
    // The text as typed, literals included.
    UString EditText() const { return text_; }
    bool ValidateEdit() const;
    void UserReplaceText(const UString& text) override;

private:
    UString editMask_;
};

// A run of a memo's text drawn in its own font colour: `start` and `length` count UTF-16 units
// of Text() (line breaks as CR LF).
struct TTextMark {
    int start = 0, length = 0;
    TColor color = 0;
    bool operator==(const TTextMark&) const = default;
};

class TMemo : public TCustomEdit {
    PLAT_CLASS(TMemo, TCustomEdit)
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;
    // Add, insert, delete and clear fire OnChange once per call.
    rtl::TStrings& Lines() { return *lines_; }
    UString Text() const override;
    void SetText(const UString& text) override;
    void UserReplaceText(const UString& text) override;
    bool WantReturns() const { return wantReturns_; }
    void SetWantReturns(bool w) { wantReturns_ = w; }
    bool WantTabs() const { return wantTabs_; }
    void SetWantTabs(bool w) { wantTabs_ = w; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool w);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle s);
    // Runs drawn in their own colour over the font colour; any change of the text drops them.
    const std::vector<TTextMark>& TextMarks() const { return marks_; }
    void SetTextMarks(std::vector<TTextMark> marks);
    unsigned WantedKeys() const override;
    FlowKind Flow() const override { return FlowKind::Stretch; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

protected:
    void KeyPressDefault(char16_t& key) override;

private:
    void LinesChanged();
    std::unique_ptr<TControlItems> lines_;
    std::vector<TTextMark> marks_;
    bool settingText_ = false;
    bool userTyping_ = false;  // the text being set came from the keyboard
    // The selection the view shows as this control last knew it (set from here or moved by the
    // user): one set from code that differs from it is given to the view.
    int shownSelStart_ = 0, shownSelLength_ = 0;
    bool wantReturns_ = true;
    bool wantTabs_ = false;
    bool wordWrap_ = true;
    TScrollStyle scrollBars_ = ssNone;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// The state of an owner-drawn entry: odSelected for the highlighted entry of the open list.
using TOwnerDrawState = uint32_t;
inline constexpr TOwnerDrawState odSelected = 1, odFocused = 0x10;
using TDrawItemEvent = std::function<void(TObject* sender, int index, TRect rect, TOwnerDrawState state)>;

class TComboBox : public TWinControl {
    PLAT_CLASS(TComboBox, TWinControl)
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;
    rtl::TStrings& Items() { return *items_; }
    // Code changes fire nothing; Items.Clear empties Text.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    UString Text() const override { return text_; }
    void SetText(const UString& text) override;
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle style);
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool sorted);
    int DropDownCount() const { return dropDownCount_; }
    void SetDropDownCount(int n) { dropDownCount_ = n; }
    bool AutoComplete() const { return autoComplete_; }
    void SetAutoComplete(bool a) { autoComplete_ = a; }
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int n) { maxLength_ = n; }
    // Whether the list is open (Alt+Down, Alt+Up, F4 or the arrow open it; nothing changes until
    // an entry is chosen from it).
    bool DroppedDown() const;
    void Clear();
    // The selection in the edit part; setting the text from code puts the caret after it.
    int SelStart() const { return selStart_; }
    void SetSelStart(int s);
    int SelLength() const { return selLength_; }
    void SetSelLength(int n);
    void SelectAll();
    // Clamped to the text; the edit part reports the user's caret and selection here.
    void UserSetSelection(int start, int length);

    // Pick: OnClick, then OnSelect if set, else OnChange.
    void UserPick(int index);
    // Typing into a drop-down: OnChange, with the caret already where the typing left it
    // (`caret`, or after the text when negative), so that keys a handler lets through meanwhile
    // land there and not where an earlier key put it.
    void UserReplaceText(const UString& text, int caret = -1);

    TNotifyEvent OnChange, OnSelect, OnDropDown, OnCloseUp;

    // Owner-drawn styles: each entry is ItemHeight() pixels high and drawn by OnDrawItem on
    // Canvas() (valid only inside the handler), once plain and once selected; the pictures
    // stand for the entries in the closed box and in the open list.
    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int height);
    TDrawItemEvent OnDrawItem;
    TCanvas& Canvas();
    // Draws every entry again on the next view update (after an entry's picture changed).
    void InvalidateItems() { drawnSignature_.clear(); SyncView(); }

    FlowKind Flow() const override { return FlowKind::Edit; }
    TSize NaturalSize(int availableWidth) const override;
    void SyncView() override;

protected:
    void KeyDownDefault(uint16_t& key, TShiftState shift) override;
    void KeyPressDefault(char16_t& key) override;

private:
    void ItemsChanged(TControlItems::Change change, int index);
    std::unique_ptr<TControlItems> items_;
    int itemIndex_ = -1;
    UString text_;
    TComboBoxStyle style_ = csDropDown;
    int dropDownCount_ = 8;
    bool autoComplete_ = false;
    int maxLength_ = 0;
    int selStart_ = 0, selLength_ = 0;
    int itemHeight_ = 16;
    TBitmap* drawTarget_ = nullptr;  // the entry being drawn; not owned
    // The entries (text and object) and width the pictures were drawn for.
    std::vector<std::pair<UString, void*>> drawnSignature_;
    std::vector<QIconHolder> drawnIcons_;  // parallel to drawnSignature_
    int drawnWidth_ = -1;
    // Draws the entries into the view's item pictures when they changed.
    void DrawOwnerItems();
};

// The font style of one list item over the list's own font (fsBold and the rest).
using TLBItemStyleEvent = std::function<void(TObject* sender, int index, TFontStyles& style)>;

class TCustomListBox : public TWinControl {
    PLAT_CLASS(TCustomListBox, TWinControl)
public:
    explicit TCustomListBox(TComponent* owner);
    ~TCustomListBox() override;
    rtl::TStrings& Items() { return *items_; }
    // Code changes fire nothing. With MultiSelect, ItemIndex is the focused item.
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    bool Selected(int index) const;
    void SetSelected(int index, bool selected);
    int SelCount() const;
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool m);
    bool ExtendedSelect() const { return extendedSelect_; }
    void SetExtendedSelect(bool e) { extendedSelect_ = e; }
    bool Sorted() const { return items_->Sorted(); }
    void SetSorted(bool sorted);
    int TopIndex() const { return topIndex_; }
    void SetTopIndex(int t) { topIndex_ = t; }
    // Rows are drawn this high: 13 pixels for the default 8-point font, higher for larger fonts.
    int ItemHeight() const;
    // bsSingle (the default) draws the sunken frame; bsNone leaves every pixel to the rows.
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    int Count() const { return items_->Count(); }
    void Clear() { items_->Clear(); }
    void ClearSelection();
    void SelectAll();
    // Index of the item at a client point, -1 when none.
    int ItemAtPos(TPoint p, bool existing) const;
    TRect ItemRect(int index) const;

    // Click on an item (with ssCtrl / ssShift for multi-select); OnClick.
    virtual void UserSelect(int index, TShiftState shift = 0);

    // Items drawn in a style of their own: asked for every item each time the list is shown
    // anew, starting from the list's font style. Unset, every item has the list's font.
    TLBItemStyleEvent OnItemStyle;
    TFontStyles ItemStyle(int index);

    FlowKind Flow() const override { return FlowKind::Stretch; }
    TSize NaturalSize(int availableWidth) const override;
    unsigned WantedKeys() const override { return DLGC_WANTARROWS; }
    void SyncView() override;

protected:
    void KeyDownDefault(uint16_t& key, TShiftState shift) override;
    TPoint DefaultContextPoint() const override;  // on the current item
    virtual void ItemsChanged(TControlItems::Change change, int index);
    std::unique_ptr<TControlItems> items_;
    std::vector<uint8_t> selected_;
    std::vector<uint8_t> state_;  // check states of a check list
    std::vector<uint8_t> itemEnabled_;
    int itemIndex_ = -1;
    int anchor_ = -1;
    int topIndex_ = 0;
    bool multiSelect_ = false;
    bool extendedSelect_ = true;
    TFormBorderStyle borderStyle_ = bsSingle;
};

class TListBox : public TCustomListBox {
    PLAT_CLASS(TListBox, TCustomListBox)
public:
    explicit TListBox(TComponent* owner) : TCustomListBox(owner) {}
};

class TCheckListBox : public TCustomListBox {
    PLAT_CLASS(TCheckListBox, TCustomListBox)
public:
    explicit TCheckListBox(TComponent* owner) : TCustomListBox(owner) {}
    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool checked) { SetState(index, checked ? cbChecked : cbUnchecked); }
    // Code changes fire nothing.
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState state);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool enabled);
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool a) { allowGrayed_ = a; }
    // A click on an item's box: OnClickCheck at press, OnClick at release.
    void UserToggleCheck(int index);
    TNotifyEvent OnClickCheck;
    void SyncView() override;

protected:
    void KeyUpDefault(uint16_t& key, TShiftState shift) override;

private:
    bool allowGrayed_ = false;
};

class TCustomGroupBox : public TWinControl {
    PLAT_CLASS(TCustomGroupBox, TWinControl)
public:
    explicit TCustomGroupBox(TComponent* owner);
    TRect LayoutArea() const override;
    void SyncView() override;

protected:
    void CaptionChanged() override { SyncView(); }
};

class TGroupBox : public TCustomGroupBox {
    PLAT_CLASS(TGroupBox, TCustomGroupBox)
public:
    explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

// Radio buttons made from Items; ItemIndex fires OnClick from code and user.
class TRadioGroup : public TCustomGroupBox {
    PLAT_CLASS(TRadioGroup, TCustomGroupBox)
public:
    explicit TRadioGroup(TComponent* owner);
    ~TRadioGroup() override;
    rtl::TStrings& Items() { return *items_; }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int index);
    int Columns() const { return columns_; }
    void SetColumns(int c);
    // The radio button of an item, for the driver.
    TRadioButton* Buttons(int index) const;
    void UserPick(int index);

private:
    void ItemsChanged();
    std::unique_ptr<TControlItems> items_;
    std::vector<TRadioButton*> buttons_;  // children, freed as children
    int itemIndex_ = -1;
    int columns_ = 1;
    bool rebuilding_ = false;
};

}  // namespace plat::ui
