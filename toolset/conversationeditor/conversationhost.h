// What the conversation editor window asks of the main window. The main window installs itself
// in g_pConversationHost while it exists; with none installed nothing is marked modified and no
// speaker tags of an area are offered.
#pragma once

class TGITFile;

class ConversationHost {
public:
    virtual ~ConversationHost() = default;
    // Sets the open module's modified mark; called after every successful save.
    virtual void SetModified() = 0;
    // The instance file of the area being viewed; null when no area is shown.
    virtual TGITFile* GetViewedInstanceFile() = 0;
};

// The main window; null without one.
extern ConversationHost* g_pConversationHost;

// The calls through g_pConversationHost.
namespace conversationhost {
void SetModified();
TGITFile* GetViewedInstanceFile();
}  // namespace conversationhost
