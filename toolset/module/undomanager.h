// The program's one undo manager: an undo stack and a redo stack of user actions with a depth
// limit, and a change notification called with the bound data after every push, undo, redo
// and reset. The depth limit is kept at 1 or more, so a push never drops the action it adds.
#pragma once
#include <cstdint>
#include <vector>

#include "module/useraction.h"

template <class Data>
class TCommand {
public:
    using Notification = void (*)(Data* data);

    TCommand(Data* data, int32_t depth) : m_pData(data), m_nDepth(depth < 1 ? 1 : depth) {}
    // Every undo action, then every redo action, each newest first.
    ~TCommand() {
        DestroyNewestFirst(m_lUndo);
        DestroyNewestFirst(m_lRedo);
    }
    TCommand(const TCommand&) = delete;
    TCommand& operator=(const TCommand&) = delete;

    // Destroys both stacks' actions, binds the data and the depth (below 1 counts as 1) and
    // notifies. Clear is the same operation under its other name.
    void Reset(Data* data, int32_t depth) {
        DestroyNewestFirst(m_lUndo);
        DestroyNewestFirst(m_lRedo);
        m_pData = data;
        m_nDepth = depth < 1 ? 1 : depth;
        Notify();
    }
    void Clear(Data* data, int32_t depth) { Reset(data, depth); }
    // Destroys both stacks' actions and notifies; the data and the depth stay.
    void Reset() {
        DestroyNewestFirst(m_lUndo);
        DestroyNewestFirst(m_lRedo);
        Notify();
    }
    void Clear() { Reset(); }

    // Takes ownership of the action: on top of the undo stack, the oldest dropped beyond the
    // depth, the redo stack destroyed oldest first.
    void Push(TUserAction* action) {
        m_lUndo.push_back(action);
        if (static_cast<int64_t>(m_lUndo.size()) > m_nDepth) {
            delete m_lUndo.front();
            m_lUndo.erase(m_lUndo.begin());
        }
        m_lUndo.shrink_to_fit();
        for (TUserAction* redone : m_lRedo) delete redone;
        m_lRedo.clear();
        Notify();
    }

    // Nothing, and no notification, on an empty stack.
    void Undo() {
        if (m_lUndo.empty()) return;
        TUserAction* action = m_lUndo.back();
        m_lUndo.pop_back();
        m_lUndo.shrink_to_fit();
        m_lRedo.push_back(action);
        action->Replay(false);
        Notify();
    }
    void Redo() {
        if (m_lRedo.empty()) return;
        TUserAction* action = m_lRedo.back();
        m_lRedo.pop_back();
        m_lRedo.shrink_to_fit();
        m_lUndo.push_back(action);
        action->Replay(true);
        Notify();
    }

    int32_t GetUndoCount() const { return static_cast<int32_t>(m_lUndo.size()); }
    int32_t GetRedoCount() const { return static_cast<int32_t>(m_lRedo.size()); }
    int32_t GetDepth() const { return m_nDepth; }
    Data* GetData() const { return m_pData; }
    // The newest action of the undo stack; null when it is empty.
    TUserAction* GetNewestUndo() const { return m_lUndo.empty() ? nullptr : m_lUndo.back(); }
    void SetNotification(Notification notification) { m_pNotification = notification; }

private:
    static void DestroyNewestFirst(std::vector<TUserAction*>& stack) {
        while (!stack.empty()) {
            TUserAction* action = stack.back();
            stack.pop_back();
            delete action;
        }
    }
    void Notify() {
        if (m_pNotification != nullptr) m_pNotification(m_pData);
    }

    Data* m_pData = nullptr;  // not owned
    int32_t m_nDepth = 1;
    std::vector<TUserAction*> m_lUndo;  // owned; oldest first
    std::vector<TUserAction*> m_lRedo;  // owned; newest last
    Notification m_pNotification = nullptr;
};

class TArea;

// The one undo manager of the program: made by the main window (tests make their own); null
// until then, and area operations that record skip the manager while it is null.
extern TCommand<TArea>* g_pUndoManager;
