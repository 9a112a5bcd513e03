// Which tab of a page control lies under a point, for tab menus that act on the tab clicked.
#pragma once

namespace plat::ui {

class TPageControl;

// The index of the page whose tab lies under the client point of the page control; -1 when
// the point is on no tab.
int IndexOfTabAt(const TPageControl& pages, int x, int y);
// The centre of the tab of a page in screen pixels; false when its tab is not shown.
bool TabCentreOnScreen(const TPageControl& pages, int index, int& x, int& y);

}  // namespace plat::ui
