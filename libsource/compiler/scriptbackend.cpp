// Hand-over from the parser to code generation, and the clean-up after every compile.
//
// Code generation starts in RunBackEnd with the program list of a successful parse
// (see scriptparsetree_internal.h for its shape) and the global-variable section in
// m_globalSection. Whatever it does, it ends with EndCompile, which frees the trees and
// removes the script's identifiers so the next compile starts from the specification's.
#include "compiler/scriptcompiler_internal.h"

int32_t CScriptCompilerInternal::RunBackEnd(CScriptParseTreeNode* program) {
    // No code is generated yet: a parsed program ends with the clean-up.
    return EndCompile(0, program);
}

int32_t CScriptCompilerInternal::EndCompile(int32_t result, CScriptParseTreeNode* program) {
    FreeTree(program);
    FreeTree(m_globalSection);
    m_globalSection = nullptr;
    m_lastGlobalCell = nullptr;
    m_program = nullptr;
    DeleteScriptIdentifiers();
    ClearLabelsAndReferences();
    return result;
}

void CScriptCompilerInternal::ClearLabelsAndReferences() {
    // Labels and references are recorded by code generation; the parser makes none.
}
