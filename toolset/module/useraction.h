// One undoable edit as the designer sees it (a brush stroke, a replacement, a resize): an
// ordered list of step pairs, each an undo step and a redo step. A step is a bound call that
// owns its argument values; either step of a pair may be null and is then skipped.
#pragma once
#include <cstdint>
#include <vector>

#include "services/funcp.h"

struct TUserStepPair {
    TFuncP* m_pUndo = nullptr;  // owned
    TFuncP* m_pRedo = nullptr;  // owned
};

class TUserAction {
public:
    TUserAction() = default;
    // Destroys every pair, newest first.
    ~TUserAction();
    TUserAction(const TUserAction&) = delete;
    TUserAction& operator=(const TUserAction&) = delete;

    // Takes ownership of both steps.
    void AddStep(TFuncP* undo, TFuncP* redo);
    // Redo: every redo step from the first pair to the last; undo: every undo step from the
    // last pair to the first. The list stays as it is.
    void Replay(bool redo);
    // Nothing for an index outside the list or a null step.
    void RunStep(bool redo, int32_t index);
    // Destroys the pair at the index and takes it out; nothing for an index outside the list.
    void RemoveStep(int32_t index);
    int32_t GetStepCount() const { return static_cast<int32_t>(m_lSteps.size()); }

    std::vector<TUserStepPair> m_lSteps;
};
