#pragma once
// A module work folder for generating plots: the identifier specification "krscript" declaring
// every engine function and constant the generated scripts and the plot include call, the plot
// include "kr_i0_plotwizard", a module journal with one category, and an item-acquired script
// holding the managed region with another plot's line and a line of the designer's own.
#include <string>

namespace krtest {

// The item-acquired script the folder holds, and its text.
inline constexpr const char* kFixtureAcquireScript = "kr_mod_acquire";
extern const char* const kFixtureAcquireText;
// The text of the test identifier specification and of the plot include.
extern const char* const kPlotTestSpecification;
extern const char* const kPlotWizardIncludeText;

// Writes the files into `folder` (a host path), which must be the folder of the alias
// "WORKTEMP": the journal is saved through the journal file, which also rescans the alias.
void WritePlotWorkFolder(const std::string& folder);

}  // namespace krtest
