#include <gtest/gtest.h>
#include "support/scriptworkspace.h"
#include <fstream>
#include <sstream>
TEST(Probe, Trees) {
    std::ifstream in("/tmp/probe.txt");
    std::string line;
    while (std::getline(in, line)) {
        scripttest::ScriptTestCompiler test;
        std::string src = line;
        for (size_t p; (p = src.find("\\n")) != std::string::npos;) src.replace(p, 2, "\n");
        auto [tree, result] = scripttest::ParseToTree(test, src);
        printf("SRC %s\n => %d %s\n   %s", line.c_str(), result, tree.c_str(), test.ErrorText().c_str());
        printf("\n");
    }
}
