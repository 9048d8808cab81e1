// The arenas a round can be played in: where each one's data lies and what it adds to the pieces
// every arena has.
#pragma once

#include <string>
#include <vector>

// Today's level, played with no option; its data stay in the mesh folder "Meshfiles/".
constexpr const char* defaultArenaName = "classic";
// The words --arena and arena= take besides an arena's name.
constexpr const char* randomArenaWord = "random";  // a new arena for every round
constexpr const char* listArenaWord = "list";      // --arena list: print the names and stop

// A piece an arena has beyond the ones every arena has: a static piece built from its mesh.
struct ArenaPiece {
    std::string mesh;     // the node's name in the arena's level.dae, also its cache file's name
    std::string texture;  // a file of the texture folder
};

// One arena as its folder describes it. Every arena's level.dae holds the meshes of
// levelMeshNames() (the pieces, the cubes' start places, their ornaments and the traps); its
// arena.txt (optional) holds one line "about=..." and a line "piece=MESH TEXTURE" for each further
// piece.
struct Arena {
    std::string name;                 // as --arena and arena= give it
    std::string folder;               // ends in "/": holds level.dae, protoBinaries/ and arena.txt
    std::string about;                // one line on its character; may be empty
    std::vector<ArenaPiece> pieces;   // built after the pieces every arena has, in this order

    // The meshes of its further pieces, which its level has beyond levelMeshNames().
    std::vector<std::string> pieceMeshes() const;
};

// Whether the text can name an arena: 1 to 32 lowercase letters, digits and '-', and not one of
// the words "random" and "list".
bool isArenaName(const std::string& name);

// The arenas found in the data folder: "classic" first, then the folders of "Arenas/" whose names
// are arena names, in name order. Read once, on the first call.
const std::vector<std::string>& arenaNames();
bool arenaExists(const std::string& name);

// The folder of an arena, by its name: "<data>Meshfiles/" for classic, "<data>Arenas/<name>/".
std::string arenaFolder(const std::string& name);

// Reads the arena's description from the text of its arena.txt (named by path in the message).
// Empty, with outArena's about and pieces filled; otherwise the one line that refuses the file,
// naming it and the line: an unknown key, a piece without its texture, a mesh name that cannot
// name a cache file or is one of the pieces every arena has, a piece named twice.
std::string readArenaText(const std::string& text, const std::string& path, Arena& outArena);

// The arena by its name, with its description read; a damaged arena.txt ends the game with its
// line. A folder without arena.txt is an arena with nothing beyond the pieces every arena has.
Arena loadArena(const std::string& name);
