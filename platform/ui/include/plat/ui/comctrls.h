// Page controls, up-downs, track and progress bars.
#pragma once
#include <cstdint>
#include <vector>

#include "plat/ui/controls.h"

namespace plat::ui {

class TPageControl;
class TCustomEdit;

class TTabSheet : public TWinControl {
    PLAT_CLASS(TTabSheet, TWinControl)
public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    // Adds the sheet to the page control at run time.
    void SetPageControl(TPageControl* pageControl);
    // Position among the page control's sheets.
    int PageIndex() const;
    void SetPageIndex(int index);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool visible);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int i) { imageIndex_ = i; }
    TNotifyEvent OnShow, OnHide;

protected:
    void CaptionChanged() override;

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;  // not owned
    bool tabVisible_ = true;
    int imageIndex_ = -1;
};

class TPageControl : public TWinControl {
    PLAT_CLASS(TPageControl, TWinControl)
public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    int PageCount() const { return static_cast<int>(pages_.size()); }
    TTabSheet* Pages(int index) const { return pages_.at(static_cast<size_t>(index)); }
    TTabSheet* ActivePage() const { return activePage_; }
    // No OnChanging/OnChange; sheets' OnHide/OnShow. A hidden tab can be active.
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    int TabIndex() const;
    TTabSheet* FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible) const;
    void SelectNextPage(bool forward);
    // A tab click: OnChanging(allow), OnHide/OnShow, OnChange.
    void UserSelectTab(TTabSheet* page);
    // Ctrl+Tab and Ctrl+Page Down go to the next page, Ctrl+Shift+Tab and Ctrl+Page Up to the
    // one before, wherever the focus is in the window; false when no page was turned (other
    // keys, no other tab to go to, OnChanging refused).
    bool UserSwitchPage(uint16_t key, TShiftState shift);
    TTabChangingEvent OnChanging;
    TNotifyEvent OnChange;

    TRect LayoutArea() const override;
    FlowKind Flow() const override { return FlowKind::Stretch; }
    TSize NaturalSize(int availableWidth) const override;
    // True when at least one tab is visible (the tab bar shows).
    bool TabBarVisible() const;
    void SyncView() override;

protected:
    void KeyDownDefault(uint16_t& key, TShiftState shift) override;

public:
    void GeometryChanged() override;

private:
    friend class TTabSheet;
    void AddPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void ShowActive();
    std::vector<TTabSheet*> pages_;  // children
    TTabSheet* activePage_ = nullptr;
};

enum TUDBtnType { btNext, btPrev };
enum TUpDownDirection { updNone, updUp, updDown };
enum TUDOrientation { udHorizontal, udVertical };

class TUpDown : public TWinControl {
    PLAT_CLASS(TUpDown, TWinControl)
public:
    explicit TUpDown(TComponent* owner);
    // 16-bit signed. With an associate, reading first adopts the edit's text
    // when it is an integer in range.
    int16_t Position() const;
    // Associate text := the number (firing its OnChange); no OnClick.
    void SetPosition(int16_t position);
    int16_t Min() const { return min_; }
    void SetMin(int16_t m) { min_ = m; }
    int16_t Max() const { return max_; }
    void SetMax(int16_t m) { max_ = m; }
    int Increment() const { return increment_; }
    void SetIncrement(int i) { increment_ = i; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool w) { wrap_ = w; }
    bool Thousands() const { return thousands_; }
    void SetThousands(bool t) { thousands_ = t; }
    TUDOrientation Orientation() const { return orientation_; }
    void SetOrientation(TUDOrientation o) { orientation_ = o; }
    TCustomEdit* Associate() const { return associate_; }
    void SetAssociate(TCustomEdit* edit);
    // An arrow press: OnChangingEx / OnChanging may refuse; then text, OnClick.
    void UserClickArrow(TUDBtnType button);
    // The keyboard's step: Up/Down in the number box as an arrow press, Page Up/Page Down
    // (`page`) as kPageSteps of them, stopping at the range's end.
    void UserStep(TUDBtnType button, bool page);
    static constexpr int kPageSteps = 10;

    std::function<void(TObject* sender, bool& allowChange, int16_t newValue, TUpDownDirection direction)>
        OnChangingEx;
    TTabChangingEvent OnChanging;
    std::function<void(TObject* sender, TUDBtnType button)> OnClick;

    FlowKind Flow() const override { return FlowKind::UpDown; }
    TSize NaturalSize(int availableWidth) const override { (void)availableWidth; return {17, 21}; }
    void SyncView() override;

protected:
    void Notification(TComponent* component, rtl::TOperation operation) override;

private:
    void PushToAssociate();
    mutable int16_t position_ = 0;
    int16_t min_ = 0, max_ = 100;
    int increment_ = 1;
    bool wrap_ = false, thousands_ = false;
    TUDOrientation orientation_ = udVertical;
    TCustomEdit* associate_ = nullptr;  // not owned; free-notified
};

class TTrackBar : public TWinControl {
    PLAT_CLASS(TTrackBar, TWinControl)
public:
    explicit TTrackBar(TComponent* owner);
    int Position() const { return position_; }
    // OnChange (from code too).
    void SetPosition(int position);
    int Min() const { return min_; }
    void SetMin(int m);
    int Max() const { return max_; }
    void SetMax(int m);
    int Frequency() const { return frequency_; }
    void SetFrequency(int f) {
        frequency_ = f;
        SyncView();
    }
    int PageSize() const { return pageSize_; }
    void SetPageSize(int p) { pageSize_ = p; }
    // A tick mark at a position of its own, beside those of Frequency.
    void SetTick(int position);
    const std::vector<int>& Ticks() const { return ticks_; }
    void UserSetPosition(int position) { SetPosition(position); }
    TNotifyEvent OnChange;
    TSize NaturalSize(int availableWidth) const override;
    FlowKind Flow() const override { return FlowKind::Edit; }
    unsigned WantedKeys() const override { return DLGC_WANTARROWS; }
    void SyncView() override;

protected:
    void KeyDownDefault(uint16_t& key, TShiftState shift) override;

private:
    int position_ = 0, min_ = 0, max_ = 10, frequency_ = 1, pageSize_ = 2;
    std::vector<int> ticks_;  // sorted, each once
};

class TProgressBar : public TWinControl {
    PLAT_CLASS(TProgressBar, TWinControl)
public:
    explicit TProgressBar(TComponent* owner);
    // The position is clamped to the range.
    int Position() const { return position_; }
    void SetPosition(int position);
    int Min() const { return min_; }
    void SetMin(int m);
    int Max() const { return max_; }
    void SetMax(int m);
    int Step() const { return step_; }
    void SetStep(int s) { step_ = s; }
    void StepIt() { SetPosition(position_ + step_); }
    void StepBy(int delta) { SetPosition(position_ + delta); }
    // Whether a new position or range is painted at once (the default) or with the other
    // pending paints at the next message pass.
    bool PaintAtOnce() const { return paintAtOnce_; }
    void SetPaintAtOnce(bool atOnce) { paintAtOnce_ = atOnce; }
    TSize NaturalSize(int availableWidth) const override;
    FlowKind Flow() const override { return FlowKind::Edit; }
    void SyncView() override;

private:
    int position_ = 0, min_ = 0, max_ = 100, step_ = 10;
    bool paintAtOnce_ = true;
};

}  // namespace plat::ui
