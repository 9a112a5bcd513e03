// What the main window gives the conversation editor: the modified mark after a save (through the
// shared SetModified) and the instance file of the area being viewed for its speaker tags.
#include "frame/frame.h"
#include "objects/instancelinks.h"

TGITFile* TfrmFrame::GetViewedInstanceFile() {
    TInstanceViewerLink* viewer = GetCurrentViewer();
    return viewer != nullptr ? viewer->GetInstanceFile() : nullptr;
}
