#include "plat/ui/layoutfaults.h"

#include "plat/rtl/sysutils.h"
#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"
#include "plat/ui/tabhit.h"

namespace plat::ui {

namespace {

std::string NameOf(const TControl& control) {
    return control.Name().empty() ? control.ClassName() + " \"" + rtl::ToAnsi(control.Caption()) + "\"" : control.Name();
}

std::string Span(const TRect& r) {
    return "(" + std::to_string(r.Left) + ".." + std::to_string(r.Right) + ", " + std::to_string(r.Top) + ".." +
           std::to_string(r.Bottom) + ")";
}

// Where a label's text is drawn: its box, narrowed to the text's width as its alignment places it.
TRect TextRect(const TCustomLabel& label) {
    const TRect box = label.BoundsRect();
    if (label.WordWrap()) return box;
    const int width = label.NaturalSize(0).cx;
    if (width >= box.Width()) return box;
    TRect text = box;
    if (label.Alignment() == taRightJustify) {
        text.Left = box.Right - width;
    } else if (label.Alignment() == taCenter) {
        text.Left = box.Left + (box.Width() - width) / 2;
        text.Right = text.Left + width;
    } else {
        text.Right = box.Left + width;
    }
    return text;
}

bool HasText(const TControl& control) {
    const auto* label = dynamic_cast<const TCustomLabel*>(&control);
    return !label || !label->Caption().empty();
}

// The part of the control a person sees: a label's text, any other control's box.
TRect SeenRect(const TControl& control) {
    const auto* label = dynamic_cast<const TCustomLabel*>(&control);
    return label ? TextRect(*label) : control.BoundsRect();
}

void CheckChildren(const TWinControl& parent, std::vector<std::string>& faults) {
    std::vector<const TControl*> shown;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* child = parent.Controls(i);
        if (child->Showing() && child->Width() > 0 && child->Height() > 0) shown.push_back(child);
    }
    for (const TControl* child : shown) {
        const auto* label = dynamic_cast<const TCustomLabel*>(child);
        if (!label || label->Caption().empty()) continue;
        const TRect box = label->BoundsRect();
        const TSize text = label->NaturalSize(box.Width());
        if (!label->WordWrap() && text.cx > box.Width() && !label->AutoSize())
            faults.push_back(NameOf(*child) + "'s text is " + std::to_string(text.cx) + " px wide in a box of " +
                             std::to_string(box.Width()));
        if (label->WordWrap() && text.cy > box.Height())
            faults.push_back(NameOf(*child) + "'s text is " + std::to_string(text.cy) + " px high in a box of " +
                             std::to_string(box.Height()));
    }
    // A check box's or radio button's caption beside its mark, cut off at its right edge.
    for (const TControl* child : shown) {
        if (!child->Is<TCheckBox>() && !child->Is<TRadioButton>()) continue;
        const int needed = child->NaturalSize(0).cx;
        if (!child->Caption().empty() && needed > child->Width())
            faults.push_back(NameOf(*child) + "'s caption needs " + std::to_string(needed) + " px in a box of " +
                             std::to_string(child->Width()));
    }
    // A tab that shows only in part, or under the tab bar's scroll buttons, is one a person may
    // not find.
    if (const auto* pages = dynamic_cast<const TPageControl*>(&parent))
        for (int i = 0; i < pages->PageCount(); ++i)
            if (pages->Pages(i)->TabVisible() && !TabShownWhole(*pages, i))
                faults.push_back("the tab \"" + rtl::ToAnsi(pages->Pages(i)->Caption()) + "\" of " + NameOf(parent) +
                                 " does not show whole");
    // A control running out of its parent is cut off there; a scroll box scrolls to it instead.
    if (!parent.Is<TScrollBox>()) {
        const TRect client{0, 0, parent.ClientWidth(), parent.ClientHeight()};
        for (const TControl* child : shown) {
            const TRect r = SeenRect(*child);
            if (r.Left < client.Left || r.Top < client.Top || r.Right > client.Right || r.Bottom > client.Bottom)
                faults.push_back(NameOf(*child) + " " + Span(r) + " runs out of " + NameOf(parent) + " " +
                                 Span(client));
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (!HasText(*shown[i])) continue;
        for (size_t j = i + 1; j < shown.size(); ++j) {
            if (!HasText(*shown[j])) continue;
            const TRect a = SeenRect(*shown[i]), b = SeenRect(*shown[j]);
            if (a.Intersects(b))
                faults.push_back(NameOf(*shown[i]) + " " + Span(a) + " overlaps " + NameOf(*shown[j]) + " " + Span(b));
        }
    }
    for (const TControl* child : shown)
        if (const auto* container = dynamic_cast<const TWinControl*>(child)) CheckChildren(*container, faults);
}

}  // namespace

std::vector<std::string> LayoutFaults(const TWinControl& root) {
    std::vector<std::string> faults;
    CheckChildren(root, faults);
    return faults;
}

}  // namespace plat::ui
