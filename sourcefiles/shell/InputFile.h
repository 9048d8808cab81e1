// Reads the files the game takes in (settings, controller mappings, shaders, textures, sounds, the
// level and its mesh cache), and only when they are regular files of a size the reader expects;
// and writes whole buffers to the files and pipes the game gives out.
#pragma once

#include <cstdint>
#include <string>

// Why a file was not read.
enum class InputFileStatus {
    read,       // the bytes are there
    missing,    // nothing by that name (or a folder on the way is missing)
    notRegular, // a folder, a FIFO, a device or a socket
    tooLarge,   // larger than the reader takes; nothing was read
    unreadable, // there, but it cannot be opened or read (permissions, an input/output error)
};

// What a larger file than the reader takes gives.
enum class Oversize {
    refuse,        // tooLarge, nothing read
    takeBeginning, // its first maxBytes, as if the file ended there
};

// A file's contents, or why there are none.
struct InputFile {
    InputFileStatus status = InputFileStatus::missing;
    std::uint64_t size = 0;  // the whole file's size in bytes (known for a regular file only)
    std::uint64_t limit = 0; // the largest size the reader takes, for the message
    std::string bytes;       // the contents (or their beginning) when status is read
    std::string reason;      // the system's words when status is unreadable

    // A few words for a message naming the file: "not a regular file", "cannot be opened",
    // "70000 bytes, expected at most 65536", "cannot be read: Input/output error". Empty when read.
    std::string problem() const;
};

// Opens the path for reading without waiting (a FIFO does not block for a writer) and without
// taking a terminal as the controlling one, then checks the opened descriptor itself (so a file
// swapped in after a look at the path cannot slip through): only a regular file of at most
// maxBytes is read, whole. Never blocks, never reads more than maxBytes.
InputFile readInputFile(const std::string& path, std::uint64_t maxBytes, Oversize oversize = Oversize::refuse);

// The same checks for a reader that reads the file itself: an open descriptor (blocking reads,
// as usual) of a regular file of at most maxBytes, owned by the caller; -1 otherwise, with the
// reason in outFile (whose bytes stay empty).
int openInputFile(const std::string& path, std::uint64_t maxBytes, InputFile& outFile);

// Writes the whole buffer to the descriptor, going on after interruptions and short writes. Empty,
// or the cause of the failure in a few words ("No space left on device").
std::string writeAll(int fd, const std::string& bytes);

// Makes the folders of the path as needed, only for the player (mode 0700). False with the cause
// in outProblem ("cannot make the folder F (Permission denied)") when one cannot be made.
bool makeFolders(const std::string& folder, std::string& outProblem);

// Replaces the file at `path` (in a folder that exists) with the bytes atomically: a new temporary
// file beside it, "<path>.new-<pid>", created exclusively (so no other file is followed or
// overwritten) and only for the player, flushed to disk and renamed over the path; a reader sees
// the old file or the new one, never half of one. Empty, or the cause of the failure in a few
// words; the temporary file is gone either way.
std::string replaceFile(const std::string& path, const std::string& bytes);
