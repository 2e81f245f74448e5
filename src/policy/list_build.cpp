/*
 * Loads a group's filter from a cache, keyed by a fingerprint of the list sources and program
 * version, or builds a UrlFilter from the lists. The constructor tries the cache first unless
 * stored entries were already read. run takes the kept filter, looks up the cache, or builds the
 * filter. It turns failures into messages, sets ready under the mutex, wakes waiters and calls
 * back. Only then does it store a newly built filter. waitReady blocks until run is done or a
 * limit passes.
 */
#include "policy/list_build.h"

#include <malloc.h>

#include <exception>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "policy/filter_cache.h"

namespace tarn {
namespace {

// The matcher numbers the bytes of its distinct entry prefixes with 31 bits.
std::string tooLarge(const std::vector<std::filesystem::path>& files) {
    std::string message =
        "The group's lists are too large to load: their entries hold more than 2,147,483,647 "
        "characters that differ, the most Tarnview can match.";
    if (!files.empty()) {
        message += " Shorten or split the list files:";
        for (const std::filesystem::path& file : files)
            message += " \"" + file.string() + "\"";
        message += ".";
    }
    return message;
}

// A filter kept by another version of the program may be laid out differently.
constexpr char kProgramVersion[] =
    "Tarnview " TARN_VERSION ", lists read as UTF-8 or UTF-16, domain and URL-prefix lists";

}  // namespace

ListBuild::ListBuild(ListSources sources, std::filesystem::path cacheFolder)
    : sources_(std::move(sources)), cacheFolder_(std::move(cacheFolder)) {
    // With stored entries already read, fingerprint_ stays empty, and run works out the
    // fingerprint and looks up the cache itself.
    if (sources_.storedEntriesRead()) {
        return;
    }
    fingerprint_ = sources_.fingerprint(kProgramVersion);
    if (auto cached = FilterCache(cacheFolder_).load(sources_.choice(), *fingerprint_)) {
        kept_ = std::make_unique<CachedFilter>(std::move(*cached));
    } else {
        sources_.readStoredEntries();
    }
}

ListBuild::~ListBuild() = default;

void ListBuild::run(const std::function<void()>& ready) {
    const FilterCache cache(cacheFolder_);
    const ListFingerprint fingerprint =
        fingerprint_ ? *fingerprint_ : sources_.fingerprint(kProgramVersion);
    bool built = false;
    try {
        // Lists known by their stamps were looked up in the cache already.
        std::optional<CachedFilter> cached;
        if (kept_) {
            cached = std::move(*kept_);
        } else if (!fingerprint_) {
            cached = cache.load(sources_.choice(), fingerprint);
        }
        if (cached) {
            filter_ = std::move(cached->filter);
            counts_ = cached->counts;
            fromCache_ = true;
        } else {
            const LoadedLists loaded = sources_.lists();
            const ListViews& lists = loaded.views;
            // The first count adds the exclusion, domain and URL-prefix lists together.
            counts_ = {
                lists.ExclusionList.size() + lists.DomainList.size() + lists.UrlPrefixList.size(),
                lists.WordList.size(), lists.InclusionList.size()};
            filter_ = std::make_shared<const UrlFilter>(lists);
            built = true;
        }
    } catch (const std::bad_alloc&) {
        error_ = "There is not enough memory to load the group's lists..";
    } catch (const std::length_error&) {
        // A std::length_error becomes the too-large message naming the group's list files.
        error_ = tooLarge(sources_.filePaths());
    } catch (const std::exception& failure) {
        error_ = failure.what();
    }
    // The trim is done only after a build, the case that freed the lists and the build's scratch
    // memory.
    if (built) {
        // The lists and the building's scratch memory are freed; hand the pages back.
        malloc_trim(0);
    }
    {
        // ready_ is set under the mutex so that waitReady's predicate cannot miss it.
        const std::lock_guard lock(mutex_);
        ready_ = true;
    }
    readyChanged_.notify_all();
    if (ready) {
        ready();
    }
    // The cache is written after waiters are released, so they do not wait on the file.
    if (built) {
        cache.store(sources_.choice(), fingerprint, {filter_, counts_});
    }
}

bool ListBuild::cacheKept() const {
    std::error_code error;
    // The error_code form of exists makes a failed check count as no cache rather than throw.
    return kept_ ||
           std::filesystem::exists(FilterCache(cacheFolder_).fileFor(sources_.choice()), error);
}

bool ListBuild::waitReady(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // Gives ready_ as it stands when the limit passes, so false means run has not finished.
    return readyChanged_.wait_for(lock, limit, [this] { return ready_; });
}

}  // namespace tarn
