// A small chooser of one of a few blueprint types, one radio button per type.
#pragma once
#include <cstdint>
#include <vector>

#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TdlgResTypeSelector : public plat::ui::TForm {
    PLAT_CLASS(TdlgResTypeSelector, plat::ui::TForm)
public:
    explicit TdlgResTypeSelector(plat::rtl::TComponent* owner);
    ~TdlgResTypeSelector() override;

    // Offers the type once; the form grows by one row per new type.
    void AddType(uint16_t type);
    // Checks the type's button and returns the type; for a type not offered, the
    // current selection.
    int SelectType(uint16_t type);
    // The first checked type in the order added; -1 when none is checked.
    int GetSelectedType() const;
    int IndexOfType(uint16_t type) const;
    void RadioDblClick(plat::rtl::TObject* sender);

    plat::ui::TPanel *pRadioButtons, *pButtonPanel;
    plat::ui::TButton *OK, *bCancel;

    struct Entry {
        plat::ui::TRadioButton* Radio;  // owned by the form
        uint16_t Type;
    };
    const std::vector<Entry>& Entries() const { return entries; }

private:
    std::vector<Entry> entries;
};
