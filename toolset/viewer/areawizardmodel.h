// What the Area Wizard decides, without widgets: the name it proposes, the resref and tag a
// typed name gives, and the two finish options as Finish takes them.
#pragma once
#include <cstdint>
#include <string>

#include "exobase/exostring.h"

namespace plat::rtl { class TStrings; }

class TAreaWizardModel {
public:
    static constexpr uint32_t kBaseNameStrRef = 7373;
    static constexpr uint16_t kAreaResType = 2012;
    static constexpr int kDefaultPresetRow = 2;
    static constexpr int16_t kDefaultSide = 8;
    static constexpr int kLastCounter = 999;

    // The base followed by a blank and the first counter from 1 to 999 in three digits that the
    // list does not hold (the list's own comparison, which ignores case); the base alone without
    // a list, or when every counter is taken.
    static std::string DefaultName(const std::string& base, const plat::rtl::TStrings* existing);
    // Letters, digits and underscores of the name, at most 16; "area" when none remain or when a
    // character other than a blank was dropped. A name an area resource already has becomes its
    // first free numbered variant.
    static CResRef ResRefFromName(const CExoString& name);
    // Letters, digits and underscores of the name, at most 32; the resref's text when none remain.
    static CExoString TagFromName(const CExoString& name, const CResRef& resRef);

    // The finish options: false and true until Finish takes the boxes.
    bool GetLaunchProperties() const { return LaunchProperties; }
    bool GetOpenArea() const { return OpenArea; }
    void TakeFinishOptions(bool launchProperties, bool openArea) {
        LaunchProperties = launchProperties;
        OpenArea = openArea;
    }

private:
    bool LaunchProperties = false;
    bool OpenArea = true;
};
