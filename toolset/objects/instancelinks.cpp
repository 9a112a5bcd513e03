/*
 * Holds the main window pointer and looks up the current viewer through it.
 */
#include "objects/instancelinks.h"

TInstanceFrameLink* g_pInstanceFrame = nullptr;

TInstanceViewerLink* CurrentInstanceViewer() {
    return g_pInstanceFrame != nullptr ? g_pInstanceFrame->GetCurrentViewer() : nullptr;
}
