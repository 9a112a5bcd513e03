// Editing the conversation of the one selected creature, door or placeable.
#include "objects/creatureinstance.h"
#include "objects/doorinstance.h"
#include "objects/placeableinstance.h"
#include "viewer/viewerarea.h"
#include "viewer/viewerframelink.h"

bool TfrmViewerArea::EditConversation() {
    if (SelectionList.size() != 1) return false;
    TKRBase* object = SelectionList.front();
    CResRef* conversation = nullptr;
    if (auto* creature = dynamic_cast<TKRCreatureInstance*>(object)) conversation = &creature->Conversation;
    else if (auto* door = dynamic_cast<TKRDoorInstance*>(object)) conversation = &door->Conversation;
    else if (auto* placeable = dynamic_cast<TKRPlaceableInstance*>(object)) conversation = &placeable->Conversation;
    if (conversation == nullptr || FrameLink == nullptr) return false;
    const CExoString chosen = FrameLink->OpenConversationEditor(CExoString(*conversation));
    // Only a conversation other than the one named marks the area: looking at it changes nothing.
    if (!chosen.IsEmpty() && !(CResRef(chosen) == *conversation)) {
        *conversation = CResRef(chosen);
        SetModified(true);
    }
    return true;
}
