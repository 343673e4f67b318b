/*
 * Answers --version itself when that is the sole argument; otherwise NavigateTool does the work
 * and supplies the exit code.
 */
#include <iostream>
#include <string_view>

#include "apps/navigate/NavigateTool.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "kivrel-navigate " KIVREL_VERSION "\n";
        return 0;
    }
    kivrel::NavigateTool tool(std::cout, std::cerr);
    return tool.run(std::vector<std::string>(argv + 1, argv + argc));
}
