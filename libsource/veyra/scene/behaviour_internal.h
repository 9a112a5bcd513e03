#pragma once

// Pieces shared by the behaviour kinds.

#include "veylist/safepointer.h"

class CVeyBehavior;
class CVeyObject;
struct Gob;

namespace behaviour_internal {

// True when the line's first word (up to a blank, tab, carriage return or
// line feed) is the keyword, in any case.
bool IsCommand(const char* line, const char* keyword);
// The text after the keyword's length.
const char* CommandValue(const char* line, const char* keyword);

// True while the owner lives and still has this behaviour.
bool StillOwns(const SafePointer<CVeyObject>& owner, Gob* ownerObject, const CVeyBehavior* behaviour);

}  // namespace behaviour_internal
