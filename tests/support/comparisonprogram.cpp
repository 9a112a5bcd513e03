/*
 * Generates one program in two languages by appending text, so that two compilers can be given
 * matching work. The specification string declares the functions and constants that the script
 * bodies use, while the Lua text sets the constants itself. WriteComparisonProgram asks both
 * function writers for the same file and index, hands over each script part as it is finished,
 * then the main script, and returns the Lua text gathered along the way.
 */
#include "support/comparisonprogram.h"

namespace scripttest {

const char* const kComparisonSpecification = R"(// Identifier specification of the compiler comparison.
#define ENGINE_NUM_STRUCTURES 1
#define ENGINE_STRUCTURE_0 effect

int TRUE = 1;
int FALSE = 0;
float PI_ISH = 3.25;

void Speak(string sText, float fDelay = 0.0);
int Roll(int nSides = 6, int nBonus = -1);
object GetSelf();
string Name(object oTarget);
vector Position(object oTarget, vector vOffset = [0.0, 1.0, 0.0]);
void Defer(action aThing);
)";

namespace {

// Together these give 40 * 60 = 2400 functions in each language. The file count also fixes the
// include names, cmppart0 to cmppart39.
constexpr int kFiles = 40;
constexpr int kFunctionsPerFile = 60;

// The underscore keeps the pairs apart: file 1, index 12 gives "1_12" and file 11, index 2 gives
// "11_2", where bare digits would both read "112".
std::string Id(int file, int index) { return std::to_string(file) + "_" + std::to_string(index); }

// Both forms of a function hold the same statements, line for line as far as the languages allow.
std::string ScriptFunction(int file, int index) {
    const std::string f = std::to_string(file);
    std::string t;
    t += "// function " + Id(file, index) + "\n";
    t += "int Work" + Id(file, index) + "(int nCount, float fScale = 1.5, string sTag = \"tag\")\n{\n";
    t += "    struct Record" + f + " r;\n";
    t += "    int i, nTotal = 0;\n";
    t += "    for (i = 0; i < nCount; i++) {\n";
    t += "        nTotal += Roll(6) * (i % 3) - (nTotal >> 1);\n";
    // Halving happens only above 100, where rounding down, as Lua's // does, and rounding toward
    // zero agree: 101 becomes 50 either way.
    t += "        if (nTotal > 100 && i != 7) { nTotal = nTotal / 2; } else nTotal++;\n";
    t += "    }\n";
    t += "    while (nTotal > 0) { nTotal -= 3; if (nTotal == 5) break; }\n";
    t += "    do { r.nValue = nTotal; r.vWhere = Position(GetSelf(), [0.0, 1.0, 2.0]); } while (FALSE);\n";
    t += "    switch (nCount) {\n        case 0: Speak(sTag + \"zero\"); break;\n";
    t += "        case 1: case 2: Speak(Name(GetSelf()), fScale * PI_ISH); break;\n";
    t += "        default: nTotal = nTotal ? g_nCounter" + f + " : -1;\n    }\n";
    t += "    Defer(Speak(\"later\"));\n";
    t += "    g_nCounter" + f + " = g_nCounter" + f + " + nTotal;\n";
    t += "    return nTotal + r.nValue;\n}\n\n";
    return t;
}

std::string LuaFunction(int file, int index) {
    const std::string f = std::to_string(file);
    std::string t;
    t += "-- function " + Id(file, index) + "\n";
    t += "function Work" + Id(file, index) + "(nCount, fScale, sTag)\n";
    t += "    fScale = fScale or 1.5; sTag = sTag or \"tag\"\n";
    t += "    local r = { nValue = 0, vWhere = { 0.0, 0.0, 0.0 }, sName = \"\" }\n";
    t += "    local i, nTotal = 0, 0\n";
    t += "    i = 0; while i < nCount do\n";
    t += "        nTotal = nTotal + Roll(6) * (i % 3) - (nTotal >> 1)\n";
    t += "        if nTotal > 100 and i ~= 7 then nTotal = nTotal // 2 else nTotal = nTotal + 1 end\n";
    t += "    i = i + 1 end\n";
    t += "    while nTotal > 0 do nTotal = nTotal - 3; if nTotal == 5 then break end end\n";
    t += "    repeat r.nValue = nTotal; r.vWhere = Position(GetSelf(), { 0.0, 1.0, 2.0 }) until not FALSE\n";
    t += "    if nCount == 0 then Speak(sTag .. \"zero\")\n";
    t += "    elseif nCount == 1 or nCount == 2 then Speak(Name(GetSelf()), fScale * PI_ISH)\n";
    // Zero counts as true in Lua, so the test must be written out as ~= 0. For the same reason the
    // and/or form is sound here: part 0's counter starts at 0 and is still chosen over -1.
    t += "    else nTotal = (nTotal ~= 0) and g_nCounter" + f + " or -1\n    end\n";
    // The call is wrapped in a function because Lua would otherwise run Speak at once and pass on
    // its result.
    t += "    Defer(function() Speak(\"later\") end)\n";
    t += "    g_nCounter" + f + " = g_nCounter" + f + " + nTotal\n";
    t += "    return nTotal + r.nValue\nend\n\n";
    return t;
}

}  // namespace

std::string WriteComparisonProgram(const std::function<void(const std::string& name, const std::string& text)>& writeScript) {
    std::string lua = "-- generated program\nTRUE = 1; FALSE = 0; PI_ISH = 3.25\n";
    std::string main = "// generated program\n";
    for (int file = 0; file < kFiles; ++file) {
        const std::string f = std::to_string(file);
        std::string script = "struct Record" + f + " { int nValue; vector vWhere; string sName; };\n";
        script += "int g_nCounter" + f + " = " + f + ";\n\n";
        lua += "-- part " + f + "\ng_nCounter" + f + " = " + f + "\n\n";
        for (int index = 0; index < kFunctionsPerFile; ++index) {
            script += ScriptFunction(file, index);
            lua += LuaFunction(file, index);
        }
        writeScript("cmppart" + f, script);
        main += "#include \"cmppart" + f + "\"\n";
    }
    main += "\nvoid main()\n{\n    int nSum = 0;\n";
    lua += "\nfunction main()\n    local nSum = 0\n";
    for (int file = 0; file < kFiles; ++file) {
        for (int index = 0; index < kFunctionsPerFile; ++index) {
            // The arguments cycle through 0, 1, 2 and 3, so the calls cover case 0, the shared
            // case 1 and 2, and the default.
            main += "    nSum += Work" + Id(file, index) + "(" + std::to_string(index % 4) + ");\n";
            lua += "    nSum = nSum + Work" + Id(file, index) + "(" + std::to_string(index % 4) + ")\n";
        }
    }
    main += "}\n";
    lua += "end\n";
    writeScript("cmpmain", main);
    return lua;
}

}  // namespace scripttest
