// The Build's result list as lines a test compares: "text {kind name type index}" for a line
// with a record, "text {}" for one without.
#pragma once
#include <string>
#include <vector>

#include "verify/verifymodule.h"
#include "plat/rtl/sysutils.h"

namespace krtest {

inline std::vector<std::string> VerifyLines(const TdlgVerifyModule& dialog) {
    std::vector<std::string> lines;
    for (int i = 0; i < dialog.lbResults->Items().Count(); ++i) {
        std::string line = plat::rtl::ToAnsi(dialog.lbResults->Items()[i]) + " {";
        if (const VerifyReport* r = dialog.Report(i))
            line += std::to_string(r->Kind) + " " + r->Name.Text() + " " + std::to_string(r->Type) + " " +
                    std::to_string(r->Index);
        lines.push_back(line + "}");
    }
    return lines;
}

}  // namespace krtest
