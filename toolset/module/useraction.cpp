/*
 * Runs and frees the step pairs of a user action. Redo walks the list forwards and undo backwards:
 * with pairs A and B, redo runs A then B, and undo runs B then A.
 */
#include "module/useraction.h"

#include <cstddef>

#include "module/undomanager.h"

TCommand<TArea>* g_pUndoManager = nullptr;

TUserAction::~TUserAction() {
    while (!m_lSteps.empty()) RemoveStep(GetStepCount() - 1);
}

void TUserAction::AddStep(TFuncP* undo, TFuncP* redo) { m_lSteps.push_back({undo, redo}); }

void TUserAction::Replay(bool redo) {
    if (redo) {
        for (int32_t i = 0; i < GetStepCount(); ++i) RunStep(true, i);
    } else {
        for (int32_t i = GetStepCount() - 1; i >= 0; --i) RunStep(false, i);
    }
}

void TUserAction::RunStep(bool redo, int32_t index) {
    if (index < 0 || index >= GetStepCount()) return;
    TFuncP* step = redo ? m_lSteps[static_cast<size_t>(index)].m_pRedo : m_lSteps[static_cast<size_t>(index)].m_pUndo;
    if (step != nullptr) step->Call();
}

void TUserAction::RemoveStep(int32_t index) {
    if (index < 0 || index >= GetStepCount()) return;
    // Copied out and erased before the deletes, so the list never holds a pointer to a freed step.
    TUserStepPair pair = m_lSteps[static_cast<size_t>(index)];
    m_lSteps.erase(m_lSteps.begin() + index);
    delete pair.m_pUndo;
    delete pair.m_pRedo;
}
