#pragma once

// Text models are console scripts of the model commands ("newmodel",
// "beginmodelgeom", "newanim", ...), registered at start-up. While one runs
// no other console entry does.

// The names of the model commands, and their number.
const char* const* VeyModelCommandNames(int* count);
