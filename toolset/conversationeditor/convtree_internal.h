// Helpers shared by the conversation frame's sources.
#pragma once
#include "conversationeditor/fraconversationtree.h"
#include "exobase/exostring.h"
#include "plat/rtl/sysutils.h"
#include "services/krtoptions.h"

namespace conversationtree {

// The editor's settings, or defaults while there are none (tests, tools).
TKRTOptions& Settings();
plat::ui::UString Wide(const CExoString& text);
CExoString Ansi(const plat::ui::UString& text);

}  // namespace conversationtree
