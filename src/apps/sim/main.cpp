#include <iostream>

#include "apps/sim/ScenarioRunner.h"

int main(int argc, char** argv) {
    kivrel::ScenarioRunner runner(std::cout, std::cerr);
    return runner.run(std::vector<std::string>(argv + 1, argv + argc));
}
