// Undo and redo: records replay their removed and inserted texts. A record
// whose rows a programmatic edit took away is replayed only inside the
// current text: deletions are cut to the text's end, insertions below the
// last row are skipped, and the caret and selection are clamped into it.
#include "sedit/seditmodel.h"

void TSEditModel::ClampToText(TSEditPoint& start, TSEditPoint& end) const {
    const int last = GetLineCount() - 1;
    start.Y = std::clamp(start.Y, 0, last);
    start.X = std::max(start.X, 0);
    if (end.Y > last) end = {GetLineLength(last) - 1, last};
    end.Y = std::max(end.Y, start.Y);
    end.X = std::max(end.X, -1);
}

TSEditPoint TSEditModel::ClampInsertPoint(TSEditPoint p) const {
    return {std::max(p.X, 0), p.Y};
}

void TSEditModel::ReplayUndo(TSEditDiff& r) {
    if (r.Kind == dkInsert || r.Kind == dkReplace) DeleteText(r.InsertedStart, r.InsertedEnd);
    if (r.Kind == dkDelete || r.Kind == dkReplace) InsertTextAtRowCol(&r.RemovedLines, ClampInsertPoint(r.RemovedStart));
}

void TSEditModel::ReplayRedo(TSEditDiff& r) {
    if (r.Kind == dkDelete || r.Kind == dkReplace) {
        DeleteText(r.RemovedStart, r.RemovedEnd);
        SetCaretXY(r.InsertedStart);
    }
    if (r.Kind == dkInsert || r.Kind == dkReplace) {
        InsertTextAtRowCol(&r.InsertedLines, ClampInsertPoint(r.InsertedStart));
        SetCaretXY({r.InsertedEnd.X == -1 ? 0 : r.InsertedEnd.X + 1, r.InsertedEnd.Y});
    }
}

void TSEditModel::EditUndo() {
    TSEditDiff* r = history_.Current();
    history_.StepBack();
    if (!r) return;
    ReplayUndo(*r);
    while (history_.Current() && !history_.Current()->ClosesGroup) {
        r = history_.Current();
        history_.StepBack();
        ReplayUndo(*r);
    }
    SetCaretXY(r->CaretBefore);
    FinishReplay(r->Kind == dkDelete || r->Kind == dkReplace, r->RemovedStart, r->RemovedEnd);
}

// After a replay: the text is modified, the caret shown, and the replayed range selected when
// it restored text spanning more than one character.
void TSEditModel::FinishReplay(bool restoredText, TSEditPoint start, TSEditPoint end) {
    modified_ = true;
    FireChange();
    DisplayCaretAfterEdit();
    ScrollToCaret();
    CalculateGutterColumns();
    if (restoredText && CoversMoreThanOneCharacter(start, end)) {
        ClampToText(start, end);
        SetSelection(start, end, true);
    } else {
        ClearSelection();
    }
    selectionSettled_ = true;
    PaintIfOutOfDate();
}

void TSEditModel::EditRedo() {
    TSEditDiff* r = history_.StepForward();
    if (!r) return;
    ReplayRedo(*r);
    while (!r->ClosesGroup) {
        r = history_.StepForward();
        if (!r) return;
        ReplayRedo(*r);
    }
    FinishReplay(r->Kind == dkInsert || r->Kind == dkReplace, r->InsertedStart, r->InsertedEnd);
}
