/*
 * Checks the global pointer on every call, so callers may use both functions while no host is
 * installed.
 */
#include "conversationeditor/conversationhost.h"

ConversationHost* g_pConversationHost = nullptr;

namespace conversationhost {

void SetModified() {
    if (g_pConversationHost) g_pConversationHost->SetModified();
}

TGITFile* GetViewedInstanceFile() { return g_pConversationHost ? g_pConversationHost->GetViewedInstanceFile() : nullptr; }

}  // namespace conversationhost
