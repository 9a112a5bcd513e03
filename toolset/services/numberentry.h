// Number entry in plain edit boxes: a box reads its value on entering and
// clamps it on leaving, falling back to the value read on entering when its
// text is no number. The handlers take the edit box as the event's sender, so
// they can be installed directly as OnEnter, OnExit, OnChange and OnKeyDown.
#pragma once
#include <cstdint>

#include "exobase/exostring.h"
#include "plat/ui/types.h"

namespace plat::rtl { class TObject; }

// ToolsetGlobals.LastInteger := the text of an exact TEdit or TMaskEdit read
// as a decimal integer; other senders are ignored.
void GetMaskEditInteger(plat::rtl::TObject* sender);
// ToolsetGlobals.LastFloat := the text of an exact TEdit or TMaskEdit as a
// number, or 0 when it is none.
void GetMaskEditFloat(plat::rtl::TObject* sender);
// Clamps an exact TEdit's number into [min, max], writes it back and returns
// it; any other sender returns LastInteger (LastFloat) unchanged.
int32_t ClampEditInteger(plat::rtl::TObject* sender, int32_t min, int32_t max);
float ClampEditFloat(plat::rtl::TObject* sender, int decimals, float min, float max);
// ClampEditInteger into 0..100 without moving the caret.
void ClampEditPercent(plat::rtl::TObject* sender);
// Enter in an edit or masked edit box runs the box's own OnExit handler.
void EditEnterKeyDown(plat::rtl::TObject* sender, uint16_t& key, plat::ui::TShiftState shift);
// Keeps only digits and '-' in an edit or masked edit box.
void FilterEditIntegerText(plat::rtl::TObject* sender);

// value / 10^decimals in fixed notation, single precision, 7 significant digits.
CExoString FixedToString(int32_t value, int decimals);
// A float in fixed notation with `decimals` digits, 7 significant digits.
CExoString FloatToFixedString(float value, int decimals);
// Nearest integer, halves upward: floor(x + 0.5).
int32_t RoundHalfUp(double x);
// The number a "%f" scan reads from the start of the text, else `def`.
float ParseFloat(const CExoString& text, float def);
// The leading decimal integer of a text as atoi reads it, saturated to 32 bits.
int32_t LeadingInteger(const CExoString& text);
