// A window with a 3-D preview of its own implements PreviewIdleOwner, so that a dialog it opens
// which takes the application's idle handler over can give the handler back to it when it closes.
#pragma once

class PreviewIdleOwner {
public:
    virtual ~PreviewIdleOwner() = default;
    // Puts this window's preview animation back as the application's idle handler.
    virtual void RestartPreviewIdle() = 0;
};
