// Which tab of a page control lies under a point, for tab menus that act on the tab clicked.
#pragma once

#include "plat/ui/types.h"

namespace plat::ui {

class TPageControl;

// The index of the page whose tab lies under the client point of the page control; -1 when
// the point is on no tab.
int IndexOfTabAt(const TPageControl& pages, int x, int y);

// The part of the page's tab a click reaches, in the page control's client coordinates: clipped
// to the tab bar and clear of its scroll buttons; empty when none of it is shown.
TRect ShownTabRect(const TPageControl& pages, int index);

// Whether the page's tab shows whole: inside the tab bar and clear of its scroll buttons.
bool TabShownWhole(const TPageControl& pages, int index);

}  // namespace plat::ui
