#include "SoundFontBench.h"

int main()
{
    bool allMet = true;
    allMet = runSoundFontBench() && allMet;
    return allMet ? 0 : 1;
}
