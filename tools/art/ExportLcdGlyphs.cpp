// Prints the character display's 5 x 8 dot patterns, one code a line: the code and its eight
// rows in hexadecimal, top row first. The dot-matrix fonts are built from this output, so the
// fonts and the display share one table.

#include "bxjuce/widgets/BxLcdCharacterTable.h"

#include <cstdio>

int main()
{
    for (int code = 0; code < 256; ++code)
    {
        const auto rows = bxjuce::getLcdCharacterRows (code);
        std::printf ("%02X", code);
        for (auto row : rows)
            std::printf (" %02X", (unsigned) row);
        std::printf ("\n");
    }
    return 0;
}
