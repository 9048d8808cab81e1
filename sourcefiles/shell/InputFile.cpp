// Reads the files the game takes in, only when they are regular files of a size the reader expects.
#include "InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The checks both entries share. Takes the descriptor's ownership: closes it unless it is returned.
int checkOpened(int fd, std::uint64_t maxBytes, Oversize oversize, InputFile& outFile)
{
    outFile.limit = maxBytes;
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        outFile.status = InputFileStatus::unreadable;
        outFile.reason = std::strerror(errno);
        close(fd);
        return -1;
    }
    if (!S_ISREG(status.st_mode)) {
        outFile.status = InputFileStatus::notRegular;
        close(fd);
        return -1;
    }
    outFile.size = static_cast<std::uint64_t>(status.st_size);
    if (outFile.size > maxBytes && oversize == Oversize::refuse) {
        outFile.status = InputFileStatus::tooLarge;
        close(fd);
        return -1;
    }
    // Reads of a regular file never wait anyway; the flag only kept the open from waiting.
    const int flags = fcntl(fd, F_GETFL);
    if (flags != -1)
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    outFile.status = InputFileStatus::read;
    return fd;
}

int openChecked(const std::string& path, std::uint64_t maxBytes, Oversize oversize, InputFile& outFile)
{
    outFile = InputFile{};
    outFile.limit = maxBytes;
    // A device is not even opened when the path already shows one: opening some has effects of
    // its own. The path may change before the open; the descriptor is checked again below.
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        outFile.status = InputFileStatus::notRegular;
        return -1;
    }
    int fd = -1;
    do {
        fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            outFile.status = InputFileStatus::missing;
        } else {
            // A device or a socket can refuse the open itself; it is no regular file either way.
            outFile.status = errno == ENXIO || errno == ENODEV ? InputFileStatus::notRegular : InputFileStatus::unreadable;
            outFile.reason = std::strerror(errno);
        }
        return -1;
    }
    return checkOpened(fd, maxBytes, oversize, outFile);
}

} // namespace

std::string InputFile::problem() const
{
    switch (status) {
    case InputFileStatus::read:
        return {};
    case InputFileStatus::missing:
        return "cannot be opened";
    case InputFileStatus::notRegular:
        return "not a regular file";
    case InputFileStatus::tooLarge:
        return std::to_string(size) + " bytes, expected at most " + std::to_string(limit);
    case InputFileStatus::unreadable:
        return reason.empty() ? "cannot be read" : "cannot be read: " + reason;
    }
    return {};
}

InputFile readInputFile(const std::string& path, std::uint64_t maxBytes, Oversize oversize)
{
    InputFile file;
    const int fd = openChecked(path, maxBytes, oversize, file);
    if (fd < 0)
        return file;
    // The size the descriptor gave; a file that grows meanwhile is read up to it, one that
    // shrinks up to its new end.
    const std::uint64_t wanted = file.size < maxBytes ? file.size : maxBytes;
    file.bytes.resize(static_cast<std::size_t>(wanted));
    std::size_t got = 0;
    while (got < file.bytes.size()) {
        const ssize_t count = read(fd, file.bytes.data() + got, file.bytes.size() - got);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            file.status = InputFileStatus::unreadable;
            file.reason = std::strerror(errno);
            file.bytes.clear();
            close(fd);
            return file;
        }
        if (count == 0)
            break;
        got += static_cast<std::size_t>(count);
    }
    file.bytes.resize(got);
    close(fd);
    return file;
}

int openInputFile(const std::string& path, std::uint64_t maxBytes, InputFile& outFile)
{
    return openChecked(path, maxBytes, Oversize::refuse, outFile);
}

std::string writeAll(int fd, const std::string& bytes)
{
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count < 0 ? std::strerror(errno) : "nothing written";
        written += static_cast<std::size_t>(count);
    }
    return {};
}

bool makeFolders(const std::string& folder, std::string& outProblem)
{
    for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            outProblem = "cannot make the folder " + part + " (" + std::strerror(errno) + ")";
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

std::string replaceFile(const std::string& path, const std::string& bytes)
{
    const std::string temporary = path + ".new-" + std::to_string(getpid());
    const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor < 0)
        return std::strerror(errno);
    std::string cause = writeAll(descriptor, bytes);
    if (cause.empty() && fsync(descriptor) != 0)
        cause = std::strerror(errno);
    close(descriptor);
    if (cause.empty() && rename(temporary.c_str(), path.c_str()) != 0)
        cause = std::strerror(errno);
    if (!cause.empty())
        unlink(temporary.c_str());
    return cause;
}
