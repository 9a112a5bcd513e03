// A small test-only interpreter of KCS byte code: runs compiled scripts so that tests can
// check results, stack use and the order of engine calls. Not a product feature.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace scripttest {

struct KcsSlot {
    uint8_t kind = 0x03;  // KCS type byte: 3 int, 4 float, 5 string, 6 object, 0x10 + n engine
    int32_t integer = 0;  // int, object or engine structure value
    float real = 0.0f;
    std::string text;
};

// A deferred action saved by STORE_STATE: its code and the stack it runs on.
struct KcsDeferred {
    uint32_t start = 0;
    std::vector<KcsSlot> stack;
    int32_t basePointer = 0;
};

class KcsInterpreter {
public:
    explicit KcsInterpreter(std::vector<uint8_t> code);

    // Runs from the loader until its RETN. False on a fault (see Error()).
    bool Run();
    // Runs a deferred action saved during Run.
    bool RunDeferred(const KcsDeferred& deferred);

    const std::string& Error() const { return m_error; }
    const std::vector<std::string>& Calls() const { return m_calls; }
    const std::vector<KcsSlot>& Stack() const { return m_stack; }
    const std::vector<KcsDeferred>& Deferred() const { return m_deferred; }
    // Value returned by the fake Roll.
    int32_t rollResult = 4;
    size_t stepLimit = 10000000;

private:
    bool Execute(uint32_t start);
    bool Fail(const std::string& why);
    bool Action(uint32_t number, uint32_t argumentCount);
    bool Pop(KcsSlot* slot);
    KcsSlot* At(int64_t slotIndex);

    std::vector<uint8_t> m_code;
    std::vector<KcsSlot> m_stack;
    int32_t m_basePointer = 0;
    std::vector<std::string> m_calls;
    std::vector<KcsDeferred> m_deferred;
    KcsDeferred m_pendingState;
    bool m_hasPendingState = false;
    std::string m_error;
};

}  // namespace scripttest
