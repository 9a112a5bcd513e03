// Small text helpers of the item forms: talk-table texts and conversions to the widget layer.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exostring.h"
#include "plat/rtl/sysutils.h"

// The text of a StrRef from the main talk table; false when the table lacks it or it is empty.
bool FetchEditorText(uint32_t strRef, CExoString& text);
plat::rtl::UString ItemWide(const CExoString& text);
plat::rtl::UString ItemWide(const std::string& text);
std::string ItemAnsi(const plat::rtl::UString& text);
