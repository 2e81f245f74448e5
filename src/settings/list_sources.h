#pragma once

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_descriptor.h"
#include "settings/group_lists.h"
#include "settings/group_record.h"
#include "settings/list_entries.h"
#include "settings/site_lists.h"

namespace tarn {

// What the lines of a list file are: entries matched as text, or, in the files category
// blacklists publish as "domains" and "urls", sites.
enum class ListFileKind { Entries, Domains, UrlPrefixes };

// A list file opened when the group's lists were read: what is read later is that file, even
// when its name has come to mean another since.
class OpenListFile {
  public:
    OpenListFile(std::filesystem::path path, FileDescriptor fd, const struct stat& info);

    const std::filesystem::path& path() const { return path_; }
    ListFileKind kind() const;
    const struct stat& info() const { return info_; }
    // The whole file; throws SettingsError when it can not be read.
    LargeVector<char> contents() const;

  private:
    std::filesystem::path path_;
    FileDescriptor fd_;
    struct stat info_;
};

// The lists of a ListSources: views into the text of its files, held here, and into its stored
// entries, so they must not outlive it.
struct LoadedLists {
    std::vector<LargeVector<char>> fileTexts;
    ListViews views;
};

// When the entries of stored lists are read: at once, or, from a store that stamps its changes,
// only once they are needed (readStoredEntries): a filter kept for the same stamps needs none.
enum class StoredEntries { Now, WhenNeeded };

// A group's lists as the store holds them, with the files of the exclusion list opened. The
// store is read on the window's thread; reading the files and building the filter from them can
// then go on elsewhere, without the store.
class ListSources {
  public:
    // Reads the parts `group` switches on and names, and opens the files of its exclusion list
    // that exist; a file entry naming a folder stands for its "domains" and "urls" files, as
    // category blacklists lay them out. Throws SettingsError for a file that exists but can not
    // be opened as one, and for a folder with neither file.
    static ListSources read(const GroupRecord& group, StoredEntries when = StoredEntries::Now);

    // Whether every stored entry has been read.
    bool storedEntriesRead() const;
    // Reads the stored entries not yet read, on the store's thread; throws SettingsError.
    void readStoredEntries();

    // Which lists the group uses: two groups with the same choice share what is built from it.
    const std::string& choice() const { return choice_; }
    // What the lists are made of: the choice, every stored entry (or the stamp of the part
    // holding it, when the store gives one), and the identity, size and times of each file.
    // Equal fingerprints under one program version mean equal lists.
    std::array<std::uint64_t, 2> fingerprint(std::string_view programVersion) const;
    // The lines of the files, then the stored entries; throws SettingsError when a file can
    // not be read, or stored entries were not.
    LoadedLists lists() const;
    // The list files read, in order.
    std::vector<std::filesystem::path> filePaths() const;

  private:
    // One part of a stored list the group uses: its entries, read or still to be read.
    struct StoredPart {
        ListFamily family;
        std::string list;  // empty when the group does not use it
        std::optional<std::string> stamp;
        bool read = true;
        ListEntries entries;
    };

    static void readPart(StoredPart& part);

    std::string choice_;
    std::vector<std::string> fileEntries_;  // as stored, missing files too
    std::vector<OpenListFile> files_;
    StoredPart excluded_{ListFamily::URLExclusion, {}, {}, true, {}};
    StoredPart words_{ListFamily::WordExclusion, {}, {}, true, {}};
    StoredPart included_{ListFamily::URLInclusion, {}, {}, true, {}};
};

// The lists that `group` switches on and names, read at once. A file of the exclusion list that
// does not exist is skipped; one that exists but can not be read throws SettingsError.
GroupLists assembleGroupLists(const GroupRecord& group);

}  // namespace tarn
