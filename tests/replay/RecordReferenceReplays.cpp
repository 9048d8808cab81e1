// Records every reference replay again, into tests/replay/reference/. Run it from the repository
// root on a display (`make replays`) after a rule of the game changed on purpose, and commit the
// new files with that change. Given names, it records only those references (a new one, without
// touching the others): record_reference_replays arena-ring
#include "ReplayScripts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <set>
#include <string>

int main(int argc, char** argv)
{
    int failures = 0;
    const std::set<std::string> only(argv + 1, argv + argc);
    for (const replayscripts::Reference& reference : replayscripts::references()) {
        if (!only.empty() && only.count(reference.name) == 0)
            continue;
        const std::string path = replayscripts::referencePath(reference);
        // The game runs once per process.
        const pid_t child = fork();
        if (child == 0)
            std::exit(replayscripts::recordReference(reference, path));
        int status = 0;
        waitpid(child, &status, 0);
        const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        std::cout << (ok ? "recorded " : "FAILED to record ") << path << std::endl;
        failures += ok ? 0 : 1;
    }
    return failures == 0 ? 0 : 1;
}
