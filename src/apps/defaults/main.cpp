/*
 * Hands the arguments after the program name to the tool and exits with its result.
 */
#include <iostream>

#include "apps/defaults/DefaultsTool.h"

int main(int argc, char** argv) {
    kivrel::FilePreferences store;
    kivrel::DefaultsTool tool(store, std::cout, std::cerr);
    return tool.run(std::vector<std::string>(argv + 1, argv + argc));
}
