#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

/** Names each case of a parameterised test by its `what` text, letters and digits only, so that
    the case keeps its name (and its ctest entry) from build to build and run to run. */
struct NameCaseByWhat
{
    template <typename Case>
    std::string operator() (const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name;

        for (const char* c = info.param.what; *c != 0; ++c)
            if (std::isalnum ((unsigned char) *c))
                name += *c;

        return name;
    }
};
