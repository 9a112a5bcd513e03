// The search behind the find dialog: placed objects of chosen kinds in one area or every area
// of the open module, made from a blueprint and carrying a tag, items found in the inventories
// and containers that hold them. Nothing searched is changed or saved.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "exobase/exostring.h"

class TGITFile;
class TKRObject;

// One result: the object's area, blueprint and tag, and where it stands in its area.
class TFindObject {
public:
    virtual ~TFindObject() = default;
    CResRef Area;
    CResRef Template;
    CExoString Tag;
    // Only to recognise the same object again during one search; not owned, and stale once the
    // search is over.
    const TKRObject* Object = nullptr;
    int32_t ResultKind = 0;
    int32_t Index = 0;
};

using TFindResultList = std::vector<std::unique_ptr<TFindObject>>;

// The search kinds: mask bit, the instance file's list code, the result code, the caption, and
// the result list (in the filter's list order: creatures, doors, encounters, items, placeables,
// sounds, stores, triggers, waypoints).
struct TFindKind {
    uint16_t Mask;
    int32_t ListCode;
    int32_t ResultCode;
    uint32_t CaptionStrRef;
    int ResultList;
};
inline constexpr TFindKind kFindKinds[9] = {
    {0x1, 1, 1, 6585, 0},  {0x2, 8, 2, 7366, 1},  {0x4, 4, 3, 7367, 2},   {0x8, 2, 4, 7368, 3},
    {0x10, 9, 5, 7369, 4}, {0x20, 15, 6, 7370, 5}, {0x40, 5, 7, 7371, 7}, {0x80, 6, 8, 6798, 8},
    {0x100, 12, 9, 10318, 6},
};
// The caption StrRef of a result code; 0 for an unknown code.
uint32_t FindResultCaption(int32_t resultCode);

class TFindFilter {
public:
    static constexpr uint8_t kCriterionArea = 1, kCriterionTemplate = 2, kCriterionTag = 4;
    static constexpr int kResultListCount = 9;

    TFindFilter();
    virtual ~TFindFilter();
    TFindFilter(const TFindFilter&) = delete;
    TFindFilter& operator=(const TFindFilter&) = delete;

    void SetArea(const CResRef& area);
    void SetTemplate(const CResRef& blueprint);
    void SetTag(const CExoString& tag);
    bool Search();
    bool SearchInstanceFile(TGITFile* file);
    bool Matches(const TKRObject* object) const;
    void AddResult(const TKRObject* object, int32_t resultCode, TFindResultList& list, int32_t index,
                   const CResRef& area);
    static void ClearResults(TFindResultList& list);

    CResRef Area;
    CResRef Template;
    CExoString Tag;
    uint8_t Criteria = 0;
    uint16_t Kinds = 0;
    TFindResultList Results[kResultListCount];
    int32_t Total = 0;
    int32_t Done = 0;
    // Called with "<area> (<done>/<total>)" before each instance file; may be empty.
    std::function<void(const CExoString&)> OnProgress;
};
