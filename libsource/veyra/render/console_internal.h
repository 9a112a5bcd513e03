#pragma once

// Console pieces shared by the holders, the table and the tests.

#include "veyra/render/console.h"

namespace console_internal {

char* ReplyBuffer();
void SetReply(const char* format, ...) __attribute__((format(printf, 1, 2)));
int TableCount();
ConsoleFunc* TableEntry(int index);
bool InScript();

// The number parsers behind the variable holders, like scanf's "%d" and "%f"
// (leading white space, a number, anything after it ignored) but locale-free;
// a number out of range counts as no number.
bool ParseInt(const char*& text, int& out);
bool ParseFloat(const char*& text, float& out);

}  // namespace console_internal
