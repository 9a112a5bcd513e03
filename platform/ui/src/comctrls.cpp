/*
 * Implements tabbed pages, up-down arrows, track bars and progress bars on top of Qt widgets. Each
 * control keeps its state in its own fields, and SyncView copies the state to the widget. For
 * pages and up-downs, user input enters through UserSelectTab and UserStep, which check that the
 * control is enabled and showing and let the changing handlers refuse, while the program's setters
 * skip those questions. A page control and its sheets point at each other, so adding, removing and
 * destroying either one has to keep both sides in step.
 */
#include "plat/ui/comctrls.h"

#include <QProgressBar>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "plat/rtl/sysutils.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/tabhit.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {
// Used both for the bar's geometry and for the top of the layout area, so sheets start exactly
// where the bar ends.
constexpr int kTabBarHeight = 22;

// Looks at direct children only: a page control nested in a sheet has a tab bar of its own deeper
// down, which must not be found here. The result is null when there is no view.
QTabBar* TabBarOf(const TPageControl* pc) {
    QWidget* w = WidgetOf(pc);
    return w ? w->findChild<QTabBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The program's style with narrower tab margins, for tab bars that would otherwise need scroll arrows.
class CompactTabStyle : public QProxyStyle {
public:
    static constexpr int kTabSpace = 10;
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        if (metric == PM_TabBarTabHSpace) return kTabSpace;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Every tab in sight: a bar whose tabs are wider than `width` with the usual margins takes the
// narrow ones instead of hiding tabs behind scroll arrows.
void FitTabs(QTabBar* bar, int width) {
    // A widget does not take ownership of the style it is given, so one instance can outlive the
    // bars that use it.
    static CompactTabStyle* const compact = new CompactTabStyle;  // shared by every crowded bar
    // Measured with the application's style, not the bar's own. A crowded bar already has the
    // narrow margins, and measuring with those could make it seem to fit and switch back and
    // forth.
    const int space = QApplication::style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    const QFontMetrics metrics(bar->font());
    // Sums text width and margin over the visible tabs. With a margin of 24, three tabs with texts
    // 50 wide want 3 * 74 = 222, so a bar 200 wide is crowded and one 230 wide is not.
    int wanted = 0;
    for (int i = 0; i < bar->count(); ++i)
        if (bar->isTabVisible(i)) wanted += metrics.horizontalAdvance(bar->tabText(i)) + space;
    const bool crowded = wanted > width;
    // The style is touched only when the state changes, since setting one makes Qt polish and lay
    // out the bar again. A null style returns the bar to the application's.
    if (crowded != (bar->style() == compact)) bar->setStyle(crowded ? static_cast<QStyle*>(compact) : nullptr);
}

// The tab bar holds the page control's focus: its keys and its focus reach the control's entry
// points (the mouse stays the bar's own, which reports tab clicks).
class TabBarKeys : public QObject {
public:
    TabBarKeys(ViewLink control, QObject* parent) : QObject(parent), control_(std::move(control)) {}
    // Hands the listed events to the control's own filter, whose answer decides whether the bar
    // still sees them. With the link empty, or for other events, the bar handles them itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::FocusIn:
                return control_ ? control_->eventFilter(watched, event) : false;
            default:
                return false;
        }
    }

private:
    ViewLink control_;
};
}  // namespace

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {
    tabStop_ = false;
    align_ = alClient;  // a sheet fills its page control below the tabs
    auto* w = new QWidget();
    AttachView(this, w);
}

// Leaving the page list may make another sheet active, so this can show a sibling and fire its
// OnShow.
TTabSheet::~TTabSheet() {
    if (pageControl_) pageControl_->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pageControl) {
    if (pageControl == pageControl_) return;
    if (pageControl_) pageControl_->RemovePage(this);
    // Must be set before AddPage: SetActivePage refuses a page whose page control is another one,
    // so the first sheet added would not become active.
    pageControl_ = pageControl;
    SetParent(pageControl);
    if (pageControl_) pageControl_->AddPage(this);
}

// The position among all sheets, including those with hidden tabs; -1 without a page control.
int TTabSheet::PageIndex() const {
    if (!pageControl_) return -1;
    auto& p = pageControl_->pages_;
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

// The index counts places after the sheet is taken out and is clamped to the list. Moving A to 2
// in A, B, C leaves B, C, then inserts at 2 and gives B, C, A. The active page is held by pointer,
// so it stays active wherever it moves.
void TTabSheet::SetPageIndex(int index) {
    if (!pageControl_) return;
    auto& p = pageControl_->pages_;
    p.erase(std::find(p.begin(), p.end(), this));
    index = std::clamp(index, 0, static_cast<int>(p.size()));
    p.insert(p.begin() + index, this);
    pageControl_->SyncView();
}

void TTabSheet::SetTabVisible(bool visible) {
    if (visible == tabVisible_) return;
    tabVisible_ = visible;
    if (pageControl_) {
        pageControl_->SyncView();
        // Showing the first tab or hiding the last one makes the bar appear or vanish, which moves
        // the top of the area the sheets fill.
        pageControl_->RequestLayout();
    }
}

void TTabSheet::CaptionChanged() {
    if (pageControl_) pageControl_->SyncView();
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    auto* w = new QWidget();
    auto* bar = new QTabBar(w);
    bar->setDrawBase(true);
    bar->setExpanding(false);
    AttachView(this, w);
    ViewLink v = LinkOf(this);
    // Focus given to the page control's widget lands on the tab bar, where TabBarKeys picks up the
    // keys.
    w->setFocusProxy(bar);
    bar->setFocusPolicy(Qt::TabFocus);
    // The filter is a child of the bar, so it is deleted together with it.
    bar->installEventFilter(new TabBarKeys(v, bar));
    QObject::connect(bar, &QTabBar::tabBarClicked, bar, [this, v](int index) {
        FromQt(v, [&] {
            if (index >= 0 && index < PageCount()) UserSelectTab(Pages(index));
        });
        // A handler of the page change may have destroyed this control, so the link is tested
        // before any member is used.
        if (Alive(v)) SyncView();
    });
}

TPageControl::~TPageControl() {
    // The base destructor frees the sheets afterwards. With their back pointers cleared, their
    // destructors do not call RemovePage on a page control that is already partly destroyed.
    for (TTabSheet* p : pages_) p->pageControl_ = nullptr;
    pages_.clear();
}

// The sheet is hidden before it can become active, because ShowActive acts only on sheets whose
// state differs. After adding A and then B, A is active and shown, and B stays hidden.
void TPageControl::AddPage(TTabSheet* page) {
    pages_.push_back(page);
    page->visible_ = false;  // sheets show only while active
    page->VisibleChanged();
    if (!activePage_) SetActivePage(page);
    SyncView();
    RequestLayout();
}

void TPageControl::RemovePage(TTabSheet* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    pages_.erase(it);
    if (activePage_ == page) {
        // Cleared first, so SetActivePage sees no old page and fires no OnHide for the sheet that
        // is leaving. The first sheet left then takes over, and with none left no page is active.
        activePage_ = nullptr;
        if (!pages_.empty()) SetActivePage(pages_.front());
    }
    SyncView();
}

// The bar sits at 0, 0 of the page control, so the point means the same in both. SyncView keeps
// one bar tab for each sheet, which makes the tab's index the sheet's index too. Points off the
// tabs give -1.
int IndexOfTabAt(const TPageControl& pages, int x, int y) {
    QTabBar* bar = TabBarOf(&pages);
    if (bar == nullptr || !pages.TabBarVisible()) return -1;
    // The bar's scroll arrows lie over the tabs they hide.
    for (const QToolButton* arrow : bar->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (arrow->isVisible() && arrow->geometry().contains(x, y)) return -1;
    const int index = bar->tabAt(QPoint(x, y));
    return index >= 0 && index < pages.PageCount() ? index : -1;
}

// Gives the part of a tab that can be seen, in the page control's coordinates, or an empty
// rectangle when the tab is hidden or fully covered.
TRect ShownTabRect(const TPageControl& pages, int index) {
    QTabBar* bar = TabBarOf(&pages);
    if (bar == nullptr || !bar->isVisible() || index < 0 || index >= bar->count() || !bar->isTabVisible(index))
        return {};
    QRect shown = bar->tabRect(index) & bar->rect();
    // The scroll buttons lie over the bar's ends.
    for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->geometry().intersects(shown)) {
            const QRect over = child->geometry();
            // A button that starts at or before the visible part cuts its left side, another one
            // its right. For a tab over 0 to 99, a button over 80 to 95 leaves 0 to 79, and one
            // over 0 to 15 leaves 16 to 99.
            if (over.left() <= shown.left()) shown.setLeft(over.right() + 1);
            else shown.setRight(over.left() - 1);
        }
    if (shown.isEmpty()) return {};
    QWidget* page = WidgetOf(&pages);
    const QPoint at = bar->mapTo(page, shown.topLeft());
    // TRect's right and bottom lie one past the last pixel, while QRect::right() is the last pixel
    // itself, so the size is added instead.
    return TRect{at.x(), at.y(), at.x() + shown.width(), at.y() + shown.height()};
}

bool TabShownWhole(const TPageControl& pages, int index) {
    QTabBar* bar = TabBarOf(&pages);
    if (bar == nullptr || !bar->isVisible() || index < 0 || index >= bar->count() || !bar->isTabVisible(index))
        return false;
    // Along the bar only: a selected tab may stand out of it by a pixel or two across.
    const QRect tab = bar->tabRect(index);
    const QRect seen = tab & bar->rect();
    if (bar->width() >= bar->height() ? seen.width() < tab.width() : seen.height() < tab.height()) return false;
    // Compared with the full tab, not its clipped part: a visible child that overlaps it anywhere
    // means the tab is not shown whole.
    for (QWidget* child : bar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible() && child->geometry().intersects(tab)) return false;
    return true;
}

// Asks the sheets, not the widget, so the answer also holds while the window is hidden. False
// without sheets or with every tab hidden.
bool TPageControl::TabBarVisible() const {
    return std::any_of(pages_.begin(), pages_.end(), [](TTabSheet* p) { return p->TabVisible(); });
}

void TPageControl::ShowActive() {
    for (TTabSheet* p : pages_) {
        bool show = p == activePage_;
        if (p->visible_ != show) {
            p->visible_ = show;
            p->VisibleChanged();
        }
    }
    RequestLayout();
    SyncView();
}

// A null page leaves no sheet shown, and a sheet of another page control is refused. The handlers
// run after the fields and the view have changed, OnHide of the old page before OnShow of the new
// one.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page == activePage_) return;
    if (page && page->pageControl_ != this) return;
    TTabSheet* old = activePage_;
    activePage_ = page;
    ShowActive();
    if (old) rtl::Fire(old->OnHide, old);
    if (page) rtl::Fire(page->OnShow, page);
}

int TPageControl::ActivePageIndex() const { return activePage_ ? activePage_->PageIndex() : -1; }

// An index out of range deactivates the current page.
void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

// Counts visible tabs only, unlike ActivePageIndex. With A shown, B's tab hidden and C active,
// this gives 1 while the page index is 2.
int TPageControl::TabIndex() const {
    if (!activePage_ || !activePage_->TabVisible()) return -1;
    int visibleIndex = 0;
    for (TTabSheet* p : pages_) {
        if (p == activePage_) return visibleIndex;
        if (p->TabVisible()) ++visibleIndex;
    }
    return -1;
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* current, bool forward, bool checkTabVisible) const {
    if (pages_.empty()) return nullptr;
    int n = PageCount();
    // Without a current page the search starts just outside the list, so the first step lands on
    // index 0 going forward and on n - 1 going back.
    int start = current ? current->PageIndex() : (forward ? -1 : n);
    for (int step = 1; step <= n; ++step) {
        // Wraps at both ends; the extra + n is needed because % keeps the sign in C++. With three
        // pages, forward from 2 gives 3 % 3 = 0, and back from 0 gives (-1 + 3) % 3 = 2. The last
        // step comes back to the current page, so a lone visible page finds itself.
        int i = ((start + (forward ? step : -step)) % n + n) % n;
        if (!checkTabVisible || pages_[static_cast<size_t>(i)]->TabVisible()) return pages_[static_cast<size_t>(i)];
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool forward) {
    if (TTabSheet* next = FindNextPage(activePage_, forward, true)) UserSelectTab(next);
}

// The user's way to change pages: OnChanging may refuse before anything changes, and OnChange
// fires last, after OnHide and OnShow. Choosing the page that is already active asks and fires
// nothing.
void TPageControl::UserSelectTab(TTabSheet* page) {
    if (!EnabledChain() || !Showing() || !page || page == activePage_ || !page->TabVisible()) return;
    bool allow = true;
    rtl::Fire(OnChanging, this, allow);
    if (!allow) return;
    SetActivePage(page);
    rtl::Fire(OnChange, this);
}

void TPageControl::KeyDownDefault(uint16_t& key, TShiftState shift) {
    // The tabs hold the focus: Left and Right go to the page beside (no wrap, as a row of tabs
    // has none), Home and End to the first and the last.
    if ((shift & (ssCtrl | ssAlt | ssShift)) || (key != VK_LEFT && key != VK_RIGHT && key != VK_HOME && key != VK_END))
        return;
    TTabSheet* target = nullptr;
    if (key == VK_HOME || key == VK_END) {
        // Searching from no current page gives the first visible tab for Home and the last one for
        // End.
        target = FindNextPage(nullptr, key == VK_HOME, true);
    } else if (TTabSheet* beside = FindNextPage(activePage_, key == VK_RIGHT, true)) {
        // FindNextPage wraps, so a wrap is told by the direction of the index: Right from page 2
        // of three finds page 0, and 0 < 2 means it went round.
        const bool wrapped = key == VK_RIGHT ? beside->PageIndex() < ActivePageIndex()
                                             : beside->PageIndex() > ActivePageIndex();
        if (!wrapped) target = beside;
    }
    // Zero marks the key as used, also at the end of the row where no page is selected.
    key = 0;
    if (target) UserSelectTab(target);
}

// Ctrl+Tab and Ctrl+PageDown go forward, Ctrl+Shift+Tab and Ctrl+PageUp back. The result is true
// only if the active page changed, so a change refused by OnChanging or a lone tab gives false.
bool TPageControl::UserSwitchPage(uint16_t key, TShiftState shift) {
    const bool ctrl = (shift & ssCtrl) && !(shift & ssAlt);
    const bool tab = key == VK_TAB && ctrl;
    const bool paging = (key == VK_NEXT || key == VK_PRIOR) && ctrl && !(shift & ssShift);
    if (!(tab || paging) || !TabBarVisible() || !EnabledChain() || !Showing()) return false;
    TTabSheet* before = activePage_;
    SelectNextPage(tab ? !(shift & ssShift) : key == VK_NEXT);
    return activePage_ != before;
}

TRect TPageControl::LayoutArea() const {
    int top = TabBarVisible() ? kTabBarHeight : 0;
    return Rect(0, top, width_, height_);
}

// An unset width starts at 289 or the available width if that is less, grows to the widest sheet
// and is cut to what is available: with 400 available and content 350 wide it is 350. The height
// takes at least 60 for the content, then adds the tab bar and 4: content 100 high with tabs gives
// 100 + 22 + 4 = 126.
TSize TPageControl::NaturalSize(int availableWidth) const {
    int w = explicitWidth_ ? width_ : std::max(availableWidth > 0 ? std::min(availableWidth, 289) : 289, 0);
    int contentW = 0, contentH = 0;
    for (TTabSheet* p : pages_) {
        contentW = std::max(contentW, LayoutEngine::ContentWidth(p));
        contentH = std::max(contentH, LayoutEngine::ContentHeight(p, availableWidth > 0 ? availableWidth : w));
    }
    if (!explicitWidth_) w = std::max(w, contentW);
    if (availableWidth > 0 && !explicitWidth_) w = std::min(w, availableWidth);
    int h = explicitHeight_ ? height_ : std::max(contentH, 60) + (TabBarVisible() ? kTabBarHeight : 0) + 4;
    return {w, h};
}

void TPageControl::GeometryChanged() {
    if (QTabBar* bar = TabBarOf(this)) {
        // A new width can move the bar between the usual and the narrow margins.
        FitTabs(bar, width_);
        bar->setGeometry(0, 0, width_, kTabBarHeight);
    }
}

void TPageControl::SyncView() {
    TWinControl::SyncView();
    QTabBar* bar = TabBarOf(this);
    if (!bar) return;
    // Adding, removing and selecting tabs here only mirrors the fields, so the bar must not report
    // it as a change.
    QSignalBlocker block(bar);
    while (bar->count() > PageCount()) bar->removeTab(bar->count() - 1);
    while (bar->count() < PageCount()) bar->addTab(QString());
    // Hidden tabs keep their place in the bar, so bar index and page index stay equal.
    for (int i = 0; i < PageCount(); ++i) {
        bar->setTabText(i, ToQt(DisplayCaption(Pages(i)->Caption())));
        bar->setTabVisible(i, Pages(i)->TabVisible());
    }
    int active = ActivePageIndex();
    if (active >= 0 && Pages(active)->TabVisible()) bar->setCurrentIndex(active);
    bar->setVisible(TabBarVisible());
    FitTabs(bar, width_);
    bar->setGeometry(0, 0, width_, kTabBarHeight);
}

// ---- TUpDown ----

TUpDown::TUpDown(TComponent* owner) : TWinControl(owner) {
    tabStop_ = false;
    auto* w = new QWidget();
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* up = new QToolButton(w);
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(w);
    down->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {up, down}) {
        // Clicking an arrow leaves the keyboard focus where it was, such as in the associated
        // edit.
        b->setFocusPolicy(Qt::NoFocus);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        layout->addWidget(b);
    }
    AttachView(this, w);
    ViewLink v = LinkOf(this);
    QObject::connect(up, &QToolButton::clicked, w, [this, v] { FromQt(v, [this] { UserClickArrow(btNext); }); });
    QObject::connect(down, &QToolButton::clicked, w, [this, v] { FromQt(v, [this] { UserClickArrow(btPrev); }); });
}

// The edit's text counts as the position as long as it is a number in range, so what the user
// typed is picked up here. With range 0 to 100 and position 5, the text 40 gives 40, while 400 or
// letters leave 5.
int16_t TUpDown::Position() const {
    if (associate_) {
        int32_t value;
        if (rtl::TryStrToInt(associate_->Text(), value) && value >= min_ && value <= max_)
            position_ = static_cast<int16_t>(value);
    }
    return position_;
}

void TUpDown::SetPosition(int16_t position) {
    // The limits are put in order first, because std::clamp needs its lower bound not to exceed
    // the upper one.
    position = std::clamp(position, std::min(min_, max_), std::max(min_, max_));
    // The text is compared too: if the user typed something else, setting the same position still
    // restores the number in the edit.
    if (position == position_ && (!associate_ || associate_->Text() == rtl::IntToStr(position))) return;
    position_ = position;
    PushToAssociate();
}

void TUpDown::PushToAssociate() {
    if (associate_) associate_->SetText(rtl::IntToStr(position_));
}

// The edit is not owned. The free notification lets Notification clear the pointer when the edit
// goes away. Attaching one overwrites its text with the current position.
void TUpDown::SetAssociate(TCustomEdit* edit) {
    if (associate_ == edit) return;
    if (associate_) associate_->RemoveFreeNotification(this);
    associate_ = edit;
    if (edit) {
        edit->FreeNotification(this);
        PushToAssociate();
        RequestLayout();
    }
}

void TUpDown::Notification(TComponent* component, rtl::TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == rtl::opRemove && component == associate_) associate_ = nullptr;
}

void TUpDown::UserClickArrow(TUDBtnType button) { UserStep(button, false); }

void TUpDown::UserStep(TUDBtnType button, bool page) {
    if (!EnabledChain() || !Showing()) return;
    int current = Position();
    const int step = increment_ * (page ? kPageSteps : 1);
    // Held as int, so a sum beyond the int16_t range stays correct until it is limited. With range
    // 0 to 10, a step up from 10 gives 11, which becomes 0 when wrapping and 10 otherwise.
    int next = current + (button == btNext ? step : -step);
    // A page stops at the end of the range; a single step wraps where the up-down wraps.
    if (next > max_) next = wrap_ && !page ? min_ : max_;
    if (next < min_) next = wrap_ && !page ? max_ : min_;
    bool allow = true;
    if (OnChangingEx) {
        // Called through a copy, so the handler stays alive even if it assigns the event anew.
        auto handler = OnChangingEx;
        handler(this, allow, static_cast<int16_t>(next), button == btNext ? updUp : updDown);
    }
    // OnChanging is asked only if the first handler agreed; a refusal by either leaves position
    // and text alone.
    if (allow) rtl::Fire(OnChanging, this, allow);
    if (!allow) return;
    position_ = static_cast<int16_t>(next);
    PushToAssociate();
    if (OnClick) {
        auto handler = OnClick;
        handler(this, button);
    }
}

void TUpDown::SyncView() { TWinControl::SyncView(); }

// ---- TTrackBar ----

namespace {

// The slider of a track bar: besides the style's ticks every Frequency steps, it draws a
// tick under each position given one by one.
class TickSlider : public QSlider {
public:
    TickSlider() : QSlider(Qt::Horizontal) {}
    std::vector<int> ticks;

protected:
    void paintEvent(QPaintEvent* event) override {
        QSlider::paintEvent(event);
        if (ticks.empty()) return;
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        // The handle's centre travels over the width less one handle, so ticks are placed on that
        // same path. With width 150, handle 10 and range 0 to 10, tick 5 lies at 70 + 5 = 75,
        // under the handle's middle at 5.
        const int span = std::max(0, width() - handle.width());
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        for (const int tick : ticks) {
            // Ticks outside the range stay in the list and show again once the range takes them
            // in.
            if (tick < minimum() || tick > maximum()) continue;
            const int x = QStyle::sliderPositionFromValue(minimum(), maximum(), tick, span) + handle.width() / 2;
            painter.drawLine(x, height() - 5, x, height() - 1);
        }
    }
};

}  // namespace

TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner) {
    auto* slider = new TickSlider();
    slider->setTickPosition(QSlider::TicksBelow);
    AttachView(this, slider);
    ViewLink v = LinkOf(this);
    // When this signal comes, sliderPosition() already holds the new place while value() is still
    // the old one, hence the read of sliderPosition().
    QObject::connect(slider, &QSlider::actionTriggered, slider, [this, v, slider](int) {
        FromQt(v, [&] { UserSetPosition(slider->sliderPosition()); });
    });
}

void TTrackBar::SetTick(int position) {
    // Keeps the list sorted and free of duplicates: adding 5 to 2, 8 gives 2, 5, 8, and adding 5
    // again changes nothing.
    auto at = std::lower_bound(ticks_.begin(), ticks_.end(), position);
    if (at == ticks_.end() || *at != position) ticks_.insert(at, position);
    SyncView();
}

// With the maximum below the minimum the minimum wins: 5 and 3 give 5. OnChange fires for changes
// made by the program as well, but not when the clamped value is the old one.
void TTrackBar::SetPosition(int position) {
    position = std::clamp(position, min_, std::max(min_, max_));
    if (position == position_) return;
    position_ = position;
    SyncView();
    rtl::Fire(OnChange, this);
}

// SetPosition clamps the old position to the new limit and fires OnChange if it moves. It returns
// early when the position still fits, so the new range needs the extra SyncView.
void TTrackBar::SetMin(int m) { min_ = m; SetPosition(position_); SyncView(); }
void TTrackBar::SetMax(int m) { max_ = m; SetPosition(position_); SyncView(); }

void TTrackBar::KeyDownDefault(uint16_t& key, TShiftState) {
    switch (key) {
        case VK_RIGHT: case VK_DOWN: SetPosition(position_ + 1); break;
        case VK_LEFT: case VK_UP: SetPosition(position_ - 1); break;
        case VK_NEXT: SetPosition(position_ + pageSize_); break;
        case VK_PRIOR: SetPosition(position_ - pageSize_); break;
        case VK_HOME: SetPosition(min_); break;
        case VK_END: SetPosition(max_); break;
        default: return;
    }
    // Keys used here count as taken even when the slider was already at its end; others return
    // above untouched.
    key = 0;
}

TSize TTrackBar::NaturalSize(int) const { return {150, 33}; }

void TTrackBar::SyncView() {
    TWinControl::SyncView();
    auto* slider = static_cast<QSlider*>(WidgetOf(this));
    if (!slider) return;
    QSignalBlocker block(slider);
    slider->setRange(min_, max_);
    slider->setValue(position_);
    slider->setTickInterval(frequency_);
    slider->setPageStep(pageSize_);
    // Compared first, so the slider repaints for its ticks only when the list differs.
    if (auto* ticked = dynamic_cast<TickSlider*>(slider); ticked && ticked->ticks != ticks_) {
        ticked->ticks = ticks_;
        ticked->update();
    }
}

// ---- TProgressBar ----

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    tabStop_ = false;
    auto* bar = new QProgressBar();
    bar->setTextVisible(false);
    AttachView(this, bar);
}

void TProgressBar::SetPosition(int position) {
    position = std::clamp(position, min_, std::max(min_, max_));
    if (position == position_) return;
    position_ = position;
    SyncView();
}

// Unlike the track bar, a position moved by a new limit fires no event.
void TProgressBar::SetMin(int m) {
    min_ = m;
    position_ = std::clamp(position_, min_, std::max(min_, max_));
    SyncView();
}

void TProgressBar::SetMax(int m) {
    max_ = m;
    position_ = std::clamp(position_, min_, std::max(min_, max_));
    SyncView();
}

TSize TProgressBar::NaturalSize(int) const { return {150, 17}; }

void TProgressBar::SyncView() {
    TWinControl::SyncView();
    auto* bar = static_cast<QProgressBar*>(WidgetOf(this));
    if (!bar) return;
    // QProgressBar repaints at once when its value changes, which shows progress even while the
    // event loop is not running.
    if (paintAtOnce_) {
        bar->setRange(min_, std::max(min_, max_));
        bar->setValue(position_);
        return;
    }
    // Held back, the bar's own paint at once becomes an update, painted at the next pass.
    const bool updates = bar->updatesEnabled();
    bar->setUpdatesEnabled(false);
    bar->setRange(min_, std::max(min_, max_));
    bar->setValue(position_);
    // Restores the earlier setting rather than true, so a bar whose updates were already held back
    // stays that way.
    bar->setUpdatesEnabled(updates);
    if (updates) bar->update();
}

}  // namespace plat::ui
