// The basic frame of doors and placeables: name, tag, appearance box, hit points, hardness,
// saves and the plot flag, for one object or for several at once. Like every situated frame
// it holds a list of objects (not owned), shows only the values they share, and writes back
// only the fields the designer changed.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "plat/ui/comctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

class TKRSituated;
class TKRTLocEdit;

class TfraSituatedBasic : public plat::ui::TFrame {
    PLAT_CLASS(TfraSituatedBasic, plat::ui::TFrame)
public:
    explicit TfraSituatedBasic(plat::rtl::TComponent* owner);
    ~TfraSituatedBasic() override;

    void Localize();
    void Initialize();
    void Clear();
    void ResetToDefaults();
    void LoadFromObject(TKRSituated* object);
    void SaveToObject(TKRSituated* object);
    // A null object is ignored.
    void AddObject(TKRSituated* object);
    void ShowCommonValues();
    void ApplyToObjects();
    void SetAppearanceEnabled(bool enabled);
    void ClearModified();
    bool IsModified() const;

    void eEditChange(plat::rtl::TObject* sender);
    void eEnter(plat::rtl::TObject* sender);
    void eHPExit(plat::rtl::TObject* sender);
    void eSaveExit(plat::rtl::TObject* sender);
    void eTagChange(plat::rtl::TObject* sender);
    void xbPlotClick(plat::rtl::TObject* sender);

    const std::vector<TKRSituated*>& Objects() const { return objects_; }
    TKRTLocEdit& NameBinding() { return *nameBinding_; }

    plat::ui::TLabel *lLocName, *lTag, *lAppearanceType, *lHP, *lHardness, *lFort, *lRef, *lWill;
    plat::ui::TEdit *eName, *eTag, *eHP, *eHardness, *eFort, *eRef, *eWill;
    plat::ui::TButton* bName;
    plat::ui::TComboBox* cbAppearanceType;
    plat::ui::TUpDown *udHP, *udHardness, *udFort, *udRef, *udWill;
    plat::ui::TCheckBox* xbPlot;

private:
    // Marks set by the designer's edits; code that fills the controls sets none.
    struct Marks {
        bool plot = false, other = false, name = false;
    };
    void MarkNumberEdit(plat::rtl::TObject* sender);
    void ClampNumber(plat::rtl::TObject* sender, int32_t min, int32_t max);
    bool NumberChanged(const plat::ui::TEdit* edit) const;

    std::unique_ptr<TKRTLocEdit> nameBinding_;
    std::vector<TKRSituated*> objects_;  // not owned
    Marks marks_;
    bool filling_ = false;  // the controls are being filled by code
};
