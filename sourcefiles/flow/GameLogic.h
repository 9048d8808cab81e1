// The round clock and rules, the contact events, and the physics helpers every body is built with.
#pragma once

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include <map>
#include <string>
#include <vector>

class Cube;

// Created on first use (while the scene builds its objects, which starts the first round's
// clock) and never destroyed.
// Kept for the whole run: the physics helpers, roundNumber. Reset by each new match: roundWins,
// matchWinner. Reset by each new round: roundStartTime, roundWonTime, roundOrder. Used up by
// every contact pass: simulatedTime.
class GameLogic {
public:
    static GameLogic* getInstance();

    // rounds (GameLogic.cpp)
    // Keyboard commands, the round clock (which stands still while the round stands), the next
    // round 3 s after a win when no person is seated, then the contacts of the last physics step,
    // for the time that step simulated. A won match waits longer, for its scoreboard, and the next
    // round is then a new match.
    void update(double frameTime);
    // Whether the round stands still this frame: paused (P, Space, a lost focus), or the help
    // overlay open. Nothing moves and the round clock stops; closing the help lets the round go on
    // only when it was not paused.
    bool isRoundStanding() const;
    // Told by the frame loop after each physics step (there is none while paused): the seconds
    // the world really simulated, i.e. the sub-steps taken (at most the cap) times their length.
    void addSimulatedTime(double seconds);
    // A new round: every object back, roundOver off, spin 1; after a won match it is the first
    // round of a new match.
    void resetGame();
    void startNextRound();            // resetGame(), announced: "New Round" and "StartGame"
    // true once one cube is left; rewards the winner once and, when that decides the match,
    // names its winner: "Blue wins the match"
    bool checkRoundOver();
    bool playerOut(Cube* cube);       // points by drop-out order, out of activePlayers; checkRoundOver()
    double getRoundTime();            // seconds since the round started, paused time excluded
    void toggleDebug();
    bool toggleWireframe();           // returns the new value
    void togglePartyMode();           // and re-applies every active cube's rotation freedom

    // matches (GameLogic.cpp): won by the first cube to GameState::matchPoints points; among
    // several there, the most points, then the most round wins, then the better place in the
    // deciding round.
    // Every score and round win back to 0 and the first round of the match ("New match").
    void startNewMatch();
    // This round's cubes from the first place down: the winner (once there is one), then the
    // others in the reverse order of going out; cubes still in an unfinished round are left out.
    std::vector<std::string> roundPlaces() const;

    // contacts (GameLogic.cpp): cubes bumping play "Muh" once per frame; traps hit cubes for
    // contactTime seconds of contact.
    void processContacts(double contactTime);

    // physics helpers (GameLogicPhysics.cpp)
    // A BVH triangle-mesh shape over indexCount indices into positions (x, y, z per vertex).
    // The shape and its mesh live as long as the program.
    btCollisionShape* createTriangleMeshShape(int indexCount, const float* positions, const unsigned int* indices);
    // A new array of 16 floats, column-major (the layout btTransform::setFromOpenGLMatrix reads);
    // the caller owns it.
    float* mat4ToFloat16(const glm::mat4& matrix);
    // A matrix from 16 column-major floats (the layout btTransform::getOpenGLMatrix writes).
    glm::mat4 float16ToMat4(const float* array);

    double roundStartTime = 0.0;  // clock time of the round's start, moved forward by paused frames
    double roundWonTime = 0.0;    // round time at which the round was won; meaningful once roundOver
    int roundNumber = 0;          // rounds started by resetGame() so far; the first round is 0
    // Seconds the physics world simulated since the last contact pass; that pass uses them up.
    // A paused frame steps nothing, so its contacts (the stale ones of the last step) hurt no one.
    double simulatedTime = 0.0;
    std::vector<std::string> roundOrder;   // this round's cubes in the order they went out, the winner last
    std::map<std::string, int> roundWins;  // cube name -> rounds won in this match
    std::string matchWinner;               // the cube that won the match; meaningful once matchOver

private:
    GameLogic();
    void clearMatch();                     // scores and round wins to 0, matchOver off, "New match"
    void decideMatch();                    // after a round's win: is there a match winner?
};
