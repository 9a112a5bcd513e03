// The program's main routine. The editor window is not built yet.
#include <cstdio>

int main()
{
    std::puts("krtoolset: the editor window is not built yet.");
    return 0;
}
