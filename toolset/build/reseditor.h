// Browse buttons and name combo boxes of the property dialogs: one browse
// request bound to a control, and the functions that fill name lists.
#pragma once
#include <cstdint>
#include <functional>

#include "exobase/exostring.h"
#include "plat/rtl/classes.h"
#include "plat/rtl/strings.h"

namespace plat::ui {
class TComboBox;
class TControl;
}

// Receives a fresh list of names after a browse; dialogs pass it to
// RefreshComboItemsIfFilled for each of their name combo boxes.
using TResRefListCallback = std::function<void(plat::rtl::TStrings& names)>;
using TResChosenFunction = void (*)(const CExoString& name, uint16_t type);
using TResChosenMethod = std::function<void(const CExoString& name, uint16_t type)>;

class TResEditor {
public:
    explicit TResEditor(plat::rtl::TComponent* owner);
    ~TResEditor();
    void SetResType(uint16_t type) { resType = type; }
    void SetControl(plat::ui::TControl* target) { control = target; }
    // Shows the resource browser; the modal result, 0 when nothing was shown.
    int Execute();

    uint32_t resType = 0;
    bool enableResType = false;
    plat::rtl::TComponent* owner;    // not owned
    plat::ui::TControl* control = nullptr;  // not owned; its text is the name
    CExoString resRef;               // the initial name without a control; the chosen name after OK
    TResChosenFunction onChosen = nullptr;
    TResChosenMethod onChosenMethod;
};

// The chosen name after OK, "" otherwise; `refresh` gets a fresh list either way.
CExoString BrowseForResRef(plat::rtl::TComponent* owner, plat::ui::TControl* control, uint16_t type,
                           const CExoString& firstEntry, const TResRefListCallback& refresh);
// The modal result; `name` is the chosen name after OK, else `initialName`.
int BrowseForResRefInto(plat::rtl::TComponent* owner, const CExoString& initialName, CExoString& name, uint16_t type,
                        const CExoString& firstEntry, const TResRefListCallback& refresh);

// `firstEntry`, when not empty, leads every filled list.
void FillStringsWithResRefs(plat::rtl::TStrings* strings, uint16_t type, const CExoString& firstEntry);
void FillComboWithResRefs(plat::ui::TComboBox* combo, uint16_t type, const CExoString& firstEntry);
void FillResRefComboIfEmpty(plat::ui::TComboBox* combo, uint16_t type, const CExoString& firstEntry);
void RefreshComboItemsIfFilled(plat::ui::TComboBox* combo, const plat::rtl::TStrings& strings);
void ListResRefsToCallback(const TResRefListCallback& refresh, uint16_t type, const CExoString& firstEntry);
