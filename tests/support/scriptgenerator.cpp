/*
 * Builds a script of adjustable size as text and hands each file to the caller's `write`, without
 * touching the disk itself. Every include file holds a structure, a global counter and a run of
 * similar functions, all numbered by file so that names do not clash. The main file comes last,
 * since its #include lines are gathered while the parts are written.
 */
#include "support/scriptgenerator.h"

#include <algorithm>

namespace scripttest {

namespace {

// Function(2, 0) gives Work2_0, which uses Record2 and g_nCounter2, so its file must declare both
// first. Roll, Speak, Position, PI_ISH and the other outside names come from the test
// specification.
std::string Function(int32_t file, int32_t index) {
    const std::string id = std::to_string(file) + "_" + std::to_string(index);
    std::string text;
    text += "// function " + id + "\n";
    text += "int Work" + id + "(int nCount, float fScale = 1.5, string sTag = \"tag\")\n{\n";
    text += "    struct Record" + std::to_string(file) + " r;\n";
    text += "    int i, nTotal = 0;\n";
    text += "    for (i = 0; i < nCount; i++) {\n";
    text += "        nTotal += Roll(6) * (i % 3) - (nTotal >> 1);\n";
    text += "        if (nTotal > 100 && i != 7) { nTotal = nTotal / 2; } else nTotal++;\n";
    text += "    }\n";
    text += "    while (nTotal > 0) { nTotal -= 3; if (nTotal == 5) break; }\n";
    text += "    do { r.nValue = nTotal; r.vWhere = Position(GetSelf(), [0.0, 1.0, 2.0]); } while (FALSE);\n";
    text += "    switch (nCount) {\n        case 0: Speak(sTag + \"zero\"); break;\n";
    text += "        case 1: case 2: Speak(Name(GetSelf()), fScale * PI_ISH); break;\n";
    text += "        default: nTotal = nTotal ? g_nCounter" + std::to_string(file) + " : -1;\n    }\n";
    text += "    Defer(Speak(\"later\"));\n";
    text += "    g_nCounter" + std::to_string(file) + " = g_nCounter" + std::to_string(file) + " + nTotal;\n";
    text += "    return nTotal + r.nValue;\n}\n\n";
    return text;
}

uint64_t CountLines(const std::string& text) {
    // Text after the last newline counts as a line even when empty: "a\n" gives 2.
    return static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

}  // namespace

GeneratedScript GenerateLargeScript(const std::function<void(const std::string& name, const std::string& text)>& write,
                                    int32_t includeFiles, int32_t functionsPerFile) {
    GeneratedScript script;
    script.mainName = "bigmain";
    // Out-of-range counts are clamped, not refused: -3 becomes 0 and 250 becomes 100.
    includeFiles = std::min<int32_t>(std::max<int32_t>(includeFiles, 0), 100);
    std::string main = "// generated script\n";
    for (int32_t file = 0; file < includeFiles; ++file) {
        const std::string name = "bigpart" + std::to_string(file);
        std::string text = "struct Record" + std::to_string(file) + " { int nValue; vector vWhere; string sName; };\n";
        text += "int g_nCounter" + std::to_string(file) + " = " + std::to_string(file) + ";\n\n";
        for (int32_t index = 0; index < functionsPerFile; ++index) {
            text += Function(file, index);
        }
        write(name, text);
        script.bytes += text.size();
        script.lines += CountLines(text);
        ++script.files;
        main += "#include \"" + name + "\"\n";
    }
    main += "\nvoid main()\n{\n    int nSum = 0;\n";
    for (int32_t file = 0; file < includeFiles; ++file) {
        // Calls function 0 of each part, which exists only when functionsPerFile is at least 1;
        // the other parameters use their defaults.
        main += "    nSum += Work" + std::to_string(file) + "_0(" + std::to_string(file) + ");\n";
    }
    main += "}\n";
    write(script.mainName, main);
    script.bytes += main.size();
    script.lines += CountLines(main);
    ++script.files;
    return script;
}

}  // namespace scripttest
