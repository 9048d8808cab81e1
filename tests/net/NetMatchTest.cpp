// Whole network matches between processes of the built game on the loopback interface, each in a
// small window on the virtual display, steered by computer players at both ends.
#include "NetMessages.h"
#include "NetProto.pb.h"
#include "TestSupport.h"
#include "UdpRelay.h"

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <sstream>
#include <thread>

namespace {

// Start-up of a game on a loaded machine, and a generous bound on anything that should come soon.
constexpr double startSeconds = 90.0;
// A round of computer players to its end: under the sanitizers on a loaded machine the game runs
// far slower than real time, and the last two cubes can take minutes to settle it.
constexpr double roundSeconds = 200.0;

// A UDP port nobody uses on the loopback interface right now.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

// A host with the given seats that plays on (without an end to its match) until told otherwise.
std::unique_ptr<testsupport::BackgroundGame> startHost(int port, const std::string& seats, long long frames = 100000)
{
    auto host = testsupport::startMachine("--host " + std::to_string(port) + " --seats " + seats + " --match-points 0 --frames " +
                          std::to_string(frames));
    EXPECT_NE(host->waitForLine("Hosting a match on port " + std::to_string(port), 0, startSeconds),
              std::string::npos) << host->output();
    EXPECT_NE(host->waitForLine("------FINISHED INITIALIZATION------", 0, startSeconds), std::string::npos)
        << host->output();
    return host;
}

std::string joinArguments(int port, const std::string& seats, long long frames)
{
    return "--join 127.0.0.1:" + std::to_string(port) + " --seats " + seats + " --frames " + std::to_string(frames);
}

void killGame(const testsupport::BackgroundGame& game)
{
    const std::string pid = testsupport::readFile(game.dir + "/pid.txt");
    ASSERT_FALSE(pid.empty());
    ::kill(std::stoi(pid), SIGKILL);
}

// The rounds a console tells from its first "New Round" on: each round's lines up to and with
// its winner. Rounds the console saw only in part are left out.
std::vector<std::vector<std::string>> wholeRounds(const std::string& output)
{
    std::vector<std::vector<std::string>> rounds;
    std::vector<std::string> round;
    bool started = false;
    std::istringstream lines(output);
    std::string line;
    auto ends = [](const std::string& text, const std::string& tail) {
        return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    while (std::getline(lines, line)) {
        if (line == "New Round") {
            started = true;
            round.clear();
        } else if (started && ends(line, " is out")) {
            round.push_back(line);
        } else if (started && ends(line, " wins the round")) {
            round.push_back(line);
            rounds.push_back(round);
            round.clear();
        }
    }
    return rounds;
}

} // namespace

// Two machines, one player steered at each (by its computer player: the host cannot tell), and two
// computer players on the host: every round both consoles tell ends with the same cubes out in the
// same order and the same winner, straight over the loopback interface and through a relay that
// delays each datagram by 80 ms (give or take 20) each way and loses one in twenty.
TEST(NetMatch, TwoMachinesAgreeOnEveryRound)
{
    const struct {
        const char* row;
        bool relayed;
    } cases[] = {
        {"straight", false},
        {"80 ms each way, jitter and 5 % loss", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const int port = freePort();
        auto host = startHost(port, "cccc");
        std::unique_ptr<testsupport::UdpRelay> relay;
        if (c.relayed)
            relay = std::make_unique<testsupport::UdpRelay>("127.0.0.1", static_cast<uint16_t>(port),
                                                            testsupport::RelayFaults{80, 20, 0.05, 7});
        const int joinPort = relay ? relay->port() : port;
        auto client = testsupport::startMachine(joinArguments(joinPort, "c---", 1000000));
        ASSERT_NE(host->waitForLine("Blue joined from 127.0.0.1: plays Blue", 0, startSeconds), std::string::npos)
            << host->output();
        // Three rounds begun on the client's screen: two whole ones between them.
        std::size_t at = 0;
        for (int round = 0; round < 3 && at != std::string::npos; ++round)
            at = client->waitForLine("New Round", at, roundSeconds);
        ASSERT_NE(at, std::string::npos) << client->output();
        EXPECT_NE(client->output().find("\nBlue joined 127.0.0.1:" + std::to_string(joinPort) + ": plays Blue\n"),
                  std::string::npos) << client->output();
        EXPECT_FALSE(client->exited()) << client->output();

        const auto hostRounds = wholeRounds(host->output());
        const auto clientRounds = wholeRounds(client->output());
        ASSERT_GE(clientRounds.size(), 2u) << client->output();
        // The client's rounds are a run of the host's.
        bool found = false;
        for (std::size_t start = 0; start + clientRounds.size() <= hostRounds.size() && !found; ++start)
            found = std::equal(clientRounds.begin(), clientRounds.end(), hostRounds.begin() + static_cast<long>(start));
        EXPECT_TRUE(found) << "host:\n" << host->output() << "\nclient:\n" << client->output();
        if (relay) {
            EXPECT_GT(relay->datagramsLost(), 0u);
        }
    }
}

// A joining machine's people get a free seat, else the first seat the computer plays, in the
// round under way; the console on both machines says who plays which colour. With every seat
// played by people the join is refused before the client's window opens.
TEST(NetMatch, JoiningTakesAFreeSeatElseAComputers)
{
    const struct {
        const char* row;
        const char* hostSeats;
        const char* clientSeats;
        std::vector<std::string> hostLines;
        std::vector<std::string> clientLines;
        int exitCode;  // of the client; -1: it plays on
    } cases[] = {
        {"a computer's seat", "hccc", "h---", {"Blue joined from 127.0.0.1: plays Red"}, {"Blue joined @: plays Red"}, -1},
        {"a free seat first", "cc-c", "-h--", {"Red joined from 127.0.0.1: plays Green"}, {"Red joined @: plays Green"}, -1},
        {"two people", "hc-c", "--hh",
         {"Green joined from 127.0.0.1: plays Green", "Yellow joined from 127.0.0.1: plays Red"},
         {"Green joined @: plays Green", "Yellow joined @: plays Red"}, -1},
        {"full", "hhhc", "hh--", {"net: 127.0.0.1 refused: the match is full"},
         {"The match at @ is full: every seat is played by people"}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const int port = freePort();
        const std::string at = "127.0.0.1:" + std::to_string(port);
        auto host = startHost(port, c.hostSeats);
        auto client = testsupport::startMachine(joinArguments(port, c.clientSeats, 200));
        for (const std::string& line : c.hostLines)
            EXPECT_NE(host->waitForLine(line, 0, startSeconds), std::string::npos) << host->output();
        for (std::string line : c.clientLines) {
            line.replace(line.find('@'), 1, at);
            EXPECT_NE(client->waitForLine(line, 0, startSeconds), std::string::npos) << client->output();
        }
        if (c.exitCode >= 0) {
            ASSERT_TRUE(client->waitForExit(startSeconds)) << client->output();
            EXPECT_EQ(client->exitCode(), c.exitCode) << client->output();
            EXPECT_EQ(client->output().find("FINISHED INITIALIZATION"), std::string::npos) << client->output();
        } else {
            EXPECT_NE(client->waitForLine("------FINISHED INITIALIZATION------", 0, startSeconds), std::string::npos)
                << client->output();
        }
    }
}

// A client that vanishes (killed, no goodbye) loses its seat to the computer within 6 s of
// silence, and the match goes on to the round's end.
TEST(NetMatch, VanishedClientIsReplacedAndTheRoundEnds)
{
    const int port = freePort();
    auto host = startHost(port, "cccc");
    auto client = testsupport::startMachine(joinArguments(port, "c---", 100000));
    ASSERT_NE(client->waitForLine("------FINISHED INITIALIZATION------", 0, startSeconds), std::string::npos)
        << client->output();
    const std::size_t joined = host->waitForLine("Blue joined from 127.0.0.1: plays Blue", 0, startSeconds);
    ASSERT_NE(joined, std::string::npos) << host->output();
    // Playing, not still starting: a client that dies in its own start-up (before it ever steered)
    // is noticed by the network library's timeout, within 15 s.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    killGame(*client);
    const std::size_t left = host->waitForLine("Blue left: the computer plays Blue", joined, 6.0);
    EXPECT_NE(left, std::string::npos) << host->output();
    EXPECT_NE(host->waitForLine("New Round", left == std::string::npos ? joined : left, roundSeconds), std::string::npos)
        << host->output();
    EXPECT_FALSE(host->exited());
}

// A host that quits or vanishes ends the match on its client with one line, exit status 0 at once
// in a run of a fixed number of frames.
TEST(NetMatch, HostGoneEndsTheClient)
{
    const struct {
        const char* row;
        bool kill;
        const char* line;
    } cases[] = {
        {"the host quits", false, "The host closed the match"},
        {"the host vanishes", true, "Lost the host: no answer for 5 s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const int port = freePort();
        // The quitting host ends its run after a number of frames, long enough for the join.
        auto host = startHost(port, "cccc", c.kill ? 100000 : 1500);
        auto client = testsupport::startMachine(joinArguments(port, "c---", 100000));
        ASSERT_NE(client->waitForLine("------FINISHED INITIALIZATION------", 0, startSeconds), std::string::npos)
            << client->output();
        if (c.kill)
            killGame(*host);
        ASSERT_TRUE(client->waitForExit(startSeconds)) << client->output();
        EXPECT_EQ(client->exitCode(), 0) << client->output();
        const std::string ending = std::string("\n") + c.line + "\nBye, see you around!\n";
        const std::string output = client->output();
        EXPECT_EQ(output.substr(output.size() - std::min(output.size(), ending.size())), ending) << output;
    }
}

// Refusals come with one line and their own exit status, before the client's window opens.
TEST(NetMatch, RefusedJoinsEndBeforeTheWindow)
{
    const int quietPort = freePort();
    const struct {
        const char* row;
        std::string arguments;
        bool levelEdited;
        std::string line;
        int exitCode;
    } cases[] = {
        {"no host", "--join 127.0.0.1:" + std::to_string(quietPort), false,
         "No answer from 127.0.0.1:" + std::to_string(quietPort) + " within 5 s: is a match hosted there?", 7},
        {"no such host", "--join nosuch.invalid", false, "Cannot join nosuch.invalid:26270: no such host", 8},
        {"IPv6", "--join [::1]:9000", false,
         "Cannot join [::1]:9000: this game's network library speaks IPv4 only; give an IPv4 address or a host name", 8},
        {"another level", "--join 127.0.0.1:@", true, "The match at 127.0.0.1:@ plays another level (the mesh cache differs)", 6},
        {"a port that is no port", "--join 127.0.0.1:99999", false,
         "quorvel: --join '127.0.0.1:99999': the port must be a whole number from 1 to 65535", 2},
    };
    const int port = freePort();
    auto host = startHost(port, "hccc");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        std::string arguments = c.arguments;
        std::string line = c.line;
        for (std::string* text : {&arguments, &line}) {
            const std::size_t mark = text->find('@');
            if (mark != std::string::npos)
                text->replace(mark, 1, std::to_string(port));
        }
        const std::string dir = testsupport::machineFolder();
        if (c.levelEdited) {
            // One byte of one mesh: another level.
            const std::string mesh = dir + "/Quorvel/Meshfiles/protoBinaries/Platform.txt";
            std::string bytes = testsupport::readFile(mesh);
            bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x01);
            testsupport::writeFile(mesh, bytes);
        }
        const testsupport::RunResult run = testsupport::runCommand(
            "XDG_CONFIG_HOME='" + dir + "/config' ALSOFT_DRIVERS=null timeout 60 '" + testsupport::gameBinary() + "' " + arguments, dir);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(line + "\n"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("FINISHED INITIALIZATION"), std::string::npos) << run.output;
    }
    // A second host on a port that is taken.
    const std::string dir = testsupport::machineFolder();
    const testsupport::RunResult second = testsupport::runCommand(
        "XDG_CONFIG_HOME='" + dir + "/config' ALSOFT_DRIVERS=null timeout 60 '" + testsupport::gameBinary() + "' --host " +
            std::to_string(port) + " --frames 5", dir);
    EXPECT_EQ(second.exitCode, 8) << second.output;
    EXPECT_NE(second.output.find("Cannot host a match on port " + std::to_string(port) + ": the port is taken or not allowed\n"),
              std::string::npos) << second.output;
}

// A peer that is not the game: hellos of another version and another level are refused with their
// reasons, garbage is ignored, and a peer that floods is dropped; the host plays on and still
// takes a real client afterwards.
TEST(NetMatch, HostSurvivesHostilePeers)
{
    const int port = freePort();
    auto host = startHost(port, "hccc");
    ASSERT_EQ(enet_initialize(), 0);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);

    // Connects a raw peer; sends the packets; returns what the host answered on the reliable channel.
    const auto talk = [&](const std::vector<std::string>& packets, int repeat) {
        std::vector<HostMessage> answers;
        ENetHost* me = enet_host_create(nullptr, 1, 2, 0, 0);
        ENetPeer* peer = enet_host_connect(me, &address, 2, 0);
        ENetEvent event;
        bool connected = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            if (enet_host_service(me, &event, 50) <= 0)
                continue;
            if (event.type == ENET_EVENT_TYPE_CONNECT) {
                connected = true;
                for (int i = 0; i < repeat; ++i) {
                    for (const std::string& bytes : packets)
                        enet_peer_send(peer, 1, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
                }
                enet_host_flush(me);
            } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                if (auto message = decodeHostMessage(event.packet->data, event.packet->dataLength))
                    answers.push_back(*message);
                enet_packet_destroy(event.packet);
            } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
                break;
            }
        }
        EXPECT_TRUE(connected);
        enet_host_destroy(me);
        return answers;
    };

    HelloMessage otherVersion;
    otherVersion.gameVersion = "0.9.0";
    otherVersion.people = {0};
    HelloMessage otherLevel;
    otherLevel.gameVersion = testsupport::runCommand("'" + testsupport::gameBinary() + "' --version", ".").output.substr(8);
    otherLevel.gameVersion.erase(otherLevel.gameVersion.find_last_not_of('\n') + 1);
    otherLevel.people = {0};
    otherLevel.levelDigest = 12345;
    const struct {
        const char* row;
        std::vector<std::string> packets;
        RefusalReason reason;
    } refusals[] = {
        {"another version", {"garbage\xff\xff", encodeHello(otherVersion)}, RefusalReason::version},
        {"another level", {encodeHello(otherLevel)}, RefusalReason::level},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.row);
        const std::vector<HostMessage> answers = talk(c.packets, 1);
        ASSERT_EQ(answers.size(), 1u);
        ASSERT_TRUE(answers[0].refusal);
        EXPECT_EQ(answers[0].refusal->reason, c.reason);
    }
    // Far more than a game ever sends in a second.
    talk({std::string(1000, 'x')}, 400);
    EXPECT_NE(host->waitForLine("net: 127.0.0.1 sends too much: dropped", 0, 30.0), std::string::npos) << host->output();
    enet_deinitialize();

    auto client = testsupport::startMachine(joinArguments(port, "h---", 100));
    EXPECT_NE(host->waitForLine("Blue joined from 127.0.0.1: plays Red", 0, startSeconds), std::string::npos) << host->output();
    EXPECT_FALSE(host->exited()) << host->output();
}

// The host records a network match like a match at one machine: the steering that came from the
// other machine is what the recording holds, and the match replays to its end.
TEST(NetMatch, RecordedMatchReplays)
{
    const int port = freePort();
    const std::string replayFile = testsupport::machineFolder() + "/network.replay";
    auto host = testsupport::startMachine("--host " + std::to_string(port) + " --seats cccc --match-points 0 --frames 1500 --record " + replayFile);
    ASSERT_NE(host->waitForLine("------FINISHED INITIALIZATION------", 0, startSeconds), std::string::npos) << host->output();
    auto client = testsupport::startMachine(joinArguments(port, "c---", 100000));
    ASSERT_TRUE(host->waitForExit(startSeconds)) << host->output();
    EXPECT_EQ(host->exitCode(), 0) << host->output();
    const std::string hostOutput = host->output();
    const std::size_t joined = hostOutput.find("\nBlue joined from 127.0.0.1: plays Blue\n");
    ASSERT_NE(joined, std::string::npos) << hostOutput;
    EXPECT_NE(hostOutput.find("\nReplay saved to " + replayFile + "\n", joined), std::string::npos) << hostOutput;
    ASSERT_TRUE(client->waitForExit(startSeconds)) << client->output();

    const std::string dir = testsupport::machineFolder();
    const testsupport::RunResult replay = testsupport::runCommand(
        "XDG_CONFIG_HOME='" + dir + "/config' ALSOFT_DRIVERS=null '" + testsupport::gameBinary() + "' --replay " + replayFile + " --fixed-step", dir);
    EXPECT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_NE(replay.output.find("\nReplay matched 1500 frames\n"), std::string::npos) << replay.output;
}
