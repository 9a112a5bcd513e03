// Paths as a person reads them.
#pragma once
#include "exobase/exostring.h"

// The path as a person reads it in a message, a list or a title: the host path as the file
// system has it ("/tmp/m/kr_sample.mod"), not the program's own form ("Z:\tmp\m\kr_sample.mod"),
// which stays inside the program. A path without a host form is shown as it is.
CExoString ShownPath(const CExoString& path);
