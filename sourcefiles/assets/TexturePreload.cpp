// Textures decoded ahead, on a thread of their own.
#include "TexturePreload.h"

#include "Fatal.h"

#include <atomic>
#include <condition_variable>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Every OpenGL 3.3 context takes textures of at least this many texels a side.
constexpr std::int64_t leastMaxTextureSize = 1024;

class Preload {
public:
    Preload(std::vector<TextureRequest> requests, std::uint64_t decodedSoFar)
        : requests(std::move(requests)), firstDecodedSoFar(decodedSoFar), worker([this] { run(); })
    {
    }

    ~Preload()
    {
        stopping = true;
        worker.join();
    }

    Preload(const Preload&) = delete;
    Preload& operator=(const Preload&) = delete;

    // The next image, when it is the one asked for; nothing when it is not, or when the preload
    // stopped before it.
    std::optional<TextureImage> take(const std::string& path, bool mipmapped, std::uint64_t decodedSoFar)
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (next >= requests.size() || requests[next].path != path || requests[next].mipmapped != mipmapped)
            return std::nullopt;
        madeOne.wait(lock, [&] { return prepared.size() > next || finished; });
        if (prepared.size() <= next || prepared[next].decodedSoFar != decodedSoFar)
            return std::nullopt;
        return std::move(prepared[next++].image);
    }

    // Whether it has nothing more to hand over: every image asked for was, or it stopped and every
    // image it made was.
    bool spent()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return next >= requests.size() || (finished && next >= prepared.size());
    }

private:
    struct Prepared {
        std::uint64_t decodedSoFar = 0;  // the budget it was decoded against
        TextureImage image;
    };

    void run()
    {
        std::uint64_t decoded = firstDecodedSoFar;
        for (const TextureRequest& request : requests) {
            if (stopping)
                break;
            TextureImage image = prepareTextureImage(request.path, request.mipmapped, leastMaxTextureSize, decoded);
            if (image.sizeRefused)
                break;
            const std::uint64_t before = decoded;
            decoded += image.decodedBytes;
            {
                std::lock_guard<std::mutex> lock(mutex);
                prepared.push_back({before, std::move(image)});
            }
            madeOne.notify_all();
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            finished = true;
        }
        madeOne.notify_all();
    }

    const std::vector<TextureRequest> requests;
    const std::uint64_t firstDecodedSoFar;
    std::mutex mutex;
    std::condition_variable madeOne;
    std::vector<Prepared> prepared;  // in the order of the requests; guarded by mutex
    std::size_t next = 0;            // the next one to hand over; guarded by mutex
    bool finished = false;           // the thread makes no more; guarded by mutex
    std::atomic<bool> stopping{false};
    std::thread worker;              // last: it starts once everything above is ready
};

std::unique_ptr<Preload>& heldPreload()
{
    static std::unique_ptr<Preload> preload;
    return preload;
}

} // namespace

void startTexturePreload(std::vector<TextureRequest> requests, std::uint64_t decodedSoFar)
{
    dropTexturePreload();
    // The image library frees its images in an exit handler: a start-up that fails while the
    // thread decodes must not pull them away under it.
    finishBeforeFatalExit(dropTexturePreload);
    heldPreload() = std::make_unique<Preload>(std::move(requests), decodedSoFar);
}

std::optional<TextureImage> takePreloadedTexture(const std::string& path, bool mipmapped, std::uint64_t decodedSoFar)
{
    std::unique_ptr<Preload>& preload = heldPreload();
    if (!preload)
        return std::nullopt;
    std::optional<TextureImage> image = preload->take(path, mipmapped, decodedSoFar);
    // Its thread goes as soon as it has nothing more to give.
    if (!image || preload->spent())
        dropTexturePreload();
    return image;
}

void dropTexturePreload()
{
    std::unique_ptr<Preload>& preload = heldPreload();
    if (!preload)
        return;
    preload.reset();
    // The images were made in the memory pool of the preload's thread, which the allocator keeps
    // after the thread has gone: what they took goes back to the system now.
    malloc_trim(0);
}
