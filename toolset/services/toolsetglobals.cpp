/*
 * Defines the single program-wide record, starting with its members' default values.
 */
#include "services/toolsetglobals.h"

TToolsetGlobals ToolsetGlobals;
