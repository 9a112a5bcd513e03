// The sample's text form of GFF files and its translation to the binary V3.2 layout.
//
//   GFF "UTI " V3.2
//   TemplateResRef RESREF kr_blade001
//   LocalizedName CEXOLOCSTRING strref=90100 0="Blade"
//   Comment CEXOSTRING "two\nlines"
//   PropertiesList LIST [
//   { id=0
//     PropertyName WORD 15
//   }
//   ]
//   Parent STRUCT { id=7
//     ...
//   }
//
//   "Creature List" LIST [
//   ]
//
// One field per line, in the order they are written; "#" starts a comment line. A label holding
// blanks is quoted. Numbers are
// decimal (or 0x hex for the integer types); VOID takes hex bytes; a locstring takes
// `strref=N` (-1 for none) and `<language*2+gender>="text"` pairs.
#pragma once

#include <string>
#include <vector>

#include "bytewriter.h"
#include "diagnostics.h"

namespace samplegame {

struct GffReference {
    std::string label;  // field label
    std::string value;  // a RESREF value
    int line = 0;
};

struct GffText {
    std::string fileType;  // four characters, e.g. "UTI "
    Bytes bytes;
    std::vector<GffReference> resRefs;     // every non-empty RESREF field
    std::vector<GffReference> dwords;      // every DWORD field, its value in decimal
    std::vector<std::pair<uint32_t, int>> strRefs;  // every locstring StrRef other than -1, with its line
};

// False (with diagnostics) when the text is malformed.
bool CompileGffText(const std::string& fileName, const std::string& text, Diagnostics& diagnostics,
                    GffText& result);

}  // namespace samplegame
