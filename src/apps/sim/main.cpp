/*
 * Answers a lone --version itself; other command lines go, without the program name, to a
 * ScenarioRunner whose result becomes the exit status.
 */
#include <iostream>
#include <string_view>

#include "apps/sim/ScenarioRunner.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::cout << "kivrel-sim " KIVREL_VERSION "\n";
        return 0;
    }
    kivrel::ScenarioRunner runner(std::cout, std::cerr);
    return runner.run(std::vector<std::string>(argv + 1, argv + argc));
}
