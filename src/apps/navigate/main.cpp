#include <iostream>

#include "apps/navigate/NavigateTool.h"

int main(int argc, char** argv) {
    kivrel::NavigateTool tool(std::cout, std::cerr);
    return tool.run(std::vector<std::string>(argv + 1, argv + argc));
}
