// The description and comment frames of doors and placeables, on the pattern of the basic
// frame: one object or several, the shared text shown, only a changed text written back.
#pragma once
#include <memory>
#include <vector>

#include "plat/ui/extctrls.h"
#include "plat/ui/forms.h"
#include "plat/ui/stdctrls.h"

// Pointers and a unique_ptr are all this header needs of the two types, so forward declarations
// are enough.
class TKRSituated;
class TKRTLocEdit;

class TfraSituatedDesc : public plat::ui::TFrame {
    PLAT_CLASS(TfraSituatedDesc, plat::ui::TFrame)
public:
    explicit TfraSituatedDesc(plat::rtl::TComponent* owner);
    // Defined in the .cpp, where TKRTLocEdit is a complete type; the unique_ptr needs that to
    // delete it.
    ~TfraSituatedDesc() override;

    void Localize();
    void Initialize() { Clear(); }
    void Clear();
    void ResetToDefaults() { Clear(); }
    void LoadFromObject(TKRSituated* object);
    void SaveToObject(TKRSituated* object);
    void AddObject(TKRSituated* object);
    void ShowCommonValues();
    void ApplyToObjects();
    bool IsModified() const { return changed_; }

    void mDescriptionChange(plat::rtl::TObject* sender);

    TKRTLocEdit& Binding() { return *binding_; }

    plat::ui::TLabel* lDescription;
    plat::ui::TMemo* mDescription;
    plat::ui::TPanel* pBottomButton;
    plat::ui::TButton* bDescription;

private:
    std::unique_ptr<TKRTLocEdit> binding_;
    // The objects must stay alive as long as ApplyToObjects may be called, because it writes
    // through these pointers and no method here removes one.
    std::vector<TKRSituated*> objects_;  // not owned
    // Raised by mDescriptionChange and dropped once LoadFromObject or ShowCommonValues has filled
    // the memo.
    bool changed_ = false;
    bool filling_ = false;
};

// Has the same load, share and apply cycle as the description frame, with the memo's text as the
// value.
class TfraSituatedComments : public plat::ui::TFrame {
    PLAT_CLASS(TfraSituatedComments, plat::ui::TFrame)
public:
    explicit TfraSituatedComments(plat::rtl::TComponent* owner);

    void Initialize();
    void Clear();
    void ResetToDefaults() { Clear(); }
    void LoadFromObject(TKRSituated* object);
    void SaveToObject(TKRSituated* object);
    void AddObject(TKRSituated* object);
    void ShowCommonValues();
    void ApplyToObjects();
    bool IsModified() const { return changed_; }

    plat::ui::TMemo* mComments;

private:
    std::vector<TKRSituated*> objects_;  // not owned
    bool changed_ = false;
    bool filling_ = false;
};
