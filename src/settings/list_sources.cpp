/*
 * Gathers what a group's filter lists are made of. Stored list parts come from the settings, and
 * the files named in the exclusion list are opened at once. A folder entry stands for its
 * "domains" and "urls" files. read() fills a ListSources and may leave stored entries for
 * readStoredEntries(). fingerprint() hashes the choice, the stamps or entries, and each open
 * file's identity and times with a length-prefixed XXH3 digest. lists() then reads the held
 * descriptors and appends their lines and the stored entries into views. It throws when stored
 * entries were never read.
 */
#include "settings/list_sources.h"

#include <fcntl.h>
#include <unistd.h>
#include <xxhash.h>

#include <cerrno>
#include <utility>

#include "platform/paths.h"
#include "settings/list_text.h"
#include "settings/settings_error.h"
#include "settings/site_lists.h"

namespace tarn {
namespace {

[[noreturn]] void cannotOpen(const std::filesystem::path& file) {
    throw SettingsError("Cannot open file \"" + file.string() + "\"");
}

constexpr char kDomainsFile[] = "domains";
constexpr char kUrlsFile[] = "urls";

// The list file at `name` inside the folder `dir` (or at `name` itself when `dir` is AT_FDCWD),
// added to `files`; false when there is none.
bool openListFile(int dir, const std::filesystem::path& name, const std::filesystem::path& shown,
                  std::vector<OpenListFile>& files) {
    // With AT_FDCWD the name resolves from the working directory. A missing file (ENOENT), or a
    // non-folder on the way (ENOTDIR), counts as absent and gives false. Any other failure throws,
    // naming `shown`.
    FileDescriptor fd(::openat(dir, name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return false;
        }
        cannotOpen(shown);
    }
    struct stat info {};
    // fstat runs on the descriptor already held, so the stat describes exactly the file kept open.
    // A folder, device or pipe throws.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        cannotOpen(shown);
    }
    files.emplace_back(shown, std::move(fd), info);
    return true;
}

// Each piece with its length, so that no two different sets of pieces hash alike.
class Digest {
  public:
    // The digest owns one XXH3 streaming state, which the destructor frees. Copying is deleted so
    // that no two objects free the same state.
    Digest() : state_(XXH3_createState()) { XXH3_128bits_reset(state_); }
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;
    ~Digest() { XXH3_freeState(state_); }

    void add(std::string_view text) {
        // The length goes first, so ["ab","c"] hashes 2,"ab",1,"c" and ["a","bc"] hashes
        // 1,"a",2,"bc".
        number(text.size());
        XXH3_128bits_update(state_, text.data(), text.size());
    }
    // The eight bytes of `value` are hashed in memory order.
    void number(std::uint64_t value) { XXH3_128bits_update(state_, &value, sizeof value); }
    void all(const std::vector<std::string>& entries) {
        number(entries.size());
        for (const std::string& entry : entries) {
            add(entry);
        }
    }
    // The low word comes first, then the high word.
    std::array<std::uint64_t, 2> value() const {
        const XXH128_hash_t hash = XXH3_128bits_digest(state_);
        return {hash.low64, hash.high64};
    }

  private:
    XXH3_state_t* state_;
};

}  // namespace

OpenListFile::OpenListFile(std::filesystem::path path, FileDescriptor fd, const struct stat& info)
    : path_(std::move(path)), fd_(std::move(fd)), info_(info) {}

ListFileKind OpenListFile::kind() const {
    // The kind is chosen by file name alone. Only exactly "domains" or "urls" are sites; any other
    // name, such as "list.txt", holds plain entries.
    const std::filesystem::path name = path_.filename();
    return name == kDomainsFile ? ListFileKind::Domains
           : name == kUrlsFile  ? ListFileKind::UrlPrefixes
                                : ListFileKind::Entries;
}

LargeVector<char> OpenListFile::contents() const {
    // The buffer is sized from the size at open time. A file that grew since is read only up to
    // that size.
    LargeVector<char> bytes(static_cast<size_t>(info_.st_size));
    // An error, or a file cut short since it was opened.
    if (!readAll(fd_.get(), bytes.data(), bytes.size(), 0)) {
        throw SettingsError("Cannot read file \"" + path_.string() + "\"");
    }
    // listText gives none when the bytes are in an encoding it does not accept.
    std::optional<LargeVector<char>> text = listText(std::move(bytes));
    if (!text) {
        throw SettingsError("The list file \"" + path_.string() +
                            "\" is not text Tarnview can read: save it as UTF-8, or as UTF-16 "
                            "with its byte-order mark, then sign on again.");
    }
    return std::move(*text);
}

ListSources ListSources::read(const GroupRecord& group, StoredEntries when) {
    ListSources sources;
    // A part counts only when it is both switched on and names a non-empty list.
    const bool exclusions = group.bGroupUseExcl && !group.sGroupExclList.empty();
    const bool inclusions = group.bGroupUseIncl && !group.sGroupInclList.empty();
    if (exclusions) {
        // Both excluded_ and words_ take the exclusion list's name, under different families. With
        // only inclusions, choice_ starts with "\ninclusions:", so it never equals an
        // exclusions-only choice.
        sources.choice_ = "exclusions:" + group.sGroupExclList;
        // Few, and the files they name are opened now.
        sources.fileEntries_ = loadListPart(ListFamily::URLExclIni, group.sGroupExclList);
        sources.excluded_.list = group.sGroupExclList;
        sources.words_.list = group.sGroupExclList;
    }
    if (inclusions) {
        sources.choice_ += "\ninclusions:" + group.sGroupInclList;
        sources.included_.list = group.sGroupInclList;
    }
    for (StoredPart* part : {&sources.excluded_, &sources.words_, &sources.included_}) {
        if (part->list.empty()) {
            continue;
        }
        // The stamp before the entries: entries read later are never older than it says.
        part->stamp = listPartStamp(part->family, part->list);
        // The part is marked unread before the optional read, so storedEntriesRead() reports it as
        // pending until readPart runs.
        part->read = false;
        // Without a stamp the entries are all there is to know the part by.
        if (when == StoredEntries::Now || !part->stamp) {
            readPart(*part);
        }
    }
    for (const std::string& entry : sources.fileEntries_) {
        const std::filesystem::path file = mapPath(entry);
        // Each entry is first tried as a folder. Opening with O_DIRECTORY fails for a plain file,
        // which is then opened as a list file.
        FileDescriptor folder(::open(file.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder) {
            // A missing file is skipped here. One that exists but will not open throws.
            openListFile(AT_FDCWD, file, file,
                         sources.files_);  // a file that is not there yet is skipped
            continue;
        }
        // Its files are opened through the folder the entry named, whatever the name means later.
        const bool domains =
            openListFile(folder.get(), kDomainsFile, file / kDomainsFile, sources.files_);
        const bool urls = openListFile(folder.get(), kUrlsFile, file / kUrlsFile, sources.files_);
        if (!domains && !urls) {
            throw SettingsError("The list folder \"" + file.string() +
                                "\" holds neither a \"domains\" nor a \"urls\" file. Name a "
                                "category folder of a blacklist, or a list file, in the exclusion "
                                "list, then sign on again.");
        }
    }
    return sources;
}

bool ListSources::storedEntriesRead() const {
    // Unused parts keep the read = true they were built with, so they never block this.
    return excluded_.read && words_.read && included_.read;
}

void ListSources::readPart(StoredPart& part) {
    part.entries = loadListEntries(part.family, part.list);
    part.read = true;
}

void ListSources::readStoredEntries() {
    for (StoredPart* part : {&excluded_, &words_, &included_}) {
        if (!part->read) {
            readPart(*part);
        }
    }
}

// Order matters: version, choice, file entries, then each part, then each file. Any difference in
// any of these changes the input to the hash.
std::array<std::uint64_t, 2> ListSources::fingerprint(std::string_view programVersion) const {
    Digest digest;
    digest.add(programVersion);
    digest.add(choice_);
    digest.all(fileEntries_);
    for (const StoredPart* part : {&excluded_, &words_, &included_}) {
        // The stamp alone, read or not, so that a part names the same lists either way.
        if (part->stamp) {
            // The tags 1 and 0 keep a stamp from being hashed like an entry list with the same
            // bytes.
            digest.number(1);
            digest.add(*part->stamp);
            continue;
        }
        const ListEntries& entries = part->entries;
        digest.number(0);
        digest.number(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            digest.add(entries[i]);
        }
    }
    // A file replaced, rewritten or touched since changes its device, inode, size or one of the
    // times hashed below.
    digest.number(files_.size());
    for (const OpenListFile& file : files_) {
        const struct stat& info = file.info();
        digest.add(file.path().native());
        for (const std::uint64_t value :
             {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
              static_cast<std::uint64_t>(info.st_size),
              static_cast<std::uint64_t>(info.st_mtim.tv_sec),
              static_cast<std::uint64_t>(info.st_mtim.tv_nsec),
              static_cast<std::uint64_t>(info.st_ctim.tv_sec),
              static_cast<std::uint64_t>(info.st_ctim.tv_nsec)}) {
            digest.number(value);
        }
    }
    return digest.value();
}

LoadedLists ListSources::lists() const {
    LoadedLists loaded;
    loaded.fileTexts.reserve(files_.size());
    // Files are read before the stored-entries check, so an unreadable file throws first.
    for (const OpenListFile& file : files_) {
        loaded.fileTexts.push_back(file.contents());
        const LargeVector<char>& text = loaded.fileTexts.back();
        ListViews& views = loaded.views;
        const ListFileKind kind = file.kind();
        // The file's kind picks the list its lines go to: domains, URL prefixes, or, for any other
        // name, the exclusion list.
        appendLines({text.data(), text.size()}, kind == ListFileKind::Domains ? views.DomainList
                                                : kind == ListFileKind::UrlPrefixes
                                                    ? views.UrlPrefixList
                                                    : views.ExclusionList);
    }
    // This happens when read() was given WhenNeeded and readStoredEntries() was never called.
    if (!storedEntriesRead()) {
        throw SettingsError("The group's lists were not read from the settings. Sign on again.");
    }
    excluded_.entries.appendTo(loaded.views.ExclusionList);
    words_.entries.appendTo(loaded.views.WordList);
    included_.entries.appendTo(loaded.views.InclusionList);
    return loaded;
}

std::vector<std::filesystem::path> ListSources::filePaths() const {
    std::vector<std::filesystem::path> paths;
    for (const OpenListFile& file : files_)
        paths.push_back(file.path());
    return paths;
}

GroupLists assembleGroupLists(const GroupRecord& group) {
    // `when` defaults to Now, so every stored part is read here. The views are copied into strings
    // because `sources` and `loaded`, which own the text, die on return.
    const ListSources sources = ListSources::read(group);
    const LoadedLists loaded = sources.lists();
    const auto copy = [](const LargeVector<std::string_view>& views) {
        return std::vector<std::string>(views.begin(), views.end());
    };
    return {copy(loaded.views.ExclusionList), copy(loaded.views.InclusionList),
            copy(loaded.views.WordList), copy(loaded.views.DomainList),
            copy(loaded.views.UrlPrefixList)};
}

}  // namespace tarn
