// The program of the krcompile and luac5.4 comparison, written twice: in KRScript with its
// identifier specification, and in Lua with the same functions and statements. Shared by the
// comparison tool and the test that pins the compiler's output for it.
#pragma once

#include <functional>
#include <string>

namespace scripttest {

// The comparison program's identifier specification.
extern const char* const kComparisonSpecification;

// Hands every KRScript file (name without extension, text) to `writeScript`: the include files
// "cmppart0" to "cmppart39" and the main file "cmpmain". Returns the Lua program, one file.
std::string WriteComparisonProgram(const std::function<void(const std::string& name, const std::string& text)>& writeScript);

}  // namespace scripttest
