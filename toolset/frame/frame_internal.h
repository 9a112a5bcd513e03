// Shared by the main window's source files.
#pragma once
#include "services/localize.h"

inline constexpr int kContentsDesignWidth = 201;
inline constexpr int kPaletteDesignWidth = 219;
inline constexpr int kFrameLocalizationRows = 111;

// Caption, short hint and long hint StrRefs of the main window, by Tag.
extern const LocalizationEntry kFrameLocalization[kFrameLocalizationRows];
