// The game's one way to stop on an unrecoverable error.
#include "Fatal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>
#include <vector>

void consolePause()
{
    // A person at a terminal gets to read the message before the window disappears; a script,
    // a test or CI (no terminal on standard input) must never wait here.
    if (!isatty(STDIN_FILENO))
        return;
    std::cout << "Press Enter to continue . . ." << std::endl;
    std::getchar();
}

namespace {

std::vector<void (*)()>& finishers()
{
    static std::vector<void (*)()> functions;
    return functions;
}

} // namespace

void finishBeforeFatalExit(void (*finish)())
{
    std::vector<void (*)()>& functions = finishers();
    if (std::find(functions.begin(), functions.end(), finish) == functions.end())
        functions.push_back(finish);
}

void fatalExit()
{
    std::cout.flush();
    consolePause();
    for (void (*finish)() : finishers())
        finish();
    std::exit(-1);
}

void fatalError(const std::string& message)
{
    std::cout << message << std::endl;
    fatalExit();
}
