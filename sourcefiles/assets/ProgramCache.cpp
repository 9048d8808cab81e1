// Linked shader programs kept between runs in the driver's own binary form.
#include "ProgramCache.h"

#include "DataFolder.h"
#include "Digest.h"
#include "InputFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

namespace {

// Every kept file starts with these bytes; readHeader compares them without the array's
// terminating null.
const char magic[] = "quorvel-program\n";
// sizeof counts the terminating null, hence the minus one: 16 bytes, the newline included.
constexpr std::size_t magicSize = sizeof magic - 1;
// readHeader marks a file of any other version not valid, so load declines it and the program is
// compiled and linked as without a cache.
constexpr std::uint32_t formatVersion = 1;
// magic, version, two shader fingerprints, the program's, binary format, length, fingerprint
constexpr std::size_t headerSize = magicSize + 4 + 8 + 8 + 8 + 4 + 4 + 8;
// The game's programs take a few kilobytes each.
constexpr std::uint64_t maxFileBytes = std::uint64_t(16) << 20;
// A folder holding more files than this is not read through for the index.
constexpr int maxIndexedFiles = 256;

// Least significant byte first: 0x01020304 is appended as 04 03 02 01.
void putU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
}

void putU64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xffu));
}

// Builds the number from its last byte down, so the byte at `at` ends least significant: 04 03 02
// 01 gives 0x01020304. The caller must keep at + size within bytes; readHeader does this by first
// requiring headerSize bytes.
std::uint64_t getLittleEndian(const std::string& bytes, std::size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// A kept file's header as read; valid only when the magic and the version are right.
struct Header {
    bool valid = false;
    std::uint64_t vertexShader = 0;
    std::uint64_t fragmentShader = 0;
    std::uint64_t program = 0;
    GLenum format = 0;
    std::uint32_t length = 0;
    std::uint64_t binaryDigest = 0;
};

// The fields lie at fixed offsets: version at 16, the vertex shader at 20, the fragment shader at
// 28, the program at 36, the format at 44, the length at 48 and the binary's fingerprint at 52,
// ending at 60, which is headerSize. The length is not checked against the bytes here; load does
// that.
Header readHeader(const std::string& bytes)
{
    Header header;
    if (bytes.size() < headerSize || bytes.compare(0, magicSize, magic) != 0)
        return header;
    std::size_t at = magicSize;
    if (getLittleEndian(bytes, at, 4) != formatVersion)
        return header;
    at += 4;
    header.vertexShader = getLittleEndian(bytes, at, 8);
    header.fragmentShader = getLittleEndian(bytes, at + 8, 8);
    header.program = getLittleEndian(bytes, at + 16, 8);
    header.format = static_cast<GLenum>(getLittleEndian(bytes, at + 24, 4));
    header.length = static_cast<std::uint32_t>(getLittleEndian(bytes, at + 28, 4));
    header.binaryDigest = getLittleEndian(bytes, at + 32, 8);
    header.valid = true;
    return header;
}

// glGetString may give null, for instance without a current context; that becomes an empty string.
std::string glString(GLenum name)
{
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    return text ? text : "";
}

// Sixteen lowercase digits, most significant first, zero-padded: 255 gives "00000000000000ff".
std::string hex(std::uint64_t value)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digits[value & 0xfu];
    return text;
}

} // namespace

std::string programCacheFolder()
{
    return playerPath("XDG_CACHE_HOME", ".cache", "/quorvel/programs/");
}

// Stays off unless the folder is set and the driver lists at least one binary format. The driver
// string goes into every shader fingerprint, so a driver with other strings files its programs
// under other names.
ProgramCache::ProgramCache(std::string folder) : where(std::move(folder))
{
    if (where.empty() || !GLEW_ARB_get_program_binary)
        return;
    GLint count = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &count);
    if (count <= 0)
        return;
    std::vector<GLint> listed(static_cast<std::size_t>(count));
    glGetIntegerv(GL_PROGRAM_BINARY_FORMATS, listed.data());
    for (GLint format : listed)
        formats.insert(static_cast<GLenum>(format));
    driver = glString(GL_VENDOR) + "\n" + glString(GL_RENDERER) + "\n" + glString(GL_VERSION) + "\n" +
             glString(GL_SHADING_LANGUAGE_VERSION);
    on = true;
}

// The stage is part of the fingerprint, so one text given as a vertex and as a fragment shader
// gets two.
std::uint64_t ProgramCache::shaderDigest(GLenum stage, const std::string& text) const
{
    Digest digest;
    digest.add(driver);
    digest.add(static_cast<std::int64_t>(stage));
    digest.add(text);
    return digest.value;
}

// The driver is not added again: both shader fingerprints already hold it.
std::uint64_t ProgramCache::programDigest(std::uint64_t vertexShader, std::uint64_t fragmentShader,
                                          const std::string& bindings) const
{
    Digest digest;
    digest.add(static_cast<std::int64_t>(vertexShader));
    digest.add(static_cast<std::int64_t>(fragmentShader));
    digest.add(bindings);
    return digest.value;
}

std::string ProgramCache::fileOf(std::uint64_t program) const
{
    return where + hex(program) + ".program";
}

// Reads only the first headerSize bytes of each ".program" file. Every entry counts towards
// maxIndexedFiles, whatever its extension, and an error while listing just ends the loop.
// indexRead is set first, so a failed listing is not tried again.
void ProgramCache::readIndex()
{
    indexRead = true;
    std::error_code error;
    std::filesystem::directory_iterator entries(where, error);
    int looked = 0;
    for (; !error && entries != std::filesystem::directory_iterator() && looked < maxIndexedFiles;
         entries.increment(error), ++looked) {
        const std::filesystem::path& path = entries->path();
        if (path.extension() != ".program")
            continue;
        std::ifstream file(path, std::ios::binary);
        std::string bytes(headerSize, '\0');
        if (!file.read(&bytes[0], static_cast<std::streamsize>(headerSize)))
            continue;
        const Header header = readHeader(bytes);
        if (header.valid) {
            known.insert(header.vertexShader);
            known.insert(header.fragmentShader);
        }
    }
}

// The index is read lazily, on the first question of a cache that is on.
bool ProgramCache::knowsShader(std::uint64_t shader)
{
    if (!on)
        return false;
    if (!indexRead)
        readIndex();
    return known.count(shader) > 0;
}

// Each check that fails gives false, so the caller compiles and links from the texts. The file's
// size must equal headerSize plus the recorded length exactly, the binary must match its
// fingerprint, and its format must be one the driver lists now; the link status then says whether
// the driver took the binary.
bool ProgramCache::load(GLuint program, std::uint64_t vertexShader, std::uint64_t fragmentShader,
                        const std::string& bindings) const
{
    if (!on)
        return false;
    const std::uint64_t key = programDigest(vertexShader, fragmentShader, bindings);
    const InputFile file = readInputFile(fileOf(key), maxFileBytes);
    if (file.status != InputFileStatus::read)
        return false;
    const Header header = readHeader(file.bytes);
    if (!header.valid || header.vertexShader != vertexShader || header.fragmentShader != fragmentShader ||
        header.program != key || file.bytes.size() != headerSize + header.length || formats.count(header.format) == 0)
        return false;
    Digest binary;
    binary.add(file.bytes.data() + headerSize, header.length);
    if (binary.value != header.binaryDigest)
        return false;
    glProgramBinary(program, header.format, file.bytes.data() + headerSize, static_cast<GLsizei>(header.length));
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    return linked != GL_FALSE;
}

// The length bound keeps the whole file within maxFileBytes, the limit load reads with. The driver
// may write fewer bytes than it reported, so the binary is cut to `written`.
void ProgramCache::store(GLuint program, std::uint64_t vertexShader, std::uint64_t fragmentShader,
                         const std::string& bindings)
{
    if (!on)
        return;
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0 || static_cast<std::uint64_t>(length) > maxFileBytes - headerSize)
        return;
    std::string binary(static_cast<std::size_t>(length), '\0');
    GLsizei written = 0;
    GLenum format = 0;
    glGetProgramBinary(program, length, &written, &format, &binary[0]);
    if (written <= 0 || formats.count(format) == 0)
        return;
    binary.resize(static_cast<std::size_t>(written));

    const std::uint64_t key = programDigest(vertexShader, fragmentShader, bindings);
    Digest binaryDigest;
    binaryDigest.add(binary.data(), binary.size());
    std::string bytes(magic, magicSize);
    putU32(bytes, formatVersion);
    putU64(bytes, vertexShader);
    putU64(bytes, fragmentShader);
    putU64(bytes, key);
    putU32(bytes, static_cast<std::uint32_t>(format));
    putU32(bytes, static_cast<std::uint32_t>(binary.size()));
    putU64(bytes, binaryDigest.value);
    bytes += binary;

    // Replaced atomically: a game starting meanwhile reads the old file or the new one.
    std::string problem;
    // where ends in "/", which substr drops for makeFolders. A failure at either step returns
    // quietly, leaving `known` as it was.
    if (!makeFolders(where.substr(0, where.size() - 1), problem) || !replaceFile(fileOf(key), bytes).empty())
        return;
    // Only a file actually written makes its shaders known to knowsShader.
    known.insert(vertexShader);
    known.insert(fragmentShader);
}

// A cache made anew destroys the one before, so a reference from an earlier call must not be kept
// across a later one.
ProgramCache& programCache()
{
    static std::unique_ptr<ProgramCache> cache;
    const std::string folder = programCacheFolder();
    // One made before the context had its entry points is off: it is asked again.
    if (!cache || cache->folder() != folder || !cache->enabled())
        cache = std::make_unique<ProgramCache>(folder);
    return *cache;
}
