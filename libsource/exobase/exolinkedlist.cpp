/*
 * Links, walks and unlinks the nodes of a list of untyped pointers, which the typed wrapper casts
 * back. The add methods and Remove keep pHead, pTail and nCount in step, with both ends null
 * exactly when the list is empty. A position is the node itself, so it holds until that node is
 * removed. A null position, or RemoveHead on an empty list, is reported through AssertHook and
 * yields null.
 */
#include "exobase/exolinkedlist.h"

#include "exobase/exodebug.h"

CExoLinkedListInternal::~CExoLinkedListInternal() {
    CExoLinkedListNode* node = pHead;
    while (node) {
        // Read before the delete, because the link goes with the node.
        CExoLinkedListNode* next = node->pNext;
        delete node;
        node = next;
    }
}

CExoLinkedListPosition CExoLinkedListInternal::AddHead(void* object) {
    auto* node = new CExoLinkedListNode{nullptr, pHead, object};
    if (pHead)
        pHead->pPrev = node;
    else
        pTail = node;
    pHead = node;
    ++nCount;
    return node;
}

CExoLinkedListPosition CExoLinkedListInternal::AddTail(void* object) {
    auto* node = new CExoLinkedListNode{pTail, nullptr, object};
    if (pTail)
        pTail->pNext = node;
    else
        pHead = node;
    pTail = node;
    ++nCount;
    return node;
}

CExoLinkedListPosition CExoLinkedListInternal::AddBefore(void* object, CExoLinkedListPosition position) {
    if (!position) {
        CExoDebug::AssertHook(__FILE__, __LINE__, "null position");
        return nullptr;
    }
    // The new node has a successor, so pTail never changes here; pHead moves only when the insert
    // is before the head.
    auto* node = new CExoLinkedListNode{position->pPrev, position, object};
    if (position->pPrev)
        position->pPrev->pNext = node;
    else
        pHead = node;
    position->pPrev = node;
    ++nCount;
    return node;
}

void* CExoLinkedListInternal::GetAtPos(CExoLinkedListPosition position) const {
    if (!position) {
        CExoDebug::AssertHook(__FILE__, __LINE__, "null position");
        return nullptr;
    }
    return position->pObject;
}

void* CExoLinkedListInternal::GetNext(CExoLinkedListPosition& position) const {
    if (!position) {
        CExoDebug::AssertHook(__FILE__, __LINE__, "null position");
        return nullptr;
    }
    // The step comes before the read: from A in A, B, C the calls give B, C, then null. The
    // starting element must be read with GetAtPos or GetHead.
    position = position->pNext;
    return position ? position->pObject : nullptr;
}

void* CExoLinkedListInternal::GetPrev(CExoLinkedListPosition& position) const {
    if (!position) {
        CExoDebug::AssertHook(__FILE__, __LINE__, "null position");
        return nullptr;
    }
    position = position->pPrev;
    return position ? position->pObject : nullptr;
}

void* CExoLinkedListInternal::Remove(CExoLinkedListPosition position) {
    if (!position) {
        CExoDebug::AssertHook(__FILE__, __LINE__, "null position");
        return nullptr;
    }
    if (position->pPrev)
        position->pPrev->pNext = position->pNext;
    else
        pHead = position->pNext;
    if (position->pNext)
        position->pNext->pPrev = position->pPrev;
    else
        pTail = position->pPrev;
    // Saved before the node is freed. The caller's position dangles afterwards, so a loop must
    // step on before it removes.
    void* object = position->pObject;
    delete position;
    --nCount;
    return object;
}

void* CExoLinkedListInternal::RemoveHead() {
    if (!pHead) {
        CExoDebug::AssertHook(__FILE__, __LINE__, "empty list");
        return nullptr;
    }
    return Remove(pHead);
}
