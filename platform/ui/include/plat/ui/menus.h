// Main and popup menus with their items and shortcuts.
#pragma once
#include <cstdint>
#include <vector>

#include "plat/ui/controls.h"

namespace plat::ui {

// Key plus 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
using TShortCut = uint16_t;
inline constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000;
TShortCut ShortCut(uint16_t key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, uint16_t& key, TShiftState& shift);
UString ShortCutToText(TShortCut shortCut);
// A caption as plain text, for where it is shown outside a menu or button (a tool tip, the status
// bar, a tree node): without its access-key marks ("&" before a letter or digit); "&&" reads as
// "&" and an "&" standing alone stays.
UString StripHotkey(const UString& caption);
// The character a caption marks as its access key (the letter or digit after a single "&"), as
// written; 0 when it has none.
char16_t AccessKeyOf(const UString& caption);
// The captions of one menu's items as the menu shows them, every item with an access key unique
// in the menu: a mark the caption carries is kept unless an earlier item of another caption holds
// its key (then it is given another like an unmarked item); an item without one is given the first free
// letter that starts one of its words, else any free letter or digit of it; items of one caption
// share one key (they stand for one command and never show together). Separators ("-") stay.
std::vector<UString> WithAccessKeys(const std::vector<UString>& captions);
class TMenuItem;
// The captions of the menu's visible items (and separators), as the menu shows them.
std::vector<UString> ShownCaptions(const TMenuItem& menu);
// The item's caption as its menu shows it, with the access key it was given there.
UString ShownCaption(const TMenuItem& item);

class TMenu;

class TMenuItem : public rtl::TComponent {
    PLAT_CLASS(TMenuItem, rtl::TComponent)
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    UString Caption() const { return caption_; }
    void SetCaption(const UString& caption);
    UString Hint() const { return hint_; }
    void SetHint(const UString& hint) { hint_ = hint; }
    bool IsLine() const { return caption_ == u"-"; }
    bool Checked() const { return checked_; }
    // Fires nothing; radio peers (same GroupIndex, RadioItem) are unchecked.
    void SetChecked(bool checked);
    bool Enabled() const { return enabled_; }
    // Whether it shows as enabled: for a submenu, also that one of its items can be chosen.
    bool ShownEnabled() const;
    void SetEnabled(bool e);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool a) { autoCheck_ = a; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool r) { radioItem_ = r; }
    uint8_t GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(uint8_t g) { groupIndex_ = g; }
    bool Default() const { return default_; }
    void SetDefault(bool d) { default_ = d; }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut s);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; }
    TBasicAction* Action() const { return action_; }
    void SetAction(TBasicAction* action);
    void ActionChanged();

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int index) const { return items_.at(static_cast<size_t>(index)); }
    TMenuItem* operator[](int index) const { return Items(index); }
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    void Delete(int index);
    void Clear();
    int IndexOf(const TMenuItem* item) const;
    TMenuItem* Find(const UString& caption) const;
    // Finds the enabled item below this one that has the shortcut.
    TMenuItem* FindShortCut(TShortCut shortCut);
    TMenu* GetParentMenu() const;

    // Fires OnClick or the action.
    virtual void Click();
    // A user choice: AutoCheck, then OnClick. Only when enabled and visible.
    void UserChoose();
    // Opening a submenu fires the parent's OnClick.
    void UserOpen();
    // The pointer on the item (or the keyboard on it): its hint becomes the application's, as a
    // control's does when the pointer enters it, disabled or not.
    void UserHover();

    TNotifyEvent OnClick;

    struct ViewRef;  // Qt action of the item
    ViewRef* View() const { return view_.get(); }
    void SyncView();

protected:
    void Notification(TComponent* component, rtl::TOperation operation) override;

private:
    friend class TMenu;
    UString caption_, hint_;
    bool checked_ = false, enabled_ = true, visible_ = true, autoCheck_ = false, radioItem_ = false,
         default_ = false;
    uint8_t groupIndex_ = 0;
    TShortCut shortCut_ = 0;
    int imageIndex_ = -1;
    TBasicAction* action_ = nullptr;  // not owned
    TMenuItem* parent_ = nullptr;     // not owned
    std::vector<TMenuItem*> items_;   // owned through the component owner, freed with this
    std::unique_ptr<ViewRef> view_;
    TMenu* menu_ = nullptr;  // set on the root item
};

class TMenu : public rtl::TComponent {
    PLAT_CLASS(TMenu, rtl::TComponent)
public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    TMenuItem* Items() const { return items_; }
    bool IsShortCut(uint16_t key, TShiftState shift);

private:
    TMenuItem* items_;  // owned root item
};

class TMainMenu : public TMenu {
    PLAT_CLASS(TMainMenu, TMenu)
public:
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
};

class TPopupMenu : public TMenu {
    PLAT_CLASS(TPopupMenu, TMenu)
public:
    explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
    // Shown through the modal host; the chosen item is clicked.
    void Popup(int x, int y);
    // The control whose right click opened the menu.
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool a) { autoPopup_ = a; }
    TNotifyEvent OnPopup;

private:
    TComponent* popupComponent_ = nullptr;  // not owned
    bool autoPopup_ = true;
};

}  // namespace plat::ui
