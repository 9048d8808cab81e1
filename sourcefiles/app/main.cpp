// Quorvel: up to four players steer physics cubes over a level at one keyboard; the last cube
// standing wins the round.
#include "Game.h"
#include "Options.h"

#include <iostream>

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::cout << "quorvel: " << error << std::endl << usageLine << std::endl;
        return 2;
    }
    if (options.showHelp) {
        std::cout << helpText() << std::endl;
        return 0;
    }
    if (options.showVersion) {
        std::cout << versionText() << std::endl;
        return 0;
    }
    return runGame(options);
}
