// Linked shader programs kept between runs in the driver's own binary form.
#pragma once

#include "Gl.h"

#include <cstdint>
#include <set>
#include <string>

// Where the programs are kept: "$XDG_CACHE_HOME/quorvel/programs/", else
// "$HOME/.cache/quorvel/programs/" (a relative XDG_CACHE_HOME is ignored, as the freedesktop
// folders have it); empty, and so no cache, without either.
std::string programCacheFolder();

// A program linked once is kept as the driver hands it out (glGetProgramBinary), and a later start
// takes it back (glProgramBinary) instead of compiling its two shaders and linking them again. The
// software renderer's shader compiler then never starts: it takes 6 MB the moment it compiles its
// first shader, and keeps them while the context lives. The machine code the renderer makes from
// a program is the same either way, and so is every picture.
//
// A program is filed under a fingerprint of the driver's identity (vendor, renderer and version
// strings), both shaders' texts and the outputs bound before linking, as "<16 hex digits>.program":
// "quorvel-program\n", the format's version (1), the two shaders' fingerprints, the program's, the
// driver's binary format, the binary's length and fingerprint (every number 32 or 64 bits, least
// significant byte first), then the binary. A file that is damaged or of another version, a
// binary the driver refuses (after an update, say) and a folder that cannot be written are
// silent: the program is compiled and linked from its files, as without a cache, and written anew.
//
// Every call needs the OpenGL context current; one cache serves the whole process
// (programCache()). Only what loadShader and linkShaders (AssetLoader.h) ask of it.
class ProgramCache {
public:
    // Off when the folder (ending in "/") is empty or the driver offers no binary format.
    explicit ProgramCache(std::string folder);

    bool enabled() const { return on; }
    const std::string& folder() const { return where; }

    // The fingerprint of a shader's text for its stage, under this driver; what the other calls
    // take.
    std::uint64_t shaderDigest(GLenum stage, const std::string& text) const;
    // Whether a kept program was linked from the shader: its text then compiles, so it need not be
    // compiled unless the program has to be linked from the texts after all.
    bool knowsShader(std::uint64_t shader);

    // Gives the program the kept binary of the two shaders linked with these bindings ("" for
    // none, "fragColor=0" for an output bound to location 0); false when there is none, when its
    // file is damaged or when the driver refuses it.
    bool load(GLuint program, std::uint64_t vertexShader, std::uint64_t fragmentShader, const std::string& bindings) const;
    // Keeps the binary of the program just linked from the two shaders with these bindings.
    void store(GLuint program, std::uint64_t vertexShader, std::uint64_t fragmentShader, const std::string& bindings);

private:
    std::uint64_t programDigest(std::uint64_t vertexShader, std::uint64_t fragmentShader, const std::string& bindings) const;
    std::string fileOf(std::uint64_t program) const;
    void readIndex();

    std::string where;             // ends in "/"; empty for none
    bool on = false;
    std::string driver;            // vendor, renderer, version and language version, one a line
    std::set<GLenum> formats;      // the driver's binary formats
    bool indexRead = false;
    std::set<std::uint64_t> known; // the shaders of every kept program (readIndex, store)
};

// The process's cache for programCacheFolder() as it is now: a new one when that folder changed or
// when the one before is off (it may have been made before the context had its entry points).
ProgramCache& programCache();
