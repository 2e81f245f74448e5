/*
 * Checks how a group's filter lists are put together from saved list parts. appendLines splits
 * text into lines. assembleGroupLists reads the group's exclusion and inclusion names and the
 * parts saved under each ListFamily. Files named in the URLExclIni part are read afresh on each
 * call, and their lines come before stored URLExclusion entries. A category folder, or a path
 * ending in its domains file, feeds the domain and URL-prefix lists. List files must be UTF-8, or
 * UTF-16 with a byte-order mark; other text, or a folder with neither list, raises a SettingsError
 * naming the path.
 */
#include "settings/group_lists.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/paths.h"
#include "settings/list_sources.h"
#include "settings/settings_error.h"
#include "settings/site_lists.h"
#include "temp_env.h"

namespace tarn {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A break ends the line before it and starts another only when text follows: "a\n" gives one line
// and "\r\n" is a single break, but "\n\r" is two, so "a\n\r" gives "a" and "".
TEST(AppendLines, SplitsAtEveryKindOfLineBreak) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
        {"a\n\nb\n\n", {"a", "", "b", ""}},
        {"\r\n", {""}},
        {"a\n\r", {"a", ""}},
    };
    for (const Case& c : cases) {
        // Starting from "kept" shows that the lines are added after what the vector already holds
        // and never replace it.
        std::vector<std::string> lines{"kept"};
        appendLines(c.text, lines);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front(), "kept");
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.lines)
            << "text: " << c.text;
    }
}

class GroupListsTest : public test::TempEnv {
  protected:
    // Editor defaults with both lists switched on and named, so each test varies only the names or
    // the saved parts.
    GroupRecord usingLists(const char* exclusion, const char* inclusion) {
        GroupRecord group = editorGroupDefaults();
        group.bGroupUseExcl = true;
        group.sGroupExclList = exclusion;
        group.bGroupUseIncl = true;
        group.sGroupInclList = inclusion;
        return group;
    }
};

// Files are read in the order the URLExclIni part names them (two before one), each in its own
// line order, and a missing file is passed over without error.
TEST_F(GroupListsTest, FileLinesComeBeforeStoredEntries) {
    test::writeFile(mapPath("c:\\lists\\one.txt"), "file1.example\r\nfile2.example\r\n");
    test::writeFile(mapPath("c:\\lists\\two.txt"), "file3.example");
    saveListPart(ListFamily::URLExclIni, "Adult",
                 {"c:\\lists\\two.txt", "c:\\lists\\missing.txt", "c:\\lists\\one.txt"});
    saveListPart(ListFamily::URLExclusion, "Adult", {"stored1.example", "stored2.example"});
    saveListPart(ListFamily::WordExclusion, "Adult", {"poker", "dice"});
    saveListPart(ListFamily::URLInclusion, "School", {"school.example"});

    const GroupLists lists = assembleGroupLists(usingLists("Adult", "School"));
    EXPECT_THAT(lists.ExclusionList, ElementsAre("file3.example", "file1.example", "file2.example",
                                                 "stored1.example", "stored2.example"));
    EXPECT_THAT(lists.WordList, ElementsAre("poker", "dice"));
    EXPECT_THAT(lists.InclusionList, ElementsAre("school.example"));
}

// Nothing remembers the missing file: once it is written, the next assembly reads it without the
// part being saved again.
TEST_F(GroupListsTest, MissingFileIsSkippedUntilItExists) {
    saveListPart(ListFamily::URLExclIni, "Adult", {"c:\\later.txt"});
    saveListPart(ListFamily::URLExclusion, "Adult", {"stored.example"});
    EXPECT_THAT(assembleGroupLists(usingLists("Adult", "")).ExclusionList,
                ElementsAre("stored.example"));

    test::writeFile(mapPath("c:\\later.txt"), "late.example\n");
    EXPECT_THAT(assembleGroupLists(usingLists("Adult", "")).ExclusionList,
                ElementsAre("late.example", "stored.example"));
}

// With or without a trailing backslash, a folder gives its domains and urls files. The folder that
// does not exist yet is skipped, and the plain file's lines still go to the exclusion list.
TEST_F(GroupListsTest, ACategoryFolderStandsForItsDomainsAndUrlsFiles) {
    test::writeFile(mapPath("c:\\bl\\adult\\domains"), "sex.org\nbet.example\n");
    test::writeFile(mapPath("c:\\bl\\adult\\urls"), "pics.example/nude\n");
    test::writeFile(mapPath("c:\\bl\\adult\\expressions"), "(sex|porn)\n");  // not read
    // "casino.example" as an editor saves it in UTF-16.
    test::writeFile(mapPath("c:\\bl\\gambling\\domains"),
                    std::string("\xFF\xFE"
                                "c\0a\0s\0i\0n\0o\0.\0e\0x\0a\0m\0p\0l\0e\0\n\0",
                                30));
    test::writeFile(mapPath("c:\\bl\\malware\\domains"), "mal.example\n");
    test::writeFile(mapPath("c:\\lists\\one.txt"), "text.example\n");
    saveListPart(ListFamily::URLExclIni, "Adult",
                 {"c:\\bl\\adult", "c:\\bl\\gambling\\", "c:\\bl\\malware\\domains",
                  "c:\\bl\\not-yet", "c:\\lists\\one.txt"});
    saveListPart(ListFamily::URLExclusion, "Adult", {"stored.example"});

    const GroupLists lists = assembleGroupLists(usingLists("Adult", ""));
    EXPECT_THAT(lists.DomainList,
                ElementsAre("sex.org", "bet.example", "casino.example", "mal.example"));
    EXPECT_THAT(lists.UrlPrefixList, ElementsAre("pics.example/nude"));
    EXPECT_THAT(lists.ExclusionList, ElementsAre("text.example", "stored.example"));
}

// An empty folder and a folder whose "urls" is itself a folder are both refused, and the messages
// carry the mapped path, not the entry as saved.
TEST_F(GroupListsTest, AFolderWithNeitherListOrAListThatIsNoFileIsRefusedByName) {
    const std::filesystem::path empty = mapPath("c:\\bl\\empty");
    std::filesystem::create_directories(empty);
    std::filesystem::create_directories(mapPath("c:\\bl\\odd\\urls"));
    struct Case {
        const char* entry;
        std::string message;
    };
    for (const Case& c :
         {Case{"c:\\bl\\empty",
               "The list folder \"" + empty.string() +
                   "\" holds neither a \"domains\" nor a \"urls\" file. Name a category folder "
                   "of a blacklist, or a list file, in the exclusion list, then sign on again."},
          Case{"c:\\bl\\odd",
               "Cannot open file \"" + (mapPath("c:\\bl\\odd") / "urls").string() + "\""}}) {
        // Each case saves the part anew, replacing the entry of the case before.
        saveListPart(ListFamily::URLExclIni, "Adult", {c.entry});
        try {
            assembleGroupLists(usingLists("Adult", ""));
            ADD_FAILURE() << c.entry << " was read";
        } catch (const SettingsError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST_F(GroupListsTest, ListFilesAreReadAsUtf8OrUtf16AndAnythingElseIsRefusedByName) {
    // "bad.example" and "ünï.example" as an editor saves them.
    const std::string lines = "bad.example\r\n\xC3\xBCn\xC3\xAF.example\r\n";
    // Builds the same lines as UTF-16 behind the matching mark, writing each unit's high byte
    // first for big endian and its low byte first otherwise.
    const auto utf16 = [&](bool bigEndian) {
        std::string text = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : std::u16string(u"bad.example\r\n\u00FCn\u00EF.example\r\n")) {
            const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
            text += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return text;
    };
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c :
         {Case{"UTF-8", lines}, Case{"UTF-8 with its mark", "\xEF\xBB\xBF" + lines},
          Case{"UTF-16 little endian", utf16(false)}, Case{"UTF-16 big endian", utf16(true)}}) {
        test::writeFile(mapPath("c:\\list.txt"), c.bytes);
        saveListPart(ListFamily::URLExclIni, "Adult", {"c:\\list.txt"});
        EXPECT_THAT(assembleGroupLists(usingLists("Adult", "")).ExclusionList,
                    ElementsAre("bad.example", "\xC3\xBCn\xC3\xAF.example"))
            << c.name;
    }
    // Each of these must fail: Latin-1 bytes that are not UTF-8, UTF-16 with its two mark bytes
    // cut off, an odd byte count, a high surrogate 0xD800 followed by 'a', an overlong sequence,
    // and a surrogate encoded in UTF-8.
    for (const Case& c : {Case{"Latin-1", "bad.example\r\n\xFCn\xEF.example\r\n"},
                          Case{"UTF-16 without its mark", utf16(false).substr(2)},
                          Case{"UTF-16 cut in a character", utf16(false) + "x"},
                          Case{"a lone surrogate", std::string("\xFF\xFE\x00\xD8\x61\x00", 6)},
                          Case{"an overlong sequence", "bad\xC0\xAF.example"},
                          Case{"an encoded surrogate", "bad\xED\xA0\x80.example"}}) {
        // Only the file changes here; the part saved by the last accepted case still names it.
        test::writeFile(mapPath("c:\\list.txt"), c.bytes);
        try {
            assembleGroupLists(usingLists("Adult", ""));
            ADD_FAILURE() << c.name << " was read";
        } catch (const SettingsError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "The list file \"" + mapPath("c:\\list.txt").string() +
                          "\" is not text Tarnview can read: save it as UTF-8, or as UTF-16 with "
                          "its byte-order mark, then sign on again.")
                << c.name;
        }
    }
}

// Lists that are switched off, left unnamed, or named after parts never saved ("Gone") all come
// out empty, with no error.
TEST_F(GroupListsTest, SwitchedOffOrUnnamedListsStayEmpty) {
    saveListPart(ListFamily::URLExclusion, "Adult", {"casino.example"});
    saveListPart(ListFamily::WordExclusion, "Adult", {"poker"});
    saveListPart(ListFamily::URLInclusion, "School", {"school.example"});

    GroupRecord off = usingLists("Adult", "School");
    off.bGroupUseExcl = false;
    off.bGroupUseIncl = false;
    GroupRecord unnamed = usingLists("", "");
    GroupRecord deleted = usingLists("Gone", "Gone");
    for (const GroupRecord& group : {off, unnamed, deleted}) {
        const GroupLists lists = assembleGroupLists(group);
        EXPECT_THAT(lists.ExclusionList, IsEmpty());
        EXPECT_THAT(lists.WordList, IsEmpty());
        EXPECT_THAT(lists.InclusionList, IsEmpty());
    }
}

}  // namespace
}  // namespace tarn
