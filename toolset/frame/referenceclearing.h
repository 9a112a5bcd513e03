// Clearing every reference to a conversation or a script before it is deleted from the module:
// placed objects of every area (the open area's own in memory), blueprints of the work folder,
// module and area event scripts and conversation nodes. Runs without a window.
#pragma once
#include <functional>

#include "exobase/exostring.h"

class TIFO;
class TInstanceViewerLink;

// Told of a file whose references could not be cleared: the step's kind of file and its name.
using ReferenceClearingFailure = std::function<void(const CExoString& file)>;

struct ReferenceClearingScope {
    CExoString WorkFolder;                   // Windows form, no trailing backslash
    TIFO* ModuleInfo = nullptr;              // the module information in memory; not owned
    TInstanceViewerLink* Viewer = nullptr;   // the current viewer, whose area stays in memory
    ReferenceClearingFailure Failed;         // may be empty
};

// Names compare ignoring case. Every creature, door and placeable blueprint of the work folder
// is written back, changed or not; the instance files are written where something changed.
void ClearConversationReferences(const CExoString& name, const ReferenceClearingScope& scope);

// In order: module events, area events (the open area's marked modified in its viewer, other
// areas written to the work folder), placed objects, blueprints and conversations; files are
// written only where a field was cleared. A step that breaks off skips the later steps; false
// then.
bool ClearScriptReferences(const CExoString& name, const ReferenceClearingScope& scope);
