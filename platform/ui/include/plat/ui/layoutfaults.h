// Layout faults a person sees on a form: a label whose text runs out of its box, a check box's
// caption cut off, a label's text under another control, two controls on top of each other, a
// control cut off by its parent (outside a scroll box), and a page's tab that does not show whole.
#pragma once
#include <string>
#include <vector>

#include "plat/ui/controls.h"

namespace plat::ui {

// One line per fault among the controls showing below `root`, each parent's children compared
// with each other (of a page control's pages only the active one shows). A label counts by its
// text, not its box; a label without text is left out. A line names the controls and their
// places, e.g. "lPhenotype (288..341, 127..139) overlaps cbPhenotype (340..442, 124..145)".
std::vector<std::string> LayoutFaults(const TWinControl& root);

}  // namespace plat::ui
