/*
 * Implements the standard controls on top of Qt widgets. Each control keeps its own state, and
 * SyncView copies that state into the widget; a user's action comes back through a Qt connection
 * wrapped in FromQt to a User method, which changes the state, syncs the view and fires events.
 * Item lists live in TControlItems, which reports changes to its control through a callback.
 * Program handlers may free a control, so several paths test Alive on the view link before
 * touching it again.
 */
#include "plat/ui/stdctrls.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <algorithm>
#include <optional>

#include "plat/rtl/exceptions.h"
#include "plat/rtl/sysutils.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/graphics.h"
#include "editmask.h"
#include "ui_internal.h"

namespace plat::ui {

// The cast is not checked at run time, so W must match the widget the control attached.
// TCustomEdit and TMemo use dynamic_cast instead, because the view of an edit may be either of two
// types.
template <class W> W* WidgetAs(const TControl* c) { return static_cast<W*>(WidgetOf(c)); }

// ---- TControlItems ----

void TControlItems::Check(int index) const {
    // Valid are 0 to Count() - 1. Insert has a test of its own because Count() is valid there too
    // and means appending.
    if (index < 0 || index >= Count())
        throw rtl::EStringListError(u"List index out of bounds (" + rtl::IntToStr(index) + u")");
}

UString TControlItems::Get(int index) const {
    Check(index);
    return items_[static_cast<size_t>(index)].text;
}

void TControlItems::Put(int index, const UString& text) {
    Check(index);
    items_[static_cast<size_t>(index)].text = text;
    // Listeners run after the change, so they read the new text; the entry's object pointer is
    // kept.
    listener_(Change::Replaced, index);
}

void* TControlItems::GetObject(int index) const {
    Check(index);
    return items_[static_cast<size_t>(index)].object;
}

void TControlItems::PutObject(int index, void* object) {
    Check(index);
    items_[static_cast<size_t>(index)].object = object;
    listener_(Change::Object, index);
}

void TControlItems::Insert(int index, const UString& text) {
    if (index < 0 || index > Count())
        throw rtl::EStringListError(u"List index out of bounds (" + rtl::IntToStr(index) + u")");
    // The place asked for is used as given, also in a sorted list; only Add searches for the
    // sorted place.
    items_.insert(items_.begin() + index, Item{text, nullptr});
    listener_(Change::Inserted, index);
}

int TControlItems::Add(const UString& text) {
    int index = Count();
    // In a sorted list of a, b and d, adding c passes a and b, stops at d and gives 2. An unsorted
    // list appends.
    if (sorted_) {
        // After equal items, so equal texts keep their order.
        index = 0;
        while (index < Count() && rtl::AnsiCompareText(items_[static_cast<size_t>(index)].text, text) <= 0) ++index;
    }
    items_.insert(items_.begin() + index, Item{text, nullptr});
    listener_(Change::Inserted, index);
    return index;
}

void TControlItems::Delete(int index) {
    Check(index);
    items_.erase(items_.begin() + index);
    listener_(Change::Deleted, index);
}

void TControlItems::Clear() {
    items_.clear();
    // The -1 marks a real clear. SetSorted reports Cleared with -2 while the items are still
    // there, and the combo box drops its choice and text only on -1.
    listener_(Change::Cleared, -1);
}

void TControlItems::SetUpdateState(bool updating) {
    // Only the end of a batch is passed on, and a list without an end listener needs none.
    if (!updating && endUpdateListener_) endUpdateListener_();
}

void TControlItems::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    sorted_ = sorted;
    // Turning sorting off leaves the present order and reports nothing.
    if (!sorted) return;
    // Whole items are sorted, so each object moves with its text, and the stable sort keeps equal
    // texts in their former order.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return rtl::AnsiCompareText(a.text, b.text) < 0; });
    // Any index may now mean another item, so listeners are told to start afresh rather than to
    // follow single moves.
    listener_(Change::Cleared, -2);
}

// ---- Labels ----

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
    autoSize_ = true;
    auto* label = new QLabel();
    // Qt would otherwise guess from the caption whether it is rich text, and one that looks like
    // markup would not be shown as written.
    label->setTextFormat(Qt::PlainText);
    AttachView(this, label);
}

void TCustomLabel::SetWordWrap(bool wrap) {
    if (wrap == wordWrap_) return;
    wordWrap_ = wrap;
    SyncView();
    RequestLayout();
}

void TCustomLabel::SetAlignment(TAlignment a) {
    alignment_ = a;
    SyncView();
}

void TCustomLabel::SetLayout(TTextLayout layout) {
    layout_ = layout;
    SyncView();
}

void TCustomLabel::CaptionChanged() {
    SyncView();
    RequestLayout();
}

TSize TCustomLabel::NaturalSize(int availableWidth) const {
    int w = TextWidth(font_, caption_);
    if (wordWrap_) {
        // An explicit width wins, then the width on offer, then the text's own. A wrapping text
        // 300 wide with 200 on offer and no explicit width becomes 200 wide, with the height of
        // its wrapped lines. The lower limit of 1 keeps an empty caption from giving a wrap width
        // of 0.
        int wrapWidth = explicitWidth_ ? width_ : (availableWidth > 0 ? availableWidth : std::max(w, 1));
        return {std::min(w, wrapWidth), WrappedTextHeight(font_, caption_, wrapWidth)};
    }
    return {w, TextHeight(font_)};
}

void TCustomLabel::SyncView() {
    TGraphicControl::SyncView();
    auto* label = WidgetAs<QLabel>(this);
    if (!label) return;
    label->setText(ToQt(DisplayCaption(caption_)));
    label->setWordWrap(wordWrap_);
    Qt::Alignment a = alignment_ == taCenter ? Qt::AlignHCenter : alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    // Top layout reaches Qt as top only for a wrapping label; a single line is centred in the
    // height instead.
    const Qt::Alignment vertical = layout_ == tlBottom   ? Qt::AlignBottom
                                   : layout_ == tlCenter ? Qt::AlignVCenter
                                   : wordWrap_           ? Qt::AlignTop
                                                         : Qt::AlignVCenter;
    label->setAlignment(a | vertical);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ToQtColor(font_.Color()));
    label->setPalette(pal);
}

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) {
    tabStop_ = false;
    auto* label = new QLabel();
    label->setTextFormat(Qt::PlainText);
    AttachView(this, label);
}

TSize TStaticText::NaturalSize(int) const { return {TextWidth(font_, caption_) + 4, TextHeight(font_) + 4}; }

void TStaticText::SyncView() {
    TWinControl::SyncView();
    if (auto* label = WidgetAs<QLabel>(this)) label->setText(ToQt(DisplayCaption(caption_)));
}

// ---- Buttons ----

namespace {

// A push button that shows the keyboard's focus on itself: the style marks a default button as
// it marks a focused one, so a focused default button would show nothing.
class FocusFramedButton : public QPushButton {
protected:
    void paintEvent(QPaintEvent* event) override {
        QPushButton::paintEvent(event);
        // Qt sets this attribute on a window when the focus is moved with the keyboard, so until
        // then the focus alone shows no frame.
        if (!hasFocus() || !window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
        QStyleOptionButton button;
        initStyleOption(&button);
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this).adjusted(1, 1, -1, -1);
        focus.backgroundColor = palette().color(QPalette::Button);
        QStylePainter painter(this);
        // The style's own frame, and a dotted one inside it that no button look shares.
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
        painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
        // With a one pixel pen drawRect covers one pixel more than the rectangle's width and
        // height, hence -2 on the right and bottom against 1 on the left and top.
        painter.drawRect(focus.rect.adjusted(1, 1, -2, -2));
    }
};

}  // namespace

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
    auto* button = new FocusFramedButton();
    // In a dialog Qt would otherwise treat a focused push button as the default one; here default_
    // alone decides.
    button->setAutoDefault(false);
    AttachView(this, button);
    // The widget is also the context object of the connection, so the connection ends when the
    // widget is deleted.
    QObject::connect(button, &QPushButton::clicked, button, [this, v = LinkOf(this)] { FromQt(v, [this] { UserClick(); }); });
}

void TButton::SetDefault(bool d) {
    default_ = d;
    SyncView();
}

void TButton::Click() {
    // The form's modal result is set before the click handler runs, so the handler can still
    // replace or clear it.
    if (modalResult_ != mrNone)
        if (TCustomForm* form = ParentForm()) form->SetModalResult(modalResult_);
    TButtonControl::Click();
}

void TButton::UserClick() {
    // A user's click is refused while the button is disabled or not showing, whereas Click()
    // called from code has no such test. The focus moves before the click is handled.
    if (!EnabledChain() || !Showing()) return;
    if (CanFocus() && !Focused()) SetFocus();
    Click();
}

void TButton::KeyUpDefault(uint16_t& key, TShiftState shift) {
    (void)shift;
    // Space clicks on release, not on press. Setting the key to 0 marks it as used.
    if (key == VK_SPACE) {
        key = 0;
        Click();
    }
}

// A caption 40 wide gives the minimum of 75, one 100 wide gives 120.
TSize TButton::NaturalSize(int) const { return {std::max(75, TextWidth(font_, caption_) + 20), 25}; }

void TButtonControl::SetShownCaption(const UString& shown) {
    // The shown text is stored with the caption it was made for, so that a text made for an
    // earlier caption can be told from a current one. Repeating the same pair does not touch the
    // view.
    if (keyedFor_ == caption_ && keyed_ == shown) return;
    keyed_ = shown;
    keyedFor_ = caption_;
    SyncView();
}

void TButtonControl::CaptionChanged() {
    SyncView();
    RequestLayout();
    // A changed caption may need another access key. A form that is not showing yet is not asked.
    if (TCustomForm* form = ParentForm(); form && form->Showing()) form->GiveAccessKeys();
}

void TButton::SyncView() {
    TButtonControl::SyncView();
    auto* button = WidgetAs<QPushButton>(this);
    if (!button) return;
    button->setText(CaptionToQt(ShownCaption()));
    button->setDefault(default_);
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {}

void TBitBtn::SetGlyph(const TBitmap& glyph) {
    glyph_.Assign(glyph);
    SyncView();
    RequestLayout();
}

TSize TBitBtn::NaturalSize(int availableWidth) const {
    TSize size = TButton::NaturalSize(availableWidth);
    // A glyph of 16 by 16 beside a caption 40 wide needs 40 + 16 + 24 = 80, more than the plain
    // button's 75, while the height stays at 25 because 16 + 8 is less.
    if (glyph_.Width() > 0) {
        size.cx = std::max(size.cx, TextWidth(font_, caption_) + glyph_.Width() + 24);
        size.cy = std::max(size.cy, glyph_.Height() + 8);
    }
    return size;
}

void TBitBtn::SyncView() {
    TButton::SyncView();
    auto* button = WidgetAs<QPushButton>(this);
    if (!button) return;
    const int w = glyph_.Width(), h = glyph_.Height();
    // An empty glyph also removes an icon set earlier, and must leave before the corner pixel is
    // read below.
    if (w == 0 || h == 0) {
        button->setIcon(QIcon());
        return;
    }
    const std::vector<uint32_t>& pixels = glyph_.Pixels();
    QImage image(w, h, QImage::Format_ARGB32);
    // The bottom left pixel defines the transparent colour: in a glyph of 16 by 16 it is entry 15
    // * 16 = 240. Every pixel of that colour becomes 0, which is fully clear in ARGB32, also
    // inside the picture.
    const uint32_t background = pixels[static_cast<size_t>(h - 1) * w];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
            image.setPixel(x, y, p == background ? 0u : p);
        }
    button->setIcon(QIcon(QPixmap::fromImage(image)));
    button->setIconSize(QSize(w, h));
}

void TBitBtn::SetKind(TBitBtnKind kind) {
    kind_ = kind;
    static const TModalResult results[] = {mrNone, mrOk, mrCancel, mrNone, mrYes, mrNo, mrNone, mrAbort, mrRetry, mrIgnore, mrAll};
    // Both tables in this method are indexed by the enum value, so their entries must stay in the
    // order of TBitBtnKind.
    modalResult_ = results[kind];
    if (kind == bkOK || kind == bkYes) default_ = true;
    if (kind == bkCancel || kind == bkNo) cancel_ = true;
    static const char16_t* captions[] = {u"", u"OK", u"Cancel", u"&Help", u"&Yes", u"&No", u"&Close", u"Abort", u"&Retry", u"&Ignore", u"&All"};
    // A caption the program has already set is kept.
    if (caption_.empty()) SetCaption(captions[kind]);
    SyncView();
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
    auto* button = new QToolButton();
    button->setCheckable(false);
    // Clicking the button leaves the keyboard focus with the control that has it.
    button->setFocusPolicy(Qt::NoFocus);
    AttachView(this, button);
}

void TSpeedButton::SetDown(bool down) {
    if (down == down_) return;
    // Raising a button of a group is refused when no other one is down, unless allowAllUp_ permits
    // an empty group. Group 0 means no group and has no such rule.
    if (!down && groupIndex_ != 0 && !allowAllUp_) {
        bool another = false;
        if (parent_)
            for (int i = 0; i < parent_->ControlCount(); ++i)
                if (auto* sb = dynamic_cast<TSpeedButton*>(parent_->Controls(i)); sb && sb != this && sb->groupIndex_ == groupIndex_ && sb->down_)
                    another = true;
        if (!another) return;  // one of the group stays down
    }
    down_ = down;
    // Pushing one button raises the others of the same group under the same parent. Their fields
    // are set directly, without their own SetDown and its search through the group.
    if (down && groupIndex_ != 0 && parent_)
        for (int i = 0; i < parent_->ControlCount(); ++i)
            if (auto* sb = dynamic_cast<TSpeedButton*>(parent_->Controls(i)); sb && sb != this && sb->groupIndex_ == groupIndex_ && sb->down_) {
                sb->down_ = false;
                sb->SyncView();
            }
    SyncView();
}

void TSpeedButton::UserClick() {
    if (!EnabledChain() || !Showing()) return;
    // A button outside any group does not stay down after a click. In a group a second click on
    // the pressed button changes nothing unless allowAllUp_ is set, but Click() runs all the same.
    if (groupIndex_ != 0) {
        if (!down_) SetDown(true);
        else if (allowAllUp_) SetDown(false);
    }
    Click();
}

TSize TSpeedButton::NaturalSize(int) const {
    // A caption 30 wide gives 42; without a caption the button is 23 wide.
    int w = caption_.empty() ? 23 : std::max(23, TextWidth(font_, caption_) + 12);
    return {w, 22};
}

void TSpeedButton::SyncView() {
    TGraphicControl::SyncView();
    auto* button = WidgetAs<QToolButton>(this);
    if (!button) return;
    button->setText(ToQt(DisplayCaption(caption_)));
    button->setAutoRaise(flat_);
    // Qt ignores setChecked on a button that is not checkable, so one that code holds down outside
    // a group must be checkable as well.
    button->setCheckable(groupIndex_ != 0 || down_);
    QSignalBlocker block(button);
    button->setChecked(down_);
}

// ---- Check and radio boxes ----

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
    auto* box = new QCheckBox();
    AttachView(this, box);
    // Qt does not emit clicked for setCheckState, so the SyncView below cannot lead back here.
    QObject::connect(box, &QCheckBox::clicked, box, [this, v = LinkOf(this)] {
        FromQt(v, [this] { UserClick(); });
        if (Alive(v)) SyncView();  // the widget toggled itself; our state decides
    });
}

void TCheckBox::SetState(TCheckBoxState state) {
    // Setting the present state again is silent; a real change from code runs Click just as the
    // user's does.
    if (state == state_) return;
    state_ = state;
    SyncView();
    Click();
}

void TCheckBox::UserClick() {
    if (!EnabledChain() || !Showing()) return;
    if (CanFocus() && !Focused()) SetFocus();
    // With allowGrayed_ the clicks go from unchecked to checked to grayed and back to unchecked;
    // without it grayed is skipped. A grayed state set by code goes to unchecked in both cases.
    TCheckBoxState next = state_ == cbUnchecked ? cbChecked
                          : state_ == cbChecked ? (allowGrayed_ ? cbGrayed : cbUnchecked)
                                                : cbUnchecked;
    state_ = next;
    SyncView();
    Click();
}

void TCheckBox::KeyUpDefault(uint16_t& key, TShiftState) {
    if (key == VK_SPACE) {
        key = 0;
        UserClick();
    }
}

TSize TCheckBox::NaturalSize(int) const { return {TextWidth(font_, caption_) + 24, 17}; }

void TCheckBox::SyncView() {
    TButtonControl::SyncView();
    auto* box = WidgetAs<QCheckBox>(this);
    if (!box) return;
    QSignalBlocker block(box);
    box->setText(CaptionToQt(ShownCaption()));
    box->setTristate(allowGrayed_ || state_ == cbGrayed);
    box->setCheckState(state_ == cbChecked ? Qt::Checked : state_ == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    // Taken from right to left, the layout puts the text at the left and the box at its right,
    // which is what taLeftJustify asks for.
    box->setLayoutDirection(alignment_ == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) {
    auto* radio = new QRadioButton();
    // Qt's own grouping would uncheck sibling widgets behind the controls' backs; SetChecked does
    // the grouping on the controls' state instead.
    radio->setAutoExclusive(false);
    AttachView(this, radio);
    QObject::connect(radio, &QRadioButton::clicked, radio, [this, v = LinkOf(this)] {
        FromQt(v, [this] { UserClick(); });
        if (Alive(v)) SyncView();
    });
}

void TRadioButton::SetChecked(bool checked) {
    // Checking a button unchecks the other checked radio buttons directly under the same parent.
    // Those are changed through their fields, so they run no Click; only the newly checked button
    // does, after the whole group is consistent. Unchecking runs no Click either.
    if (checked == checked_) return;
    checked_ = checked;
    SyncView();
    if (!checked) return;
    if (parent_)
        for (int i = 0; i < parent_->ControlCount(); ++i)
            if (auto* peer = dynamic_cast<TRadioButton*>(parent_->Controls(i)); peer && peer != this && peer->checked_) {
                peer->checked_ = false;
                peer->SyncView();
            }
    Click();
}

void TRadioButton::UserClick() {
    if (!EnabledChain() || !Showing()) return;
    if (CanFocus() && !Focused()) SetFocus();
    // A click on the button that is already chosen moves the focus but fires nothing.
    if (!checked_) SetChecked(true);
}

void TRadioButton::KeyDownDefault(uint16_t& key, TShiftState shift) {
    // The arrows move to the group's next or previous button, round the ends, and choose it.
    if ((key != VK_UP && key != VK_DOWN && key != VK_LEFT && key != VK_RIGHT) || (shift & (ssAlt | ssCtrl)) ||
        !parent_)
        return;
    std::vector<TRadioButton*> group;
    // The group is made of the parent's radio buttons that can take the focus, in the order of its
    // TabList, so an arrow skips the others.
    for (TWinControl* c : parent_->TabList())
        if (auto* radio = dynamic_cast<TRadioButton*>(c); radio && radio->CanFocus()) group.push_back(radio);
    const bool forward = key == VK_DOWN || key == VK_RIGHT;
    // The arrow is used up even when there is no other button to go to.
    key = 0;
    const auto at = std::find(group.begin(), group.end(), this);
    if (group.size() < 2 || at == group.end()) return;
    const size_t here = static_cast<size_t>(at - group.begin());
    // Going back adds size - 1 instead of subtracting 1, since an unsigned index cannot go below
    // 0. With three buttons, back from 0 gives (0 + 2) % 3 = 2 and forward from 2 gives 0.
    const size_t next = forward ? (here + 1) % group.size() : (here + group.size() - 1) % group.size();
    group[next]->UserClick();
}

TSize TRadioButton::NaturalSize(int) const { return {TextWidth(font_, caption_) + 24, 17}; }

void TRadioButton::SyncView() {
    TButtonControl::SyncView();
    auto* radio = WidgetAs<QRadioButton>(this);
    if (!radio) return;
    QSignalBlocker block(radio);
    radio->setText(CaptionToQt(ShownCaption()));
    radio->setChecked(checked_);
}

// ---- Edits ----

static void WireLineEdit(TCustomEdit* edit, QLineEdit* line);

// A memo replaces this view with its own.
TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
    color_ = clWindow;
    auto* line = new QLineEdit();
    AttachView(this, line);
    WireLineEdit(this, line);
}

UString TCustomEdit::ApplyCharCase(const UString& text) const {
    if (charCase_ == ecUpperCase) return rtl::AnsiUpperCase(text);
    if (charCase_ == ecLowerCase) return rtl::AnsiLowerCase(text);
    return text;
}

void TCustomEdit::SetText(const UString& text) {
    // The comparison comes after the case conversion, so setting abc over ABC in an upper case
    // edit is no change. A real change from code clears modified_ and puts the caret at the start,
    // while UserReplaceText sets modified_.
    UString t = ApplyCharCase(text);
    if (t == text_) return;
    text_ = t;
    modified_ = false;
    selStart_ = 0;
    selLength_ = 0;
    SyncView();
    Change();
}

void TCustomEdit::UserReplaceText(const UString& text) {
    if (readOnly_) {
        // The widget may already show the refused text, so the stored one is put back.
        SyncView();
        return;
    }
    UString t = ApplyCharCase(text);
    if (t == text_) return;
    text_ = t;
    modified_ = true;
    // The caret must not lie beyond the end of a shorter text.
    selStart_ = std::min<int>(selStart_, static_cast<int>(text_.size()));
    SyncView();
    Change();
}

void TCustomEdit::UserInsertText(const UString& text) {
    if (readOnly_) return;
    // Text(): a memo keeps its text in its lines.
    const UString current = Text();
    int start = std::clamp(selStart_, 0, static_cast<int>(current.size()));
    int len = std::clamp(selLength_, 0, static_cast<int>(current.size()) - start);
    UString insert = text;
    if (maxLength_ > 0) {
        // The selection is about to go, so its characters count as free room. With a limit of 10,
        // a text of 9 and 2 selected, the room is 10 - 7 = 3, and an insertion of 5 is cut to its
        // first 3.
        int room = maxLength_ - (static_cast<int>(current.size()) - len);
        if (room <= 0) return;
        if (static_cast<int>(insert.size()) > room) insert.resize(static_cast<size_t>(room));
    }
    UString next = current.substr(0, static_cast<size_t>(start)) + insert + current.substr(static_cast<size_t>(start + len));
    // The caret goes behind the inserted part before UserReplaceText, which syncs the view and
    // calls Change, so both work with the new place.
    selStart_ = start + static_cast<int>(insert.size());
    selLength_ = 0;
    UserReplaceText(next);
}

void TCustomEdit::UserSetSelection(int start, int length) {
    // Text(): a memo keeps its text in its lines.
    const int size = static_cast<int>(Text().size());
    // The start is limited first and the length then to what remains: start 8 and length 5 in a
    // text of 10 become 8 and 2. Callers may therefore pass values outside the text, such as -1
    // from the left arrow.
    selStart_ = std::clamp(start, 0, size);
    selLength_ = std::clamp(length, 0, size - selStart_);
}

void TCustomEdit::KeyPressDefault(char16_t& key) {
    if (key == u'\b') {
        if (readOnly_) return;
        if (selLength_ > 0) {
            UserInsertText(UString());
        } else if (selStart_ > 0) {
            // Backspace without a selection selects the character before the caret and replaces it
            // with nothing; at the start of the text it does nothing.
            selStart_ -= 1;
            selLength_ = 1;
            UserInsertText(UString());
        }
        return;
    }
    if (key < u' ') return;
    UserInsertText(UString(1, key));
}

TPoint TCustomEdit::DefaultContextPoint() const {
    QWidget* widget = WidgetOf(this);
    if (auto* memo = qobject_cast<QPlainTextEdit*>(widget)) {
        const QRect caret = memo->cursorRect();
        // The caret rectangle is relative to the viewport, while the result must be relative to
        // the memo. A caret scrolled out of sight is not used, and the inherited point is given
        // instead.
        const QPoint at = memo->viewport()->mapTo(memo, caret.center());
        if (memo->rect().contains(at)) return TPoint{at.x(), at.y()};
    } else if (auto* line = qobject_cast<QLineEdit*>(widget)) {
        // The displayed text is measured, not the stored one, so a password counts with the width
        // of its mask characters. The result is limited to the control because a long text may run
        // past its edge.
        const QString shown = line->displayText().left(line->cursorPosition());
        const int x = line->contentsRect().left() + line->textMargins().left() + 2 +
                      line->fontMetrics().horizontalAdvance(shown);
        return TPoint{std::clamp(x, 0, std::max(Width() - 1, 0)), Height() / 2};
    }
    return TWinControl::DefaultContextPoint();
}

// The up-down below `within` whose number the edit shows, if any.
static TUpDown* UpDownOf(const TCustomEdit* edit, const TWinControl* within) {
    // Searches depth first and returns the first match. The null test in the loop condition makes
    // an edit without a parent form end with null.
    for (int i = 0; within && i < within->ControlCount(); ++i) {
        TControl* control = within->Controls(i);
        if (auto* upDown = dynamic_cast<TUpDown*>(control); upDown && upDown->Associate() == edit) return upDown;
        if (auto* inner = dynamic_cast<TWinControl*>(control))
            if (TUpDown* found = UpDownOf(edit, inner)) return found;
    }
    return nullptr;
}

void TCustomEdit::KeyDownDefault(uint16_t& key, TShiftState shift) {
    // The number box of an up-down steps by the arrows and pages by Page Up and Page Down, as its
    // arrow buttons do by the mouse.
    if ((key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT) && !(shift & (ssAlt | ssCtrl)))
        if (TUpDown* upDown = UpDownOf(this, ParentForm()); upDown && !readOnly_) {
            // Up and Page Up step to btNext, Down and Page Down to btPrev, and the page keys ask
            // for a whole page. A read-only edit does not get here, so its keys go on to the caret
            // handling below.
            const bool up = key == VK_UP || key == VK_PRIOR, page = key == VK_PRIOR || key == VK_NEXT;
            key = 0;
            upDown->UserStep(up ? btNext : btPrev, page);
            return;
        }
    int n = static_cast<int>(text_.size());
    switch (key) {
        case VK_DELETE:
            if (readOnly_) return;
            // Delete without a selection takes the character after the caret. At the end of the
            // text the selection stays empty, and the empty insertion leaves the text as it is.
            if (selLength_ == 0 && selStart_ < n) selLength_ = 1;
            UserInsertText(UString());
            break;
        case VK_LEFT: UserSetSelection(selStart_ - 1, 0); break;
        case VK_RIGHT: UserSetSelection(selStart_ + 1, 0); break;
        case VK_HOME: UserSetSelection(0, 0); break;
        case VK_END: UserSetSelection(n, 0); break;
        default: return;
    }
    SyncView();
}

void TCustomEdit::SetReadOnly(bool r) {
    readOnly_ = r;
    SyncView();
}

void TCustomEdit::SetCharCase(TEditCharCase c) {
    if (c == charCase_) return;
    charCase_ = c;
    // The present text is converted at once, and Change is called only if that altered it.
    UString t = ApplyCharCase(text_);
    if (t != text_) {
        text_ = t;
        SyncView();
        Change();
    }
}

void TCustomEdit::SetPasswordChar(char16_t c) {
    passwordChar_ = c;
    SyncView();
}

void TCustomEdit::SetSelStart(int s) {
    // Setting the start drops the selection, so code that wants a range must set SelStart before
    // SelLength.
    UserSetSelection(s, 0);
    SyncView();
}

void TCustomEdit::SetSelLength(int n) {
    UserSetSelection(selStart_, n);
    SyncView();
}

UString TCustomEdit::SelText() const {
    const UString current = Text();
    // The start is limited because substr throws beyond the end of the text; a length that is too
    // long is simply cut.
    return current.substr(static_cast<size_t>(std::min<int>(selStart_, static_cast<int>(current.size()))),
                          static_cast<size_t>(selLength_));
}

void TCustomEdit::SelectAll() {
    UserSetSelection(0, static_cast<int>(Text().size()));
    SyncView();
}

void TCustomEdit::ClearSelection() {
    if (selLength_ > 0) UserInsertText(UString());
}

TSize TCustomEdit::NaturalSize(int) const { return {121, 21}; }

void TCustomEdit::SyncView() {
    TWinControl::SyncView();
    // In a memo the widget is no line edit, so the cast gives null and only the inherited part
    // runs.
    auto* edit = dynamic_cast<QLineEdit*>(WidgetOf(this));
    if (!edit) return;
    // setText and the caret calls would emit selection and cursor signals, and the handlers in
    // WireLineEdit would write those passing positions into the control's state.
    QSignalBlocker block(edit);
    QString t = ToQt(text_);
    // Setting an equal text again would needlessly move the caret and drop the undo history.
    if (edit->text() != t) edit->setText(t);
    edit->setReadOnly(readOnly_);
    edit->setEchoMode(passwordChar_ ? QLineEdit::Password : QLineEdit::Normal);
    if (selLength_ > 0) edit->setSelection(selStart_, selLength_);
    else edit->setCursorPosition(selStart_);
}

static void WireLineEdit(TCustomEdit* edit, QLineEdit* line) {
    ViewLink v = LinkOf(edit);
    v->passNavigationKeys = true;
    QObject::connect(line, &QLineEdit::textEdited, line, [edit, v, line](const QString& text) {
        FromQt(v, [&] {
            edit->UserSetSelection(line->cursorPosition(), 0);
            edit->UserReplaceText(FromQt(text));
        });
    });
    // Selection and caret arrive as two signals. This one records only a real selection and the
    // next one only a caret without a selection, so that neither overwrites what the other stored.
    QObject::connect(line, &QLineEdit::selectionChanged, line, [edit, v, line] {
        FromQt(v, [&] {
            if (line->hasSelectedText()) edit->UserSetSelection(line->selectionStart(), static_cast<int>(line->selectedText().size()));
        }, false);
    });
    QObject::connect(line, &QLineEdit::cursorPositionChanged, line, [edit, v, line](int, int pos) {
        FromQt(v, [&] { if (!line->hasSelectedText()) edit->UserSetSelection(pos, 0); }, false);
    });
}

// ---- TMaskEdit ----

void TMaskEdit::SetEditMask(const UString& mask) { editMask_ = mask; }

void TMaskEdit::UserReplaceText(const UString& text) {
    // The whole new text is checked character by character against the mask place with the same
    // index, and a single refused character rejects all of it.
    const ParsedEditMask mask(editMask_);
    if (mask.Empty()) {
        TCustomEdit::UserReplaceText(text);
        return;
    }
    UString accepted;
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        // A blank stands for a place not yet filled, so it is let through at any place while
        // typing.
        if (c == mask.Blank()) { accepted += c; continue; }
        if (!mask.Accepts(i, c)) {
            // Puts the last accepted text back into the widget.
            SyncView();
            return;  // the keystroke is refused
        }
        accepted += c;
    }
    TCustomEdit::UserReplaceText(accepted);
}

bool TMaskEdit::ValidateEdit() const {
    const ParsedEditMask mask(editMask_);
    // Unlike typing, the check makes no exception for blanks, so a place still open passes only if
    // the mask itself accepts that character there. An empty text passes because there is nothing
    // to test.
    for (size_t i = 0; i < text_.size(); ++i) {
        char16_t c = text_[i];
        if (!mask.Accepts(i, c)) return false;
    }
    return true;
}

// ---- TMemo ----

// The view counts a line break as one character, Text() as two: a position in the text as one
// in the view, and back.
static int MemoViewPosition(const UString& text, int position, int viewLength) {
    // Subtracts the carriage returns before the position. In a, CR, LF, b the letter b is at 3 in
    // the text and at 2 in the view.
    int crs = 0;
    for (int i = 0; i < position && i < static_cast<int>(text.size()); ++i)
        if (text[static_cast<size_t>(i)] == u'\r') ++crs;
    return std::clamp(position - crs, 0, viewLength);
}

static int MemoTextPosition(const UString& text, int viewPosition) {
    // Walks the text and counts everything but carriage returns until the view position is
    // reached: in a, CR, LF, b view position 2 leads back to 3. A position past the end gives the
    // text's size.
    int t = 0;
    for (int v = 0; t < static_cast<int>(text.size()); ++t) {
        if (text[static_cast<size_t>(t)] == u'\r') continue;
        if (v++ == viewPosition) break;
    }
    return t;
}

TMemo::TMemo(TComponent* owner) : TCustomEdit(owner) {
    // Reached for changes made through Lines() as well as for the memo's own, which settingText_
    // tells apart.
    lines_ = std::make_unique<TControlItems>([this](TControlItems::Change, int) { LinesChanged(); });
    // A batch of line changes (Lines().SetText among them) shows once it ends.
    lines_->SetEndUpdateListener([this] {
        if (!settingText_) SyncView();
    });
    auto* edit = new QPlainTextEdit();
    AttachView(this, edit);
    ViewLink v = LinkOf(this);
    v->passNavigationKeys = true;
    v->qtInsertsText = true;
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this, v, edit] {
        // The view separates lines with LF alone, while the memo's text uses CR LF, so line breaks
        // are converted on the way in and back again in SyncView.
        FromQt(v, [&] { UserReplaceText(rtl::StringReplaceAll(FromQt(edit->toPlainText()), u"\n", u"\r\n")); });
    });
    // The caret and selection the user sets.
    QObject::connect(edit, &QPlainTextEdit::cursorPositionChanged, edit, [this, v, edit] {
        FromQt(v, [&] {
            const QTextCursor cursor = edit->textCursor();
            const UString text = Text();
            const int start = MemoTextPosition(text, cursor.selectionStart());
            UserSetSelection(start, MemoTextPosition(text, cursor.selectionEnd()) - start);
            // The view already shows this selection. Recording it as shown keeps the next SyncView
            // from setting the cursor again.
            shownSelStart_ = selStart_;
            shownSelLength_ = selLength_;
        }, false);
    });
}

TMemo::~TMemo() = default;

// The text exactly as it was set or typed (text_): the line list alone would add a line break
// after the last line and turn lone line feeds into CR LF, so a comment read back would not be
// the one stored. Text built through Lines() joins its lines with CR LF, with none after the last.
UString TMemo::Text() const { return text_; }

void TMemo::SetText(const UString& text) {
    if (text == Text()) return;
    // Marks are positions in the old text and mean nothing in the new one.
    marks_.clear();
    // Filling the line list calls back into LinesChanged, which would rebuild text_ from the lines
    // and call Change too early. While the flag is set that callback does nothing, and text_ then
    // gets the exact text.
    settingText_ = true;
    lines_->SetText(text);
    settingText_ = false;
    text_ = text;
    modified_ = false;
    selStart_ = selLength_ = 0;
    SyncView();
    Change();
}

void TMemo::UserReplaceText(const UString& text) {
    if (readOnly_ || text == Text()) return;
    marks_.clear();
    settingText_ = true;
    lines_->SetText(text);
    settingText_ = false;
    text_ = text;
    modified_ = true;
    // Tells SyncView that a refill of the view comes from typing, which decides where it leaves
    // the caret.
    userTyping_ = true;
    SyncView();
    userTyping_ = false;
    Change();
}

void TMemo::LinesChanged() {
    if (settingText_) return;
    text_ = lines_->Text();
    // The line list ends its last line with a break as well, so lines a and b come as a, CR LF, b,
    // CR LF, and the final pair is taken off.
    if (text_.size() >= 2 && text_.compare(text_.size() - 2, 2, u"\r\n") == 0) text_.resize(text_.size() - 2);
    // text_ is kept up to date inside a batch too; the view waits for the end-update listener set
    // in the constructor.
    if (lines_->UpdateCount() > 0) return;
    marks_.clear();
    SyncView();
    Change();
}

void TMemo::KeyPressDefault(char16_t& key) {
    if (key == u'\r') {
        if (!wantReturns_ || readOnly_) return;
        UserReplaceText(Text() + u"\r\n");
        return;
    }
    if (key == u'\t' && !wantTabs_) return;
    if (key == u'\b') {
        UString t = Text();
        // A line break is two characters and goes as one, otherwise a lone carriage return would
        // remain at the end.
        if (t.size() >= 2 && t.substr(t.size() - 2) == u"\r\n") t.resize(t.size() - 2);
        else if (!t.empty()) t.pop_back();
        UserReplaceText(t);
        return;
    }
    if (key < u' ' && key != u'\t') return;
    UserReplaceText(Text() + UString(1, key));
}

unsigned TMemo::WantedKeys() const {
    // Arrows and characters are wanted in every case, Return and Tab only when their properties
    // ask for it.
    unsigned k = DLGC_WANTARROWS | DLGC_WANTCHARS;
    if (wantReturns_) k |= DLGC_WANTRETURN;
    if (wantTabs_) k |= DLGC_WANTTAB;
    return k;
}

void TMemo::SetTextMarks(std::vector<TTextMark> marks) {
    // Equal marks are not applied again. Their positions count in Text(), where a line break is
    // two characters.
    if (marks == marks_) return;
    marks_ = std::move(marks);
    SyncView();
}

void TMemo::SetWordWrap(bool w) {
    wordWrap_ = w;
    SyncView();
}

void TMemo::SetScrollBars(TScrollStyle s) {
    scrollBars_ = s;
    SyncView();
}

TSize TMemo::NaturalSize(int) const { return {185, 89}; }

void TMemo::SyncView() {
    TWinControl::SyncView();
    auto* edit = dynamic_cast<QPlainTextEdit*>(WidgetOf(this));
    if (!edit) return;
    // Without this, filling the view would emit textChanged and be taken for the user's typing.
    QSignalBlocker block(edit);
    QString q = ToQt(rtl::StringReplaceAll(Text(), u"\r\n", u"\n"));
    // Refilling resets the caret and the undo history, so it is done only when the view really
    // shows something else.
    if (edit->toPlainText() != q) {
        // Text set by the program shows from its first line; typing keeps the caret at the end.
        edit->setPlainText(q);
        edit->moveCursor(userTyping_ ? QTextCursor::End : QTextCursor::Start);
    }
    edit->setReadOnly(readOnly_);
    // A read-only memo that has the keyboard still shows its caret, which the arrows move.
    if (readOnly_)
        edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    {
        QList<QTextEdit::ExtraSelection> selections;
        const UString text = Text();
        const int viewLength = static_cast<int>(q.size());
        const auto toView = [&](int position) { return MemoViewPosition(text, position, viewLength); };
        // A selection set from code (a proposed text selected so that typing replaces it).
        if (selStart_ != shownSelStart_ || selLength_ != shownSelLength_) {
            QTextCursor cursor(edit->document());
            // The first call sets both ends of the cursor, the second moves one end and leaves the
            // anchor, which selects the text between them.
            cursor.setPosition(toView(selStart_));
            cursor.setPosition(toView(selStart_ + selLength_), QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
            shownSelStart_ = selStart_;
            shownSelLength_ = selLength_;
        }
        for (const TTextMark& mark : marks_) {
            const int from = toView(mark.start), to = toView(mark.start + mark.length);
            // A mark that is empty, or that lies past the end once limited to the view, covers
            // nothing.
            if (to <= from) continue;
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(edit->document());
            selection.cursor.setPosition(from);
            selection.cursor.setPosition(to, QTextCursor::KeepAnchor);
            selection.format.setForeground(ToQtColor(mark.color));
            selections.append(selection);
        }
        // Set even when the list is empty, because that is what removes the marks shown before.
        edit->setExtraSelections(selections);
    }
    edit->setLineWrapMode(wordWrap_ ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Each bar is either permanently on or off as the style says; none comes and goes with the
    // length of the text.
    bool v = scrollBars_ == ssVertical || scrollBars_ == ssBoth, h = scrollBars_ == ssHorizontal || scrollBars_ == ssBoth;
    edit->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// ---- TComboBox ----

// The caret and selection the user sets in a combo box's edit part.
static void WireComboSelection(TComboBox* box, QLineEdit* line) {
    ViewLink v = LinkOf(box);
    // The same split as for an edit: a selection is recorded here, a bare caret by the connection
    // below.
    QObject::connect(line, &QLineEdit::selectionChanged, line, [box, v, line] {
        FromQt(v, [&] {
            if (line->hasSelectedText()) box->UserSetSelection(line->selectionStart(), static_cast<int>(line->selectedText().size()));
        }, false);
    });
    QObject::connect(line, &QLineEdit::cursorPositionChanged, line, [box, v, line](int, int pos) {
        FromQt(v, [&] { if (!line->hasSelectedText()) box->UserSetSelection(pos, 0); }, false);
    });
}

// Typing in the edit part: the caret stays where the user left it.
static void ReplaceTextKeepingCaret(TComboBox* box, const ViewLink& v, QComboBox* combo, const QString& text) {
    // Read before the text is replaced, because the SyncView inside UserReplaceText moves the
    // caret in the line.
    const int caret = combo->lineEdit() ? combo->lineEdit()->cursorPosition() : static_cast<int>(text.size());
    box->UserReplaceText(FromQt(text), caret);
    // The box may have been freed by its OnChange handler.
    if (!Alive(v)) return;
    // UserReplaceText returns without syncing when it takes nothing, and the line must then go
    // back to the stored text.
    box->SyncView();
}

// The open list of a combo box takes Return (the highlighted entry is picked) and Escape (the
// list closes, the choice stays), their presses and releases both: neither reaches the window,
// whose OK or Cancel they would press once the list has closed.
class ComboListKeys : public QObject {
public:
    // The combo widget is the parent, so the filter goes with it; the link tells whether the
    // control is still there.
    ComboListKeys(TComboBox* box, QComboBox* combo) : QObject(combo), box_(box), combo_(combo), link_(LinkOf(box)) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape) return false;
        // Accepting a ShortcutOverride tells Qt that the key is wanted here and must not fire a
        // shortcut. Only the press acts below; the other two events are just kept from going
        // further.
        event->accept();
        if (type != QEvent::KeyPress) return true;
        // The entry the list highlights: none in a list opened on no choice, until an arrow.
        QAbstractItemView* list = combo_->view();
        const QModelIndex at = list->currentIndex();
        const bool highlighted = at.isValid() && list->selectionModel() && list->selectionModel()->isSelected(at);
        const int row = key == Qt::Key_Escape || !highlighted ? -1 : at.row();
        // The list closes before the choice is made, so the program's handlers run with it already
        // gone.
        combo_->hidePopup();
        if (row >= 0 && Alive(link_)) {
            FromQt(link_, [&] { box_->UserPick(row); });
            if (Alive(link_)) box_->SyncView();
        }
        return true;
    }

private:
    TComboBox* box_;
    QComboBox* combo_;
    ViewLink link_;
};

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
    color_ = clWindow;
    items_ = std::make_unique<TControlItems>([this](TControlItems::Change c, int i) { ItemsChanged(c, i); });
    items_->SetEndUpdateListener([this] { SyncView(); });
    auto* combo = new QComboBox();
    combo->setEditable(true);
    // Qt would otherwise add a typed text to the widget's list on Return, and the widget would no
    // longer match items_.
    combo->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box completes typed text by default, which would change what the user
    // typed.
    combo->setCompleter(nullptr);
    AttachView(this, combo);
    ViewLink v = LinkOf(this);
    // Qt emits activated when the user chooses an entry, not for setCurrentIndex, so SyncView does
    // not come back here.
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), combo, [this, v](int index) {
        FromQt(v, [&] { UserPick(index); });
        if (Alive(v)) SyncView();
    });
    auto* listKeys = new ComboListKeys(this, combo);
    combo->view()->installEventFilter(listKeys);
    // The popup's frame is the parent of the view and may receive the keys in its place, so it is
    // watched too.
    if (QWidget* container = combo->view()->parentWidget()) container->installEventFilter(listKeys);
    if (combo->lineEdit()) {
        // The line is a widget of its own with its own events, which a filter on the combo box
        // would not see.
        combo->lineEdit()->installEventFilter(v);
        v->passNavigationKeys = true;
        v->qtInsertsText = true;
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [this, v, combo](const QString& text) {
            FromQt(v, [&] { ReplaceTextKeepingCaret(this, v, combo, text); });
        });
        WireComboSelection(this, combo->lineEdit());
    }
}

TComboBox::~TComboBox() = default;

void TComboBox::ItemsChanged(TControlItems::Change change, int index) {
    switch (change) {
        case TControlItems::Change::Cleared:
            if (index == -1) {
                itemIndex_ = -1;
                text_.clear();
            }
            break;
        case TControlItems::Change::Deleted:
            // With entry 3 chosen, deleting entry 1 makes it entry 2. Deleting entry 3 itself
            // leaves no choice, but text_ stays as it was.
            if (index == itemIndex_) itemIndex_ = -1;
            else if (index < itemIndex_) --itemIndex_;
            break;
        case TControlItems::Change::Inserted:
            // An entry put at or before the chosen one pushes it down: with 3 chosen, an insertion
            // at 3 makes it 4.
            if (index <= itemIndex_ && itemIndex_ >= 0) ++itemIndex_;
            break;
        default: break;
    }
    SyncView();
}

void TComboBox::SetItemIndex(int index) {
    // Any index outside the list means no choice.
    if (index < -1 || index >= items_->Count()) index = -1;
    // The text is compared as well, since the entry at this index may have got another text
    // meanwhile. Asking for -1 when nothing is chosen returns here and so keeps a typed text.
    if (index == itemIndex_ && (index < 0 || text_ == items_->Get(index))) return;
    itemIndex_ = index;
    text_ = index >= 0 ? items_->Get(index) : UString();
    selStart_ = static_cast<int>(text_.size());
    selLength_ = 0;
    SyncView();
}

void TComboBox::SetText(const UString& text) {
    if (text == text_) return;
    text_ = text;
    int found = -1;
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Get(i) == text) { found = i; break; }
    // A pure drop-down list can show only its own entries, so a text that matches none of them is
    // not kept.
    if (style_ == csDropDownList && found < 0) text_.clear();
    itemIndex_ = found;
    selStart_ = static_cast<int>(text_.size());
    selLength_ = 0;
    SyncView();
}

void TComboBox::SetStyle(TComboBoxStyle style) {
    style_ = style;
    SyncView();
}

void TComboBox::SetSorted(bool sorted) { items_->SetSorted(sorted); }

void TComboBox::Clear() {
    // The text and the choice are reset by ItemsChanged, which the list calls with index -1.
    items_->Clear();
}

void TComboBox::UserSetSelection(int start, int length) {
    selStart_ = std::clamp(start, 0, static_cast<int>(text_.size()));
    selLength_ = std::clamp(length, 0, static_cast<int>(text_.size()) - selStart_);
}

void TComboBox::SetSelStart(int s) {
    UserSetSelection(s, 0);
    SyncView();
}

void TComboBox::SetSelLength(int n) {
    UserSetSelection(selStart_, n);
    SyncView();
}

void TComboBox::SelectAll() {
    UserSetSelection(0, static_cast<int>(text_.size()));
    SyncView();
}

void TComboBox::UserPick(int index) {
    if (!EnabledChain() || !Showing()) return;
    if (index < 0 || index >= items_->Count()) return;
    if (CanFocus() && !Focused()) SetFocus();
    itemIndex_ = index;
    text_ = items_->Get(index);
    selStart_ = static_cast<int>(text_.size());
    selLength_ = 0;
    // The state and view are complete before the first event, so handlers read the new choice and
    // text.
    SyncView();
    rtl::Fire(TControl::OnClick, this);
    // OnChange is fired for a pick only when there is no OnSelect handler.
    if (OnSelect) rtl::Fire(OnSelect, this);
    else rtl::Fire(OnChange, this);
}

void TComboBox::UserReplaceText(const UString& text, int caret) {
    // A drop-down list has no edit part to type in, and an unchanged text fires nothing.
    if (style_ == csDropDownList || text == text_) return;
    text_ = maxLength_ > 0 && static_cast<int>(text.size()) > maxLength_ ? text.substr(0, static_cast<size_t>(maxLength_)) : text;
    // The choice follows the typed text: the first entry equal to it becomes the chosen one, and
    // without a match there is none.
    itemIndex_ = -1;
    for (int i = 0; i < items_->Count(); ++i)
        if (items_->Get(i) == text_) { itemIndex_ = i; break; }
    // The caret is set before OnChange: a handler that lets the user interface breathe takes
    // the next keys then, and those go where this one left the caret. Setting it afterwards
    // would move it back behind them.
    UserSetSelection(caret < 0 ? static_cast<int>(text_.size()) : caret, 0);
    SyncView();
    rtl::Fire(OnChange, this);
}

bool TComboBox::DroppedDown() const {
    auto* combo = WidgetAs<QComboBox>(this);
    return combo && combo->view() && combo->view()->isVisible();
}

void TComboBox::KeyDownDefault(uint16_t& key, TShiftState shift) {
    // Alt+Down, Alt+Up and F4 open the list: a look at the choices changes nothing until one is
    // taken from it.
    if (((key == VK_UP || key == VK_DOWN) && (shift & ssAlt)) || (key == VK_F4 && !(shift & (ssAlt | ssCtrl)))) {
        // The key is used up even if the list is open already or has nothing to show.
        key = 0;
        auto* combo = WidgetAs<QComboBox>(this);
        if (!combo || DroppedDown() || items_->Count() == 0) return;
        ViewLink v = LinkOf(this);
        rtl::Fire(OnDropDown, this);
        // The OnDropDown handler may have freed the box, and its widget with it.
        if (Alive(v)) combo->showPopup();
        return;
    }
    if (key != VK_UP && key != VK_DOWN) return;
    // Without Alt the arrows pick the neighbouring entry directly. From no choice, Down gives 0
    // and Up gives -2, which the range test refuses.
    int next = itemIndex_ + (key == VK_DOWN ? 1 : -1);
    if (next >= 0 && next < items_->Count()) UserPick(next);
    key = 0;
}

void TComboBox::KeyPressDefault(char16_t& key) {
    if (style_ == csDropDownList || (key < u' ' && key != u'\b')) return;
    // A key replaces the selection; Backspace without one takes the character before the caret.
    UString text = text_;
    size_t start = static_cast<size_t>(selStart_), length = static_cast<size_t>(selLength_);
    if (key == u'\b' && length == 0) {
        if (start == 0) return;
        --start;
        length = 1;
    }
    // With abcd and the caret at 2, Backspace has start 1 and length 1 and leaves acd with the
    // caret at 1. With bc selected, typing x gives axd with the caret at 2.
    text.replace(start, length, key == u'\b' ? UString() : UString(1, key));
    const int caret = static_cast<int>(start) + (key == u'\b' ? 0 : 1);
    UserReplaceText(text, caret);
}

TSize TComboBox::NaturalSize(int) const {
    const bool ownerDrawn = style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable;
    // An owner-drawn box with entries 20 high becomes 26 high; any other has the fixed 21.
    return {145, ownerDrawn ? std::max(21, itemHeight_ + 6) : 21};
}

void TComboBox::SetItemHeight(int height) {
    itemHeight_ = std::max(1, height);
    // The stored pictures have the old height; an empty signature makes the next sync draw them
    // all again.
    drawnSignature_.clear();
    SyncView();
}

TCanvas& TComboBox::Canvas() {
    // There is a canvas only while DrawOwnerItems is calling the draw handler.
    if (!drawTarget_) throw rtl::Exception(u"Canvas does not allow drawing");
    return drawTarget_->Canvas();
}

void TComboBox::DrawOwnerItems() {
    auto* combo = WidgetAs<QComboBox>(this);
    if (!combo || !OnDrawItem) return;
    // Entries added between BeginUpdate and EndUpdate are drawn once, at the end.
    if (items_->UpdateCount() > 0) return;
    // The picture spans the box less its arrow.
    const int width = std::max(itemHeight_, Width() - 24);
    // Texts and objects together decide whether a picture is still right, since the handler may
    // draw from either.
    std::vector<std::pair<UString, void*>> signature;
    signature.reserve(static_cast<size_t>(items_->Count()));
    for (int i = 0; i < items_->Count(); ++i) signature.emplace_back(items_->Get(i), items_->GetObject(i));
    // Nothing that shapes the pictures has changed, so the program's draw handler is not called on
    // every sync.
    if (signature == drawnSignature_ && width == drawnWidth_ && combo->count() == items_->Count()) return;
    if (width != drawnWidth_) {
        // Pictures of another width cannot be reused, so none of the entries may match below.
        drawnSignature_.clear();
        drawnIcons_.clear();
    }
    std::vector<QIconHolder> icons(signature.size());
    ViewLink v = LinkOf(this);
    for (size_t i = 0; i < signature.size(); ++i) {
        // An entry drawn before at the same place keeps its pictures.
        if (i < drawnSignature_.size() && drawnSignature_[i] == signature[i] && drawnIcons_[i].icon) {
            icons[i] = drawnIcons_[i];
            continue;
        }
        auto icon = std::make_shared<QIcon>();
        // Each entry is drawn twice, plain and selected, and Qt picks the fitting picture from the
        // icon when it paints the list.
        for (TOwnerDrawState state : {TOwnerDrawState{0}, odSelected}) {
            TBitmap picture;
            picture.SetSize(width, itemHeight_);
            drawTarget_ = &picture;
            FromQt(v, [&] { OnDrawItem(this, static_cast<int>(i), Rect(0, 0, width, itemHeight_), state); }, false);
            // Once the box is freed no member may be touched, not even to reset drawTarget_.
            if (!Alive(v)) return;
            drawTarget_ = nullptr;
            // The image only borrows the bitmap's memory. The bitmap is destroyed at the end of
            // this round, so the pixmap is made from a copy.
            QImage image(reinterpret_cast<const uchar*>(picture.Pixels().data()), picture.Width(), picture.Height(),
                         picture.Width() * 4, QImage::Format_ARGB32);
            icon->addPixmap(QPixmap::fromImage(image.copy()), state == odSelected ? QIcon::Selected : QIcon::Normal);
        }
        icons[i].icon = icon;
    }
    // The old entries are removed only after every picture is ready, because the draw handler is
    // program code that runs in between.
    combo->clear();
    combo->setIconSize(QSize(width, itemHeight_));
    // The picture carries the text; the view's own text stays empty.
    for (const QIconHolder& icon : icons) combo->addItem(*static_cast<QIcon*>(icon.icon.get()), QString());
    drawnSignature_ = std::move(signature);
    drawnIcons_ = std::move(icons);
    drawnWidth_ = width;
}

void TComboBox::SyncView() {
    TWinControl::SyncView();
    auto* combo = WidgetAs<QComboBox>(this);
    if (!combo) return;
    QSignalBlocker block(combo);
    bool editable = style_ == csDropDown || style_ == csSimple;
    if (combo->isEditable() != editable) {
        combo->setEditable(editable);
        if (editable && combo->lineEdit()) {
            // Making the box editable creates a new line edit, so the filter and connections put
            // on an earlier one have to be set up again.
            combo->lineEdit()->installEventFilter(LinkOf(this));
            ViewLink v = LinkOf(this);
            QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [this, v, combo](const QString& text) {
                FromQt(v, [&] { ReplaceTextKeepingCaret(this, v, combo, text); });
            });
            WireComboSelection(this, combo->lineEdit());
        }
    }
    // Filling the items and the current index moves the edit part's caret: not the user's.
    std::optional<QSignalBlocker> blockLine;
    if (combo->lineEdit()) blockLine.emplace(combo->lineEdit());
    const bool ownerDrawn = (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) && OnDrawItem;
    bool same = combo->count() == items_->Count();
    for (int i = 0; same && !ownerDrawn && i < items_->Count(); ++i) same = combo->itemText(i) == ToQt(items_->Get(i));
    if (ownerDrawn) {
        DrawOwnerItems();
        if (!Alive(LinkOf(this))) return;
    } else if (!same || !drawnSignature_.empty()) {
        // Reached also when owner drawing has been switched off: the stored pictures are dropped
        // and the plain texts return.
        drawnSignature_.clear();
        drawnIcons_.clear();
        drawnWidth_ = -1;
        combo->clear();
        for (int i = 0; i < items_->Count(); ++i) combo->addItem(ToQt(items_->Get(i)));
    }
    combo->setCurrentIndex(itemIndex_);
    if (editable && combo->lineEdit()) {
        QLineEdit* line = combo->lineEdit();
        // Setting the current index puts the entry's text into the line, so the stored text is
        // restored before the selection is applied to it.
        if (line->text() != ToQt(text_)) line->setText(ToQt(text_));
        if (selLength_ > 0) {
            if (line->selectionStart() != selStart_ || line->selectedText().size() != selLength_)
                line->setSelection(selStart_, selLength_);
        } else if (line->hasSelectedText() || line->cursorPosition() != selStart_) {
            line->setCursorPosition(selStart_);
        }
    }
    combo->setMaxVisibleItems(std::max(1, dropDownCount_));
}

// ---- List boxes ----

namespace {

// Rows of the one height the control computes with, so that what it reckons (the item at a
// point, an item's rectangle, the rows a height holds) is what is drawn.
class ListRowDelegate : public QStyledItemDelegate {
public:
    ListRowDelegate(const TControl* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}
    int RowHeight() const { return height_; }
    void SetRowHeight(int height) { height_ = height; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Until a height is set, Qt's own row height is used.
        if (height_ > 0) size.setHeight(height_);
        return size;
    }
    // The current row shows the keyboard's dotted frame while the list has the focus and its
    // window shows where the focus is.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        if (!view || index != view->currentIndex() || !ShowsKeyboardFocus(owner_)) return;
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(QPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        // A one pixel pen paints one pixel beyond the rectangle's size, so it is made one smaller
        // to keep the frame inside the row.
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }

private:
    int height_ = 0;  // set at the first show
    const TControl* owner_;  // the list box; the widget goes first
};

// A list with no current row shows the keyboard's frame round its whole view instead.
class FocusFramedList : public QListWidget {
public:
    explicit FocusFramedList(const TControl* owner) : owner_(owner) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        QListWidget::paintEvent(event);
        if (currentIndex().isValid() || !ShowsKeyboardFocus(owner_)) return;
        QPainter painter(viewport());
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        painter.drawRect(viewport()->rect().adjusted(1, 1, -2, -2));
    }

private:
    const TControl* owner_;  // the list box; the widget goes first
};

}  // namespace

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner) {
    color_ = clWindow;
    items_ = std::make_unique<TControlItems>([this](TControlItems::Change c, int i) { ItemsChanged(c, i); });
    auto* list = new FocusFramedList(this);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setItemDelegate(new ListRowDelegate(this, list));
    // The rows follow the font: a new size is a new row height.
    Font().OnChange = [this](TObject*) { SyncView(); };
    AttachView(this, list);
    ViewLink v = LinkOf(this);
    // The items lie on the viewport, which gets the pointer events: presses,
    // moves, releases and double-clicks reach the mouse entry points from there.
    list->viewport()->installEventFilter(v.data());
    // Items changed between BeginUpdate and EndUpdate show once, at the end.
    items_->SetEndUpdateListener([this] { SyncView(); });
    QObject::connect(list, &QListWidget::itemPressed, list, [this, v, list](QListWidgetItem* item) {
        int row = list->row(item);
        TShiftState shift = ShiftOf(QApplication::keyboardModifiers());
        // The signal names only the item, so the pointer is looked up to tell a press on the check
        // box, the first 18 pixels of the row, from one on the text.
        QPoint pos = list->viewport()->mapFromGlobal(QCursor::pos());
        bool onBox = dynamic_cast<TCheckListBox*>(this) && pos.x() >= 0 && pos.x() < 18;
        FromQt(v, [&] {
            if (onBox) static_cast<TCheckListBox*>(this)->UserToggleCheck(row);
            else UserSelect(row, shift);
        });
        // The widget has already changed its selection by its own rules; the control's state is
        // shown in its place.
        if (Alive(v)) SyncView();
    });
}

TCustomListBox::~TCustomListBox() = default;

void TCustomListBox::ItemsChanged(TControlItems::Change change, int index) {
    // Three arrays run parallel to the items: selection, check state and enabled flag. They are
    // adjusted first, before any early return, because SyncView and the other methods index them
    // by item.
    switch (change) {
        case TControlItems::Change::Cleared:
            // Sized by the present count rather than emptied, because sorting reports Cleared too
            // while the items remain. Selections and check marks are lost in both cases.
            selected_.assign(static_cast<size_t>(items_->Count()), 0);
            state_.assign(static_cast<size_t>(items_->Count()), 0);
            itemEnabled_.assign(static_cast<size_t>(items_->Count()), 1);
            itemIndex_ = -1;
            break;
        case TControlItems::Change::Inserted:
            selected_.insert(selected_.begin() + index, 0);
            state_.insert(state_.begin() + index, 0);
            itemEnabled_.insert(itemEnabled_.begin() + index, 1);
            // With item 2 current, an insertion at 2 makes it 3, so the same item stays current.
            if (itemIndex_ >= index) ++itemIndex_;
            break;
        case TControlItems::Change::Deleted:
            selected_.erase(selected_.begin() + index);
            state_.erase(state_.begin() + index);
            itemEnabled_.erase(itemEnabled_.begin() + index);
            // With item 2 current, deleting item 0 makes it 1; deleting item 2 leaves none.
            if (itemIndex_ == index) itemIndex_ = -1;
            else if (itemIndex_ > index) --itemIndex_;
            break;
        default: break;
    }
    // Inside a batch only the arrays follow; the view is rebuilt once by the end-update listener.
    if (items_->UpdateCount() != 0) return;
    // The view shows objects only through the items' styles, which may follow any of them.
    if (OnItemStyle) {
        SyncView();
        return;
    }
    if (change == TControlItems::Change::Object) return;
    // One line added to a view that shows all the others: only that line is added to the view,
    // so that filling a long list line by line does not rebuild the view every time.
    auto* list = WidgetAs<QListWidget>(this);
    if (change == TControlItems::Change::Inserted && list && list->count() == items_->Count() - 1) {
        QSignalBlocker block(list);
        list->insertItem(index, ToQt(items_->Get(index)));
        QListWidgetItem* item = list->item(index);
        if (dynamic_cast<TCheckListBox*>(this)) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        item->setSelected(false);
        // NoUpdate moves the current row without letting Qt select it.
        if (itemIndex_ >= 0) list->setCurrentRow(itemIndex_, QItemSelectionModel::NoUpdate);
        return;
    }
    SyncView();
}

void TCustomListBox::SetItemIndex(int index) {
    if (index < -1 || index >= items_->Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    // With single selection the array mirrors the current item. With multiple selection the
    // current item moves and the selected ones stay.
    if (!multiSelect_) {
        std::fill(selected_.begin(), selected_.end(), 0);
        if (index >= 0) selected_[static_cast<size_t>(index)] = 1;
    }
    SyncView();
}

bool TCustomListBox::Selected(int index) const {
    if (index < 0 || index >= items_->Count()) throw rtl::EListError(u"List index out of bounds");
    return multiSelect_ ? selected_[static_cast<size_t>(index)] != 0 : index == itemIndex_;
}

void TCustomListBox::SetSelected(int index, bool selected) {
    if (index < 0 || index >= items_->Count()) throw rtl::EListError(u"List index out of bounds");
    if (!multiSelect_) {
        // In a single selection list, deselecting an item that is not current changes nothing.
        SetItemIndex(selected ? index : (index == itemIndex_ ? -1 : itemIndex_));
        return;
    }
    selected_[static_cast<size_t>(index)] = selected;
    SyncView();
}

int TCustomListBox::SelCount() const {
    // A single selection list has no count and reports -1.
    if (!multiSelect_) return -1;
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

void TCustomListBox::SetMultiSelect(bool m) {
    multiSelect_ = m;
    // Switching the mode in either direction keeps only the current item selected.
    std::fill(selected_.begin(), selected_.end(), 0);
    if (itemIndex_ >= 0) selected_[static_cast<size_t>(itemIndex_)] = 1;
    SyncView();
}

void TCustomListBox::SetSorted(bool sorted) { items_->SetSorted(sorted); }

void TCustomListBox::ClearSelection() {
    std::fill(selected_.begin(), selected_.end(), 0);
    // With multiple selection the current item stays although nothing is selected any more.
    if (!multiSelect_) itemIndex_ = -1;
    SyncView();
}

void TCustomListBox::SelectAll() {
    if (!multiSelect_) return;
    std::fill(selected_.begin(), selected_.end(), 1);
    SyncView();
}

int TCustomListBox::ItemAtPos(TPoint p, bool existing) const {
    // With rows 13 high and item 2 at the top, y = 30 gives 2 + 30 / 13 = 4.
    int index = topIndex_ + p.Y / ItemHeight();
    // The sign is tested because division rounds toward zero: y = -5 would otherwise give the top
    // row. A miss gives -1 or the item count, as `existing` asks.
    if (index < items_->Count() && p.Y >= 0) return index;
    return existing ? -1 : items_->Count();
}

TRect TCustomListBox::ItemRect(int index) const {
    // Items above the top one get a negative y, which DefaultContextPoint uses to see that a row
    // is out of view.
    int y = (index - topIndex_) * ItemHeight();
    return Rect(0, y, Width(), y + ItemHeight());
}

void TCustomListBox::UserSelect(int index, TShiftState shift) {
    if (!EnabledChain() || !Showing()) return;
    if (index < 0 || index >= items_->Count()) return;
    if (CanFocus() && !Focused()) SetFocus();
    if (multiSelect_) {
        // Shift selects the range between the anchor and the row and leaves the anchor where it
        // is. From anchor 3, Shift on 6 selects 3 to 6, and Shift on 1 then selects 1 to 3.
        if ((shift & ssShift) && extendedSelect_ && anchor_ >= 0) {
            std::fill(selected_.begin(), selected_.end(), 0);
            for (int i = std::min(anchor_, index); i <= std::max(anchor_, index); ++i) selected_[static_cast<size_t>(i)] = 1;
        } else if ((shift & ssCtrl) || !extendedSelect_) {
            // One row is toggled and the rest stay, either with Ctrl or, without extended
            // selection, on every click.
            selected_[static_cast<size_t>(index)] ^= 1;
            anchor_ = index;
        } else {
            std::fill(selected_.begin(), selected_.end(), 0);
            selected_[static_cast<size_t>(index)] = 1;
            anchor_ = index;
        }
        itemIndex_ = index;
    } else {
        itemIndex_ = index;
        std::fill(selected_.begin(), selected_.end(), 0);
        selected_[static_cast<size_t>(index)] = 1;
    }
    SyncView();
    // Fired last, so the handler reads the new selection.
    rtl::Fire(OnClick, this);
}

void TCustomListBox::KeyDownDefault(uint16_t& key, TShiftState shift) {
    int next = itemIndex_;
    switch (key) {
        case VK_DOWN: next = itemIndex_ + 1; break;
        case VK_UP: next = itemIndex_ - 1; break;
        case VK_HOME: next = 0; break;
        case VK_END: next = items_->Count() - 1; break;
        default: return;
    }
    key = 0;
    // From no current item, Down gives 0. A move past either end or to the same row selects
    // nothing, though the key is used up. Of the modifiers only Shift is passed on, so Ctrl with
    // an arrow does not toggle a row.
    if (next >= 0 && next < items_->Count() && next != itemIndex_) UserSelect(next, shift & ssShift);
}

TPoint TCustomListBox::DefaultContextPoint() const {
    if (itemIndex_ < 0) return TWinControl::DefaultContextPoint();
    const TRect row = ItemRect(itemIndex_);
    // A current row that is scrolled out of view gives no useful point, so the inherited one is
    // used.
    if (row.Bottom <= 0 || row.Top >= ClientHeight()) return TWinControl::DefaultContextPoint();
    return TPoint{std::min(row.Left + 20, std::max(ClientWidth() - 1, 0)), (row.Top + row.Bottom) / 2};
}

TSize TCustomListBox::NaturalSize(int) const { return {121, 97}; }

int TCustomListBox::ItemHeight() const {
    const int size = std::max(Font().Size(), 1);
    // Scales 13 pixels at font size 8 and rounds up by adding 7 before the division: size 10 gives
    // 137 / 8 = 17 and size 12 gives 163 / 8 = 20. Smaller fonts stay at 13.
    return std::max(13, (13 * size + 7) / 8);
}

void TCustomListBox::SetBorderStyle(TFormBorderStyle style) {
    if (style == borderStyle_) return;
    borderStyle_ = style;
    SyncView();
}

TFontStyles TCustomListBox::ItemStyle(int index) {
    // The handler starts from the list's own style and may change it; without a handler or with an
    // index outside the list the style stays as it is.
    TFontStyles style = Font().Style();
    if (OnItemStyle && index >= 0 && index < items_->Count()) OnItemStyle(this, index, style);
    return style;
}

void TCustomListBox::SyncView() {
    TWinControl::SyncView();
    auto* list = WidgetAs<QListWidget>(this);
    if (!list) return;
    QSignalBlocker block(list);
    // The view is refilled only when a text or the count differs, so a mere change of selection
    // keeps its items.
    bool same = list->count() == items_->Count();
    for (int i = 0; same && i < items_->Count(); ++i) same = list->item(i)->text() == ToQt(items_->Get(i));
    if (!same) {
        list->clear();
        for (int i = 0; i < items_->Count(); ++i) list->addItem(ToQt(items_->Get(i)));
    }
    list->setSelectionMode(multiSelect_ ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    list->setFrameShape(borderStyle_ == bsNone ? QFrame::NoFrame : QFrame::StyledPanel);
    if (auto* rows = dynamic_cast<ListRowDelegate*>(list->itemDelegate()); rows && rows->RowHeight() != ItemHeight()) {
        // The delegate cannot announce a new height by itself, so the list has to lay out its
        // items again.
        rows->SetRowHeight(ItemHeight());
        list->setUniformItemSizes(true);
        list->doItemsLayout();
    }
    bool checks = dynamic_cast<TCheckListBox*>(this) != nullptr;
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        item->setSelected(multiSelect_ ? selected_[static_cast<size_t>(i)] != 0 : i == itemIndex_);
        if (OnItemStyle) {
            // A fresh copy of the list's font is used for each item, so one item's style does not
            // carry over to the next.
            TFont font;
            font.Assign(Font());
            font.SetStyle(ItemStyle(i));
            item->setFont(ToQtFont(font));
        }
        if (checks) {
            uint8_t s = state_[static_cast<size_t>(i)];
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(s == cbChecked ? Qt::Checked : s == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
        }
    }
    if (itemIndex_ >= 0) list->setCurrentRow(itemIndex_, QItemSelectionModel::NoUpdate);
}

TCheckBoxState TCheckListBox::State(int index) const {
    if (index < 0 || index >= items_->Count()) throw rtl::EListError(u"List index out of bounds");
    return static_cast<TCheckBoxState>(state_[static_cast<size_t>(index)]);
}

void TCheckListBox::SetState(int index, TCheckBoxState state) {
    if (index < 0 || index >= items_->Count()) throw rtl::EListError(u"List index out of bounds");
    state_[static_cast<size_t>(index)] = static_cast<uint8_t>(state);
    SyncView();
}

bool TCheckListBox::ItemEnabled(int index) const { return itemEnabled_.at(static_cast<size_t>(index)) != 0; }

void TCheckListBox::SetItemEnabled(int index, bool enabled) {
    itemEnabled_.at(static_cast<size_t>(index)) = enabled;
    SyncView();
}

void TCheckListBox::UserToggleCheck(int index) {
    if (!EnabledChain() || !Showing() || index < 0 || index >= items_->Count() || !ItemEnabled(index)) return;
    uint8_t& s = state_[static_cast<size_t>(index)];
    // The cycle is the same as in TCheckBox: grayed comes after checked only with allowGrayed_,
    // and goes back to unchecked.
    s = s == cbUnchecked ? cbChecked : (s == cbChecked && allowGrayed_) ? cbGrayed : cbUnchecked;
    SyncView();
    rtl::Fire(OnClickCheck, this);  // at press
    UserSelect(index, 0);           // OnClick at release
}

void TCheckListBox::KeyUpDefault(uint16_t& key, TShiftState) {
    if (key == VK_SPACE && itemIndex_ >= 0) {
        key = 0;
        UserToggleCheck(itemIndex_);
    }
}

void TCheckListBox::SyncView() { TCustomListBox::SyncView(); }

// ---- Group boxes ----

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TWinControl(owner) {
    tabStop_ = false;
    AttachView(this, new QGroupBox());
}

// Leaves 12 pixels at the top and 2 on the other sides: a box of 100 by 60 gives the area from 2,
// 12 to 98, 58.
TRect TCustomGroupBox::LayoutArea() const { return Rect(2, 12, width_ - 2, height_ - 2); }

void TCustomGroupBox::SyncView() {
    TWinControl::SyncView();
    if (auto* box = WidgetAs<QGroupBox>(this)) box->setTitle(ToQt(DisplayCaption(caption_)));
}

TRadioGroup::TRadioGroup(TComponent* owner) : TCustomGroupBox(owner) {
    items_ = std::make_unique<TControlItems>([this](TControlItems::Change, int) { ItemsChanged(); });
}

TRadioGroup::~TRadioGroup() {
    buttons_.clear();  // freed as children
}

void TRadioGroup::ItemsChanged() {
    // While this is set the buttons' OnClick handlers do nothing, so remaking them and checking
    // the chosen one is not reported as the user's choice.
    rebuilding_ = true;
    for (TRadioButton* b : buttons_) b->Free();
    buttons_.clear();
    for (int i = 0; i < items_->Count(); ++i) {
        auto* b = new TRadioButton(nullptr);
        b->SetTag(-1);  // the group's items are the program's texts, never localised
        b->SetCaption(items_->Get(i));
        b->SetParent(this);
        // Each handler keeps its index by value. That stays right because every change of the
        // items frees all buttons and makes new ones.
        b->OnClick = [this, i](TObject*) {
            if (!rebuilding_ && itemIndex_ != i) {
                itemIndex_ = i;
                rtl::Fire(TControl::OnClick, this);
            }
        };
        buttons_.push_back(b);
    }
    // A choice beyond the end of the new list is dropped before it is used as an index.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    if (itemIndex_ >= 0) buttons_[static_cast<size_t>(itemIndex_)]->SetChecked(true);
    rebuilding_ = false;
    RequestLayout();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index < -1 || index >= items_->Count()) index = -1;
    if (index == itemIndex_) return;
    itemIndex_ = index;
    // Checking and unchecking the buttons would fire their handlers, so they are silenced and the
    // group fires OnClick once at the end.
    rebuilding_ = true;
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->SetChecked(static_cast<int>(i) == index);
    rebuilding_ = false;
    rtl::Fire(TControl::OnClick, this);
}

void TRadioGroup::SetColumns(int c) {
    columns_ = std::max(1, c);
    RequestLayout();
}

TRadioButton* TRadioGroup::Buttons(int index) const { return buttons_.at(static_cast<size_t>(index)); }

void TRadioGroup::UserPick(int index) {
    if (index < 0 || index >= static_cast<int>(buttons_.size())) return;
    // Goes through the button, so its checks for enabled and showing apply, and the group's index
    // and OnClick follow from the button's handler.
    buttons_[static_cast<size_t>(index)]->UserClick();
}

}  // namespace plat::ui
