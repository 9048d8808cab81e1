// The game's one way to stop on an unrecoverable error.
#include "Fatal.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

void consolePause()
{
    // A person at a terminal gets to read the message before the window disappears; a script,
    // a test or CI (no terminal on standard input) must never wait here.
    if (!isatty(STDIN_FILENO))
        return;
    std::cout << "Press Enter to continue . . ." << std::endl;
    std::getchar();
}

void fatalExit()
{
    std::cout.flush();
    consolePause();
    std::exit(-1);
}

void fatalError(const std::string& message)
{
    std::cout << message << std::endl;
    fatalExit();
}
