// Command-line options for automation and headless runs.
#include "Options.h"

#include "Arena.h"
#include "GameState.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#ifndef QUORVEL_VERSION
// Used only when the build defines no version, so versionText then gives "quorvel unknown".
#define QUORVEL_VERSION "unknown"
#endif

namespace {

// A whole number written plainly (digits, an optional minus; no plus, blank or other text) within
// [lowest, highest].
bool parseWholeNumber(const std::string& value, long long lowest, long long highest, long long& outNumber)
{
    // strtoll reports through end where it stopped reading, so text left after the digits can be
    // caught below.
    char* end = nullptr;
    // errno is cleared first so that an out-of-range error from strtoll comes from this call and
    // not from an earlier one.
    errno = 0;
    const long long number = std::strtoll(value.c_str(), &end, 10);
    // Worked cases for the range 1 to 65535: "80" passes; "80x" fails because end points at 'x';
    // "" fails; "70000" is out of range; "+80" and " 80" would both parse as 80 but are refused by
    // their first character; a value past long long's range sets errno.
    if (value.empty() || *end != '\0' || errno != 0 || number < lowest || number > highest || value[0] == '+' ||
        value[0] == ' ')
        return false;
    // outNumber is written only on success and keeps its old value on every failure.
    outNumber = number;
    return true;
}

} // namespace

// With --menu the title menu always opens; otherwise it opens only when --play is absent and no
// automation or network option is set. For example, no options gives true, while "--frames 10"
// gives false because frames is above zero.
bool isStartedForPlay(const Options& options)
{
    if (options.menu)
        return true;
    // --frames only accepts values of 1 or more, so frames > 0 means a frame limit was given.
    const bool automated = options.seats || options.frames > 0 || !options.record.empty() ||
                           !options.replay.empty() || !options.screenshot.empty() || options.host || options.join;
    return !options.play && !automated;
}

std::string helpText()
{
    // One text block whose option list and exit statuses have to be kept in step with parseOptions
    // and the callers that return these codes.
    return std::string(usageLine) + "\n"
           "Up to four players steer cubes at one keyboard; the last cube standing wins the round.\n"
           "\n"
           "Options:\n"
           "  --frames N           stop after N frames through the normal shut-down\n"
           "  --screenshot FILE    when the run ends, save the last frame shown as a PNG\n"
           "  --seats SPEC         who sits where, four letters for Blue, Red, Green, Yellow:\n"
           "                       h a person, c the computer, - nobody (as the setting seats=)\n"
           "  --bot-level LEVEL    the computer's strength: easy, normal or hard\n"
           "  --match-points N     a match is won by the first to N points (default 15);\n"
           "                       0 plays on for ever (as the setting matchPoints=)\n"
           "  --arena NAME         the arena to play (as the setting arena=); random: a new one\n"
           "                       each round; list: print the arenas' names and exit\n"
           "  --record FILE        record the match into a replay file\n"
           "  --replay FILE        watch a recorded match again and check that it plays the same\n"
           "  --fixed-step         the game's clock moves exactly 1/60 s per frame\n"
           "  --host [PORT]        host a match others join over the network (port 26270 unless given)\n"
           "  --join ADDRESS[:PORT] join the match hosted at ADDRESS (IPv4 or a host name); --seats\n"
           "                       says who plays at this machine (h---, the default: one person at\n"
           "                       Blue's keys); the host gives each a seat\n"
           "  --menu               open on the title menu, even with the options above\n"
           "  --play               start straight into the round, without the title menu\n"
           "  --help, -h           print this help and exit\n"
           "  --version            print the version and exit\n"
           "\n"
           "Data: the folder named by QUORVEL_DATA, else Quorvel/ in the working directory, else\n"
           "../share/quorvel/ beside the executable, else (for the game in its build folder only)\n"
           "the source tree the game was built from.\n"
           "Settings: config.txt in the data folder, then $XDG_CONFIG_HOME/quorvel/settings.txt\n"
           "(~/.config/quorvel/settings.txt), which the menus write, then the options. Keys: F1 in the game.\n"
           "\n"
           "Exit status: 0 after a normal end, 2 for a bad option or a recording that could never be\n"
           "saved, 3 when a replay did not play as recorded, 4 when the match to join is full, 5 when it\n"
           "plays another version, 6 another level, 7 when its host does not answer within 5 s, 8 for a\n"
           "network address that cannot be used, 255 for a fatal error such as missing data or a replay\n"
           "file that is refused.";
}

std::string versionText()
{
    // The version is whatever the build put in QUORVEL_VERSION, fixed when the program is
    // compiled.
    return std::string("quorvel ") + QUORVEL_VERSION;
}

// Fills a local Options and copies it to outOptions only once every argument and every cross-check
// passes. On failure outOptions is left as it was and outError holds a single message. Flags stand
// alone, the other options take the next argument, and a repeated option overwrites the earlier
// one.
bool parseOptions(int argc, const char* const* argv, Options& outOptions, std::string& outError)
{
    Options options;
    std::optional<std::string> seatsText;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--fixed-step") {
            options.fixedStep = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            options.showHelp = true;
            continue;
        }
        if (option == "--version") {
            options.showVersion = true;
            continue;
        }
        if (option == "--host") {
            options.host = true;
            // The port is optional: a whole number right after --host is it.
            long long port = 0;
            // An argument starting with '-' is treated as the next option, so "--host --play"
            // keeps the default port. "--host 80x" is an error, not an unknown option.
            if (i + 1 < argc && argv[i + 1][0] != '-') {
                const std::string value = argv[++i];
                if (!parseWholeNumber(value, 1, 65535, port)) {
                    outError = "--host takes a port from 1 to 65535, not '" + value + "'";
                    return false;
                }
                options.hostPort = static_cast<int>(port);
            }
            continue;
        }
        if (option == "--menu" || option == "--play") {
            (option == "--menu" ? options.menu : options.play) = true;
            continue;
        }
        // These options all take a value; any argument not matched above and not in this list is
        // unknown.
        if (option != "--frames" && option != "--screenshot" && option != "--seats" && option != "--bot-level" &&
            option != "--match-points" && option != "--record" && option != "--replay" && option != "--arena" &&
            option != "--join") {
            outError = "unknown option " + option;
            return false;
        }
        // The next argument becomes the value whatever it looks like, so "--record --play" records
        // into a file named "--play".
        if (i + 1 >= argc) {
            outError = option + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (option == "--frames") {
            long long frames = 0;
            // Zero and negative numbers are refused, which keeps frames > 0 as the sign of a frame
            // limit.
            if (!parseWholeNumber(value, 1, std::numeric_limits<long long>::max(), frames)) {
                outError = "--frames takes a positive whole number, not '" + value + "'";
                return false;
            }
            options.frames = frames;
        } else if (option == "--match-points") {
            long long points = 0;
            // 0 is accepted here; the help text describes it as a match that plays on for ever.
            if (!parseWholeNumber(value, 0, maxMatchPoints, points)) {
                outError = "--match-points takes a whole number from 0 to " + std::to_string(maxMatchPoints) +
                           ", not '" + value + "'";
                return false;
            }
            options.matchPoints = static_cast<int>(points);
        } else if (option == "--arena") {
            // The words for random and list are allowed alongside the real arena names.
            if (!isArenaName(value) && value != randomArenaWord && value != listArenaWord) {
                outError = "--arena takes an arena's name, random or list, not '" + value + "'";
                return false;
            }
            options.arena = value;
        } else if (option == "--seats") {
            // Read once every option is known: a machine that joins may bring a single player.
            seatsText = value;
        } else if (option == "--join") {
            JoinAddress address;
            // parseJoinAddress writes its own message into outError, so nothing is added here.
            if (!parseJoinAddress(value, address, outError))
                return false;
            options.join = address;
        } else if (option == "--bot-level") {
            BotLevel level = BotLevel::normal;
            if (!parseBotLevel(value, level)) {
                outError = "--bot-level takes easy, normal or hard, not '" + value + "'";
                return false;
            }
            options.botLevel = level;
        } else {
            // Only --screenshot, --record and --replay reach this branch, and each is refused with
            // an empty file name.
            if (value.empty()) {
                outError = option + " needs a file name";
                return false;
            }
            if (option == "--screenshot")
                options.screenshot = value;
            else if (option == "--record")
                options.record = value;
            else
                options.replay = value;
        }
    }
    // The conflict checks run after the loop, so the order of the options on the command line
    // makes no difference.
    if (!options.record.empty() && !options.replay.empty()) {
        outError = "--record and --replay cannot be used together";
        return false;
    }
    if (options.arena && !options.replay.empty()) {
        outError = "--arena and --replay cannot be used together";
        return false;
    }
    if (seatsText) {
        SeatKinds seats;
        std::string problem;
        // A joining machine may fill just one seat; any other run needs at least leastTakenSeats
        // taken.
        if (!parseSeats(*seatsText, seats, problem, options.join ? 1 : leastTakenSeats)) {
            outError = "--seats '" + *seatsText + "': " + problem;
            return false;
        }
        options.seats = seats;
    } else if (options.join) {
        // A machine that joins brings one person at Blue's keys unless told otherwise.
        options.seats = SeatKinds{SeatKind::person, SeatKind::empty, SeatKind::empty, SeatKind::empty};
    }
    if (options.host && options.join) {
        outError = "--host and --join cannot be used together";
        return false;
    }
    // When both --menu and --replay are given, the message names --menu.
    if ((options.host || options.join) && (!options.replay.empty() || options.menu)) {
        outError = std::string(options.host ? "--host" : "--join") + " cannot be used with " +
                   (options.menu ? "--menu" : "--replay");
        return false;
    }
    // Refused because random would pick arenas on each machine separately, and every machine has
    // to play one arena.
    if ((options.host || options.join) && options.arena && *options.arena == randomArenaWord) {
        outError = "--arena random cannot be used with --host or --join: every machine plays one arena";
        return false;
    }
    // Recording is left to the host; a joining machine may not record.
    if (options.join && !options.record.empty()) {
        outError = "--join cannot be used with --record: the host records the match";
        return false;
    }
    if (options.menu && options.play) {
        outError = "--menu and --play cannot be used together";
        return false;
    }
    // Reached only when every check has passed, so outOptions never holds a half-parsed set of
    // options.
    outOptions = options;
    return true;
}
