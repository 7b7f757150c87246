#include <cstdio>

int main()
{
    std::printf ("nothing to measure yet\n");
    return 0;
}
