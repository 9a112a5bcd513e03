// The event-script frame of doors and placeables: one row per event (name box, browse and
// edit buttons), the rows of the object's kind shown, and script sets loaded from and saved
// to the program's "scripttemplates" folder. The name lists fill when a box is first entered.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "exobase/exostring.h"
#include "plat/rtl/strings.h"
#include "plat/ui/dialogs.h"
#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TKRSituated;

class TfraSituatedScripts : public plat::ui::TFrame {
    PLAT_CLASS(TfraSituatedScripts, plat::ui::TFrame)
public:
    static constexpr int kRowCount = 14;
    static constexpr int kCommonRows = 11;
    enum Row {
        kOnClosed, kOnDamaged, kOnDeath, kOnLock, kOnMeleeAttacked, kOnOpen, kOnSpellCastAt, kOnUnlock,
        kOnUserDefined, kOnHeartbeat, kOnClick, kOnFailToOpen, kOnInvDisturbed, kOnUsed
    };
    struct EventRow {
        plat::ui::TPanel* panel;
        plat::ui::TStaticText* caption;
        plat::ui::TComboBox* box;
        plat::ui::TButton* browse;
        plat::ui::TButton* edit;
        bool changed = false;
    };

    explicit TfraSituatedScripts(plat::rtl::TComponent* owner);

    void Localize();
    // 0 door, 1 placeable.
    void SetObjectKind(int kind);
    int ObjectKind() const { return kind_; }
    void Clear();
    void ResetToDefaults() { Clear(); }
    void LoadFromObject(TKRSituated* object);
    void SaveToObject(TKRSituated* object);
    void AddObject(TKRSituated* object);
    void ShowCommonValues();
    void ApplyToObjects();
    // Every box that already holds items gets these as its items; texts stay.
    virtual void RefreshScriptLists(plat::rtl::TStrings& names);
    // Loads the set into the boxes (every row, shown or not); false when the file does not read.
    bool LoadScriptSet(const std::string& fileName);
    void SaveScriptSet(const std::string& fileName);

    void cbOnEventEnter(plat::rtl::TObject* sender);
    void cbOnEventChange(plat::rtl::TObject* sender);
    void bBrowseClick(plat::rtl::TObject* sender);
    void bEditClick(plat::rtl::TObject* sender);
    void bLoadScriptSetClick(plat::rtl::TObject* sender);
    void bSaveScriptSetClick(plat::rtl::TObject* sender);

    EventRow& RowAt(int row) { return rows_[static_cast<size_t>(row)]; }
    plat::ui::TComboBox* Box(int row) { return RowAt(row).box; }
    bool RowChanged(int row) const { return rows_[static_cast<size_t>(row)].changed; }

    plat::ui::TPanel* pButtons;
    plat::ui::TButton *bLoadScriptSet, *bSaveScriptSet;
    plat::ui::TOpenDialog* dlgOpen;
    plat::ui::TSaveDialog* dlgSave;

protected:
    // The resource browser bound to the box and the script editor on its script; tests put
    // recorders in their place.
    virtual void BrowseScript(plat::ui::TComboBox* box);
    virtual void EditScriptInBox(plat::ui::TComboBox* box);

private:
    int RowOf(plat::rtl::TObject* control) const;
    // Sets the box's text from code and marks its row when the text changed.
    void SetRowText(int row, const plat::ui::UString& text);
    void ClearMarks();

    std::array<EventRow, kRowCount> rows_{};
    std::vector<TKRSituated*> objects_;  // not owned
    int kind_ = 0;
    bool filling_ = false;
};
