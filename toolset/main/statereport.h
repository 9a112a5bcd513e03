// A read-only state report for tests that drive the program from outside (see statereport.cpp).
#pragma once

#include <memory>

namespace plat::ui {
class ReadWatch;
}

class StateReport {
public:
    StateReport();  // does nothing unless the environment names both descriptors
    ~StateReport();
    StateReport(const StateReport&) = delete;
    StateReport& operator=(const StateReport&) = delete;

private:
    void Answer();
    int request_ = -1;
    int report_ = -1;
    std::unique_ptr<plat::ui::ReadWatch> watch_;
};
