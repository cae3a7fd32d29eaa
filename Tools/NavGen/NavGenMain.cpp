// qv_navgen: the offline navigation-mesh generator. Exit 0 when every map
// was written, 1 with one line on stderr naming the file or bound at fault.

#include "Tools/NavGen/NavGenerator.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    navgen::NavGenOptions options;
    std::string error;
    if (!navgen::parseNavGenArguments(args, options, error) || !navgen::runNavGen(options, error)) {
        std::fprintf(stderr, "qv_navgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
