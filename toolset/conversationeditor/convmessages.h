// The notifications a conversation tree frame sends, synchronously, to the window named in its
// options. The first parameter is the frame unless noted.
#pragma once
#include <cstdint>

inline constexpr uint32_t WM_CONV_NODEREMOVED = 1327;  // second: 1 for a cut, 0 for a delete
inline constexpr uint32_t WM_CONV_SAVE = 1328;
inline constexpr uint32_t WM_CONV_SELECT = 1330;       // second: data of the selected node or null
inline constexpr uint32_t WM_CONV_CLOSE = 1331;
inline constexpr uint32_t WM_CONV_BOOKMARK = 1332;     // first: the selected tree node
