// The step list beside a wizard's pages: one row per step with its state mark, indented by its
// nesting depth, the current step highlighted. The frame shows only what its owner tells it.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "plat/ui/forms.h"
#include "plat/ui/grids.h"
#include "plat/ui/imglist.h"

// One step of the list.
struct TProgressState {
    int32_t Id = -1;        // unique within the list
    int32_t ParentId = -1;  // -1 for a top-level step
    int32_t State = 0;      // 1 green check, 2 red cross, 3 yellow exclamation, else no mark
    int32_t Depth = 0;      // 0 for a top-level step, the parent's depth + 1 for a child
};

// Step states with a mark.
inline constexpr int32_t kStepNone = 0;
inline constexpr int32_t kStepDone = 1;
inline constexpr int32_t kStepMissing = 2;
inline constexpr int32_t kStepUnseen = 3;

// Pixels each level of nesting moves a row's mark and caption to the right.
inline constexpr int kStepIndent = 20;

class TfraProgress : public plat::ui::TFrame {
    PLAT_CLASS(TfraProgress, plat::ui::TFrame)
public:
    explicit TfraProgress(plat::rtl::TComponent* owner);
    ~TfraProgress() override;

    // Appends a step. An id another step has takes NextFreeStepId; a parent no step has makes
    // the step top-level. Returns the id the step got.
    int32_t AddStep(const plat::ui::UString& caption, int32_t id, int32_t parentId);
    void Clear();
    // An id no step has changes nothing.
    void SetStepState(int32_t id, int32_t state);
    // 0 when no step has the id.
    int32_t GetStepState(int32_t id) const;
    // Makes the step's row the grid's current row; an id no step has changes nothing.
    void SelectStep(int32_t id);
    // The row of the first step with the id; -1 when none.
    int32_t IndexOfStep(int32_t id) const;
    // -1 for a row outside the list.
    int32_t StepIdAt(int32_t row) const;
    // 0 when no step has the id.
    int32_t GetStepDepth(int32_t id) const;
    // The lowest id 0, 1, 2, ... no step has.
    int32_t NextFreeStepId() const;
    int32_t StepCount() const { return static_cast<int32_t>(Captions.size()); }
    plat::ui::UString StepCaption(int32_t row) const;
    void UpdateGrid();
    void FreeStates();

    void FrameResize(plat::rtl::TObject* sender);
    void dgMainDrawCell(plat::rtl::TObject* sender, int col, int row, plat::ui::TRect rect,
                        plat::ui::TGridDrawState state);

    plat::ui::TDrawGrid* dgMain;
    plat::ui::TImageList* ilMain;

private:
    std::vector<plat::ui::UString> Captions;
    std::vector<std::unique_ptr<TProgressState>> States;
};
