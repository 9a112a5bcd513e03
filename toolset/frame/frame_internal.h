// Shared by the main window's source files.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exostring.h"
#include "services/localize.h"

class TfrmFrame;

namespace plat::ui { class TWinControl; }

inline constexpr int kContentsDesignWidth = 201;
inline constexpr int kPaletteDesignWidth = 219;
inline constexpr int kFrameLocalizationRows = 111;
// The override folders as resource sources, in the order they are added: the one added last
// (the user's) is searched first.
inline constexpr const char* kOverrideSources[] = {"OVERRIDEINSTALL:", "OVERRIDELOCINSTALL:", "OVERRIDE:"};

// Caption, short hint and long hint StrRefs of the main window, by Tag.
extern const LocalizationEntry kFrameLocalization[kFrameLocalizationRows];
// After the table: every action, menu item and tool button without a long hint of its own gets
// its short hint or its caption as one.
void GiveCommandsLongHints(TfrmFrame& frame);

// The text of a string, "" for none.
std::string ModuleText(const CExoString& text);
// The folder an alias names, with its trailing backslash; a leading ".\" stands for the current directory.
std::string ModuleAliasFolder(const char* alias);
// A box that hides the preview window, its text given and its caption from the talk table.
inline constexpr int64_t kNoCaption = -1;
int FrameBox(plat::ui::TWinControl* owner, const CExoString& text, int64_t captionStrRef, unsigned flags);
