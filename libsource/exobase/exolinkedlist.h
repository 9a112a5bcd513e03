// CExoLinkedList: a doubly linked list of element pointers behind a typed
// wrapper. The list owns its nodes, never the elements.
#pragma once

#include <cstdint>

struct CExoLinkedListNode {
    CExoLinkedListNode* pPrev = nullptr;
    CExoLinkedListNode* pNext = nullptr;
    void* pObject = nullptr;  // not owned
};

// A node pointer, which serves the caller as a position; null is "no position".
using CExoLinkedListPosition = CExoLinkedListNode*;

class CExoLinkedListInternal {
public:
    CExoLinkedListInternal() = default;
    ~CExoLinkedListInternal();
    CExoLinkedListInternal(const CExoLinkedListInternal&) = delete;
    CExoLinkedListInternal& operator=(const CExoLinkedListInternal&) = delete;

    CExoLinkedListPosition AddHead(void* object);
    CExoLinkedListPosition AddTail(void* object);
    // Null position: nothing added, null returned.
    CExoLinkedListPosition AddBefore(void* object, CExoLinkedListPosition position);
    void* GetAtPos(CExoLinkedListPosition position) const;
    // Moves `position` on and returns that node's element; null (and a null
    // position) past the end.
    void* GetNext(CExoLinkedListPosition& position) const;
    void* GetPrev(CExoLinkedListPosition& position) const;
    // Unlinks and frees the node; returns its element.
    void* Remove(CExoLinkedListPosition position);
    void* RemoveHead();

    CExoLinkedListNode* pHead = nullptr;
    CExoLinkedListNode* pTail = nullptr;
    uint32_t nCount = 0;
};

template <class T>
class CExoLinkedList {
public:
    CExoLinkedList() : m_pcExoLinkedListInternal(new CExoLinkedListInternal) {}
    ~CExoLinkedList() { delete m_pcExoLinkedListInternal; }
    CExoLinkedList(const CExoLinkedList&) = delete;
    CExoLinkedList& operator=(const CExoLinkedList&) = delete;

    CExoLinkedListPosition GetHeadPos() const { return m_pcExoLinkedListInternal->pHead; }
    CExoLinkedListPosition GetTailPos() const { return m_pcExoLinkedListInternal->pTail; }
    T* GetHead() const {
        return m_pcExoLinkedListInternal->pHead
                   ? static_cast<T*>(m_pcExoLinkedListInternal->pHead->pObject)
                   : nullptr;
    }
    uint32_t Count() const { return m_pcExoLinkedListInternal->nCount; }
    bool IsEmpty() const { return m_pcExoLinkedListInternal->nCount == 0; }

    CExoLinkedListPosition AddHead(T* object) { return m_pcExoLinkedListInternal->AddHead(object); }
    CExoLinkedListPosition AddTail(T* object) { return m_pcExoLinkedListInternal->AddTail(object); }
    CExoLinkedListPosition AddBefore(T* object, CExoLinkedListPosition position) {
        return m_pcExoLinkedListInternal->AddBefore(object, position);
    }
    T* GetAtPos(CExoLinkedListPosition position) const {
        return static_cast<T*>(m_pcExoLinkedListInternal->GetAtPos(position));
    }
    T* GetNext(CExoLinkedListPosition& position) const {
        return static_cast<T*>(m_pcExoLinkedListInternal->GetNext(position));
    }
    T* GetPrev(CExoLinkedListPosition& position) const {
        return static_cast<T*>(m_pcExoLinkedListInternal->GetPrev(position));
    }
    T* Remove(CExoLinkedListPosition position) {
        return static_cast<T*>(m_pcExoLinkedListInternal->Remove(position));
    }
    T* RemoveHead() { return static_cast<T*>(m_pcExoLinkedListInternal->RemoveHead()); }

    CExoLinkedListInternal* m_pcExoLinkedListInternal;  // owned
};
