// Sources, messages and log of a compiler in the program: the resource manager, a talk
// table and the program log.
#pragma once

#include "compiler/scriptcompiler_internal.h"
#include "compiler/scriptsourcefile.h"

class CTlkTable;

class CScriptCompilerResourceServices final : public IScriptCompilerServices {
public:
    int32_t LoadSource(int32_t slot, const std::string& name, const uint8_t** data, uint32_t* size) override;
    void ReleaseSource(int32_t slot) override;
    std::string FetchMessage(uint32_t strRef) override;
    void WriteLog(const std::string& text) override;
    void FlushLog() override;

    CTlkTable* m_pTalkTable = nullptr;  // not owned; null gives empty messages

private:
    static constexpr int32_t kSlotCount = kIncludeStackSize + 1;
    CScriptSourceFile m_sources[kSlotCount];
};
