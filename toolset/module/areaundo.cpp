// The area's side of the undo manager: recording edits, and the tile history that parks tiles
// taken out by edits so that replayed steps put the very same objects back.
#include <algorithm>

#include "module/area.h"
#include "module/areatile.h"
#include "module/areaviewerlink.h"
#include "module/undomanager.h"

void TArea::NotifyUndoChange(TArea* area) {
    if (area == nullptr || area->m_pViewer == nullptr || g_pUndoManager == nullptr) return;
    area->m_pViewer->UpdateUndoRedo(g_pUndoManager->GetUndoCount(), g_pUndoManager->GetRedoCount());
}

void TArea::RecordAction(TUserAction* action) {
    if (action == nullptr) return;
    PurgeRedoTiles();
    if (m_pViewer != nullptr) m_pViewer->DeletePendingInstances();
    TrimTileHistory();
    if (g_pUndoManager == nullptr) {
        // Nothing keeps it; edits may still append to it, so it lives until the next one.
        m_pUnrecordedAction.reset(action);
        return;
    }
    g_pUndoManager->Push(action);
    if (m_pViewer != nullptr) m_pViewer->SetUndoPosition(g_pUndoManager->GetUndoCount());
}

TUserAction* TArea::NewestAction() {
    if (g_pUndoManager == nullptr) return nullptr;
    if (g_pUndoManager->GetUndoCount() == 0) g_pUndoManager->Push(new TUserAction);
    return g_pUndoManager->GetNewestUndo();
}

void TArea::DestroyParkedTile(TAreaTile* tile) {
    if (tile == nullptr) return;
    if (TAreaGroup* group = tile->m_pGroup) {
        auto found = std::find(m_lGroups.begin(), m_lGroups.end(), group);
        if (found != m_lGroups.end()) m_lGroups.erase(found);
        delete group;
    }
    if (m_pTileSelection != nullptr)
        m_pTileSelection->erase(std::remove(m_pTileSelection->begin(), m_pTileSelection->end(), tile),
                                m_pTileSelection->end());
    delete tile;
}

void TArea::AgePool(std::vector<TAreaTile*>& pool, bool destroyAtLimit, int32_t depth) {
    for (size_t i = pool.size(); i-- > 0;) {
        TAreaTile* tile = pool[i];
        tile->IncMark();
        const bool dies = destroyAtLimit ? tile->GetMark() >= depth : tile->GetMark() > depth;
        if (!dies) continue;
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(i));
        DestroyParkedTile(tile);
    }
}

void TArea::TrimTileHistory() {
    if (m_pViewer != nullptr) m_pViewer->TrimHistory();
    const int32_t depth = g_pUndoManager != nullptr ? g_pUndoManager->GetDepth() : 1;
    AgePool(m_lUnplacedTiles, false, depth);
    AgePool(m_lReplacedTiles, true, depth);
}

void TArea::RewindTileHistory() {
    if (m_pViewer != nullptr) m_pViewer->RewindHistory();
    for (size_t i = m_lReplacedTiles.size(); i-- > 0;)
        if (m_lReplacedTiles[i]->GetMark() > 0) m_lReplacedTiles[i]->DecMark();
}

void TArea::PurgeRedoTiles() {
    while (!m_lRedoTiles.empty()) {
        TAreaTile* tile = m_lRedoTiles.back();
        m_lRedoTiles.pop_back();
        DestroyParkedTile(tile);
    }
}

void TArea::UndoWithHistory() {
    if (g_pUndoManager == nullptr) return;
    const int32_t before = g_pUndoManager->GetUndoCount();
    g_pUndoManager->Undo();
    if (g_pUndoManager->GetUndoCount() < before) RewindTileHistory();
}

void TArea::RedoWithHistory() {
    // Aging the parked tiles with nothing to redo could destroy a tile an undo step still needs.
    if (g_pUndoManager == nullptr || g_pUndoManager->GetRedoCount() == 0) return;
    TrimTileHistory();
    g_pUndoManager->Redo();
}
