// Places a container's children: aligned bands, explicit positions, then flow rows.
#include <algorithm>
#include <vector>

#include "plat/ui/comctrls.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/stdctrls.h"
#include "ui_internal.h"

namespace plat::ui {

namespace {

// Pixels left free around the block of flow rows. The measuring functions and Layout both use it,
// so a change here moves requested sizes and placements together.
constexpr int kMargin = 8;
constexpr int kGap = 6;
// Upper limit for the label column as a share of the row, so long labels cannot squeeze out the
// controls beside them. A 400 px row gives labels at most 160 px.
constexpr int kMaxLabelPercent = 40;

// An explicit width or height wins over the natural one, separately for each dimension.
// NaturalSize is asked only when at least one of them is free, with available as the width hint.
TSize Wanted(const TControl* c, int available) {
    TSize n = (c->ExplicitWidth() && c->ExplicitHeight()) ? TSize{} : c->NaturalSize(available);
    if (c->ExplicitWidth()) n.cx = c->BoundsRectNoLayout().Width();
    if (c->ExplicitHeight()) n.cy = c->BoundsRectNoLayout().Height();
    return n;
}

// Flow children are the ones left over by the other two passes of Layout: no alignment and no
// explicit left. Hidden ones drop out, so they leave no hole in the rows.
bool IsFlowChild(const TControl* c) {
    return c->Visible() && c->Align() == alNone && !c->ExplicitLeft();
}

struct Row {
    enum Kind { Single, Labelled, Buttons } kind = Single;
    TControl* label = nullptr;    // Labelled rows
    std::vector<TControl*> items;  // left to right
    int height = 0;
    bool stretch = false;
};

// The limit of 32 px tells a small button that belongs to the field before it from an ordinary
// push button, which gets a button row.
bool IsNarrowButton(const TControl* c) {
    if (c->Flow() != FlowKind::Button) return false;
    return Wanted(c, 0).cx <= 32;
}

// Decides whether a control continues the row of the flow child just before it. An up-down joins
// only when its associate is exactly that child. A narrow button joins after a non-button only, so
// of two narrow buttons behind an edit the first joins and the second starts a button row.
bool JoinsPrevious(const TControl* c, const TControl* prev) {
    if (!prev) return false;
    if (c->FlowJoin()) return true;
    if (auto* ud = dynamic_cast<const TUpDown*>(c)) return static_cast<const TControl*>(ud->Associate()) == prev;
    return IsNarrowButton(c) && prev->Flow() != FlowKind::Button;
}

// Groups the flow children into rows in one pass over the container's control order, so that order
// decides the rows. The rows hold plain pointers to the children and are rebuilt for every
// measurement or layout.
std::vector<Row> BuildRows(const TWinControl* container) {
    std::vector<TControl*> flow;
    for (int i = 0; i < container->ControlCount(); ++i)
        if (IsFlowChild(container->Controls(i))) flow.push_back(container->Controls(i));
    std::vector<Row> rows;
    TControl* prev = nullptr;
    for (size_t i = 0; i < flow.size(); ++i) {
        TControl* c = flow[i];
        // Joining is tested before the label and button rules, so a label marked with FlowJoin
        // lands in the current row instead of opening a labelled one.
        if (!rows.empty() && JoinsPrevious(c, prev)) {
            rows.back().items.push_back(c);
            prev = c;
            continue;
        }
        FlowKind k = c->Flow();
        // A label takes the next control as its partner unless that is a label too. A wrapping
        // label, a label before another label and a label at the end get a row of their own.
        if (k == FlowKind::Label && i + 1 < flow.size() && flow[i + 1]->Flow() != FlowKind::Label &&
            !(dynamic_cast<const TCustomLabel*>(c) && static_cast<const TCustomLabel*>(c)->WordWrap())) {
            Row r;
            r.kind = Row::Labelled;
            r.label = c;
            // The increment consumes the partner here, so the loop does not place it a second
            // time.
            r.items.push_back(flow[++i]);
            rows.push_back(r);
            prev = flow[i];
            continue;
        }
        // Consecutive buttons share a row. The test on prev matters when something else has joined
        // a button row: the next button then starts a new row.
        if (k == FlowKind::Button && !rows.empty() && rows.back().kind == Row::Buttons && prev &&
            prev->Flow() == FlowKind::Button) {
            rows.back().items.push_back(c);
            prev = c;
            continue;
        }
        Row r;
        r.kind = k == FlowKind::Button ? Row::Buttons : Row::Single;
        r.items.push_back(c);
        rows.push_back(r);
        prev = c;
    }
    return rows;
}

// Tells which controls take the free width of their row. An explicit width turns this off, and
// kinds not listed, such as buttons, keep their natural width.
bool Fills(const TControl* c) {
    switch (c->Flow()) {
        case FlowKind::Edit: case FlowKind::Stretch: case FlowKind::Container: case FlowKind::Check:
        case FlowKind::Label: case FlowKind::Other:
            return !c->ExplicitWidth();
        default:
            return false;
    }
}

int NaturalWidth(const TControl* c) { return Wanted(c, 0).cx; }

// The column is as wide as the widest label of a labelled row, up to the limit. With a 300 px row
// the limit is 120, so a widest label of 90 gives 90 and one of 150 gives 120.
int LabelColumn(const std::vector<Row>& rows, int rowWidth) {
    int widest = 0;
    for (const Row& r : rows)
        if (r.kind == Row::Labelled) widest = std::max(widest, Wanted(r.label, rowWidth).cx);
    return std::min(widest, rowWidth * kMaxLabelPercent / 100);
}

int ItemHeight(const TControl* c, int width) {
    // A check control without an explicit height counts as 17 px here, whatever its natural height
    // is.
    if (c->Flow() == FlowKind::Check && !c->ExplicitHeight()) return 17;
    return Wanted(c, width).cy;
}

// Gives each row the height of its tallest item or label. Items of a labelled row are measured at
// the width beside the label: a 384 px row with a 90 px column leaves 288. The stretch mark is set
// here, and Layout needs it to share out spare height.
void MeasureRows(std::vector<Row>& rows, int rowWidth, int labelColumn) {
    for (Row& r : rows) {
        int h = 0;
        int itemWidth = r.kind == Row::Labelled ? rowWidth - labelColumn - kGap : rowWidth;
        for (TControl* c : r.items) {
            h = std::max(h, ItemHeight(c, itemWidth));
            if (c->Flow() == FlowKind::Stretch && !c->ExplicitHeight()) r.stretch = true;
        }
        if (r.label) h = std::max(h, Wanted(r.label, labelColumn).cy);
        r.height = h;
    }
}

// Whether a trailing button row is the dialog button row: at the end of a form or a bottom panel.
bool IsDialogButtonRow(const TWinControl* container) {
    return container->Is<TCustomForm>() || container->Align() == alBottom;
}

}  // namespace

// Left and right bands stand side by side, so their widths add up. Everything else competes for
// the widest place, with explicitly positioned children counting by their right edge.
int LayoutEngine::ContentWidth(const TWinControl* container) {
    int widest = 0;
    int aligned = 0;
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* c = container->Controls(i);
        if (!c->Visible()) continue;
        if (c->Align() == alLeft || c->Align() == alRight) aligned += NaturalWidth(c);
        else if (c->Align() != alNone) widest = std::max(widest, NaturalWidth(c));
        else if (c->ExplicitLeft()) widest = std::max(widest, c->BoundsRectNoLayout().Right);
    }
    std::vector<Row> rows = BuildRows(container);
    int labelWidest = 0;
    // No row width is known yet, so the label column is the widest label without the percentage
    // limit. A 60 px label with a 100 px edit asks for 60 + 6 + 100 + 16 = 182 px.
    for (const Row& r : rows)
        if (r.kind == Row::Labelled) labelWidest = std::max(labelWidest, Wanted(r.label, 0).cx);
    for (const Row& r : rows) {
        int w = 0;
        if (r.kind == Row::Labelled) w = labelWidest + kGap;
        for (size_t k = 0; k < r.items.size(); ++k) w += NaturalWidth(r.items[k]) + (k ? kGap : 0);
        widest = std::max(widest, w + 2 * kMargin);
    }
    return widest + aligned;
}

// Computes the height needed at a given width: the aligned children's heights and the flow rows
// add up. Explicit children have fixed places, so they only raise the result to their lowest
// bottom edge.
int LayoutEngine::ContentHeight(const TWinControl* container, int width) {
    int aligned = 0;
    int explicitBottom = 0;
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* c = container->Controls(i);
        if (!c->Visible()) continue;
        if (c->Align() == alTop || c->Align() == alBottom) aligned += Wanted(c, width).cy;
        else if (c->Align() == alClient || c->Align() == alLeft || c->Align() == alRight)
            aligned += Wanted(c, width).cy;
        else if (c->ExplicitLeft()) explicitBottom = std::max(explicitBottom, c->BoundsRectNoLayout().Bottom);
    }
    std::vector<Row> rows = BuildRows(container);
    int flow = 0;
    if (!rows.empty()) {
        int rowWidth = std::max(width - 2 * kMargin, 1);
        MeasureRows(rows, rowWidth, LabelColumn(rows, rowWidth));
        // One gap is taken off in advance because the loop adds one after the last row too. Rows
        // of 21 and 25 px give 10 + 27 + 31 = 68, which is 8 + 21 + 6 + 25 + 8.
        flow = 2 * kMargin - kGap;
        for (const Row& r : rows) flow += r.height + kGap;
    }
    return std::max(aligned + flow, explicitBottom);
}

// Works in a fixed order: aligned children shrink the area, explicit ones are placed against the
// whole area, and flow rows fill what the bands left over. Only then are nested containers laid
// out, because they need their final rectangles.
void LayoutEngine::Layout(TWinControl* container) {
    TRect area = container->LayoutArea();
    // 1. Aligned children take bands of the remaining area.
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        // The order of alignments decides who gets the corners. In a 300 x 200 area a 30 px top
        // band takes the full width, an 80 px left band then gets 170 px of height, and the client
        // child gets 220 x 170. Within one alignment the control order counts, so the first top
        // child is the uppermost.
        for (int i = 0; i < container->ControlCount(); ++i) {
            TControl* c = container->Controls(i);
            if (!c->Visible() || c->Align() != align) continue;
            int w = area.Width(), h = area.Height();
            if (align == alTop || align == alBottom) h = c->ExplicitHeight() ? c->height_ : c->NaturalSize(w).cy;
            if (align == alLeft || align == alRight) w = c->ExplicitWidth() ? c->width_ : c->NaturalSize(0).cx;
            TRect r;
            switch (align) {
                case alTop: r = Bounds(area.Left, area.Top, w, h); area.Top += h; break;
                case alBottom: r = Bounds(area.Left, area.Bottom - h, w, h); area.Bottom -= h; break;
                case alLeft: r = Bounds(area.Left, area.Top, w, h); area.Left += w; break;
                case alRight: r = Bounds(area.Right - w, area.Top, w, h); area.Right -= w; break;
                // The client child does not reduce the area, so several client children get the
                // same rectangle.
                default: r = area; break;
            }
            c->PlaceByLayout(r);
        }
    }
    // 2. Explicit children keep their place; anchors keep right and bottom distances.
    TRect client = container->LayoutArea();
    for (int i = 0; i < container->ControlCount(); ++i) {
        TControl* c = container->Controls(i);
        // Hidden explicit children are not skipped, so their anchors keep following the container
        // while they are out of sight.
        if (c->Align() != alNone || !c->ExplicitLeft()) continue;
        if (!c->ExplicitWidth() || !c->ExplicitHeight()) {
            TSize n = c->NaturalSize(client.Width());
            if (!c->ExplicitWidth()) c->width_ = n.cx;
            if (!c->ExplicitHeight()) c->height_ = n.cy;
        }
        // An auto-sized label follows its text (a wrapping one keeps its width).
        if (auto* label = dynamic_cast<TCustomLabel*>(c); label && label->AutoSize()) {
            // This replaces even an explicit size, and it has to come before the anchors are
            // captured, because the captured distances depend on the final width and height.
            TSize n = label->NaturalSize(c->width_);
            if (!label->WordWrap()) c->width_ = n.cx;
            c->height_ = n.cy;
        }
        // The first pass records the distances to the right and bottom edges, later ones apply
        // them. With a client width of 300, left 200 and width 80 the right distance is 20. At 400
        // px akRight alone moves left to 300, while akLeft with akRight keeps left and widens the
        // child to 180.
        if (!c->anchorsCaptured_) {
            c->anchorRight_ = client.Width() - (c->left_ + c->width_);
            c->anchorBottom_ = client.Height() - (c->top_ + c->height_);
            c->anchorsCaptured_ = true;
        } else {
            TAnchors a = c->Anchors();
            if (a & akRight) {
                if (a & akLeft) c->width_ = client.Width() - c->anchorRight_ - c->left_;
                else c->left_ = client.Width() - c->anchorRight_ - c->width_;
            }
            if (a & akBottom) {
                if (a & akTop) c->height_ = client.Height() - c->anchorBottom_ - c->top_;
                else c->top_ = client.Height() - c->anchorBottom_ - c->height_;
            }
        }
        c->PlaceByLayout(c->BoundsRectNoLayout());
    }
    // 3. Flow children in rows.
    std::vector<Row> rows = BuildRows(container);
    if (!rows.empty()) {
        int rowWidth = std::max(area.Width() - 2 * kMargin, 1);
        int labelColumn = LabelColumn(rows, rowWidth);
        MeasureRows(rows, rowWidth, labelColumn);
        int used = 2 * kMargin - kGap;
        int stretchRows = 0;
        for (const Row& r : rows) {
            used += r.height + kGap;
            if (r.stretch) ++stretchRows;
        }
        int leftover = std::max(0, area.Height() - used);
        int y = area.Top + kMargin;
        for (size_t ri = 0; ri < rows.size(); ++ri) {
            Row& r = rows[ri];
            if (r.stretch && stretchRows > 0) {
                // Dividing by the stretch rows still to come hands out the rounding rest as well:
                // 10 spare pixels over three rows become 3, 3 and 4.
                int extra = leftover / stretchRows;
                leftover -= extra;
                --stretchRows;
                r.height += extra;
            }
            int x = area.Left + kMargin;
            int right = area.Left + kMargin + rowWidth;
            if (r.kind == Row::Buttons) {
                // Starting at minus one gap cancels the gap after the last button, so two 75 px
                // buttons make 156.
                int total = -kGap;
                for (TControl* c : r.items) total += NaturalWidth(c) + kGap;
                // Only the last row moves to the right end; earlier button rows start at the left
                // margin.
                if (ri + 1 == rows.size() && IsDialogButtonRow(container)) x = right - total;
                for (TControl* c : r.items) {
                    int w = NaturalWidth(c);
                    c->PlaceByLayout(Bounds(x, y + (r.height - Wanted(c, w).cy) / 2, w, Wanted(c, w).cy));
                    x += w + kGap;
                }
            } else {
                if (r.label) {
                    int lh = Wanted(r.label, labelColumn).cy;
                    // The label is centred in the first 21 px at most, so beside a tall memo it
                    // stands level with the first line: a 13 px label starts 4 px down.
                    r.label->PlaceByLayout(Bounds(x, y + (std::min(r.height, 21) - lh) / 2, labelColumn, lh));
                    x += labelColumn + kGap;
                }
                // Items after the first keep their natural width at the right end.
                int tail = 0;
                for (size_t k = 1; k < r.items.size(); ++k) tail += NaturalWidth(r.items[k]) + kGap;
                TControl* first = r.items.front();
                // The first item takes or is limited to what the label and tail leave. In a 300 px
                // row with a 90 px label column and a 25 px button, 204 px remain, the tail needs
                // 31 and the edit gets 173.
                int firstWidth = Fills(first) ? right - x - tail : std::min(NaturalWidth(first), right - x - tail);
                int fh = first->Flow() == FlowKind::Stretch && !first->ExplicitHeight() ? r.height
                                                                                        : ItemHeight(first, firstWidth);
                first->PlaceByLayout(Bounds(x, y, firstWidth, fh));
                x += firstWidth + kGap;
                for (size_t k = 1; k < r.items.size(); ++k) {
                    TControl* c = r.items[k];
                    int w = NaturalWidth(c);
                    const int h = std::min(ItemHeight(c, w), r.height);
                    // A label joined to the row stands level with the row's own label.
                    const int top = c->Flow() == FlowKind::Label ? y + (std::min(r.height, 21) - h) / 2 : y;
                    c->PlaceByLayout(Bounds(x, top, w, h));
                    x += w + kGap;
                }
            }
            y += r.height + kGap;
        }
    }
    // Children lay out their own children inside the rectangles they got.
    for (int i = 0; i < container->ControlCount(); ++i)
        if (auto* wc = dynamic_cast<TWinControl*>(container->Controls(i))) {
            // The dirty mark is cleared before the recursion, so a mark set while the child is
            // being laid out is not wiped here.
            wc->inLayout_ = true;
            wc->layoutDirty_ = false;
            Layout(wc);
            wc->inLayout_ = false;
        }
    container->LayoutDone();
}

}  // namespace plat::ui
