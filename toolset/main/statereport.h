// A read-only state report for tests that drive the program from outside (see statereport.cpp).
#pragma once

#include <memory>
#include <string>

namespace plat::ui {
class InputMarkWatch;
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
    void Write(const std::string& line);
    int request_ = -1;
    int report_ = -1;
    std::unique_ptr<plat::ui::ReadWatch> watch_;
    std::unique_ptr<plat::ui::InputMarkWatch> marks_;  // answers a mark once the input before it is handled
};
