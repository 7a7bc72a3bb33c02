/*
 * Checks ZipReader on archives built in memory: well-formed ones, ones with a single entry whose
 * headers are false, and ones damaged as a whole. open() judges the archive and its directory,
 * while read() judges one entry at a time, so one bad entry must not spoil its neighbours.
 * ZipBuilder supplies the bytes and lets a test change what an entry claims about itself.
 */
#include "Util/ZipReader.h"

#include <gtest/gtest.h>

#include <functional>

#include "ZipBuilder.h"

namespace {

// The pointer is good only while the string lives unchanged, so the tests keep each archive in a
// named variable.
const unsigned char* bytes(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

std::string text(const std::vector<char>& v) {
    return std::string(v.begin(), v.end());
}

}  // namespace

TEST(ZipReaderTest, ReadsStoredAndDeflatedEntriesAndFolders) {
    ZipBuilder zip;
    zip.addDirectory("pack/");
    zip.add("pack/a.txt", "stored text");
    zip.add("pack/b.json", std::string(5000, 'z') + "end", true);
    zip.add("empty.txt", "", true);
    std::string archive = zip.build();

    ZipReader reader;
    ASSERT_TRUE(reader.open(bytes(archive), archive.size()));
    const auto& entries = reader.getEntries();
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_TRUE(entries[0].isDirectory());
    EXPECT_FALSE(entries[1].isDirectory());
    EXPECT_EQ(entries[2].name, "pack/b.json");

    std::vector<char> out;
    ASSERT_TRUE(reader.read(1, out));
    EXPECT_EQ(text(out), "stored text");
    ASSERT_TRUE(reader.read(2, out));
    EXPECT_EQ(text(out), std::string(5000, 'z') + "end");
    // The buffer still holds the 5003 bytes of the entry before, so finding it empty shows that
    // read() replaces the old content. An empty entry is a success, not a failure.
    ASSERT_TRUE(reader.read(3, out));
    EXPECT_TRUE(out.empty());
    // Index 4 is one past the last of the four entries.
    EXPECT_FALSE(reader.read(4, out));
}

TEST(ZipReaderTest, EntriesThatLieAboutThemselvesAreNotRead) {
    struct Case {
        const char* what;
        std::function<void(ZipBuilder::Entry&)> spoil;
    };
    // Each case spoils an entry of 2000 bytes, so a claimed size of 10 is too small and one of
    // 100000 too large.
    const Case cases[] = {
        {"wrong checksum", [](ZipBuilder::Entry& e) { e.claimedCrc = 1234; }},
        {"inflates to more than claimed", [](ZipBuilder::Entry& e) { e.claimedSize = 10; }},
        {"inflates to less than claimed", [](ZipBuilder::Entry& e) { e.claimedSize = 100000; }},
        {"claims more than the entry limit",
         [](ZipBuilder::Entry& e) { e.claimedSize = ZipReader::kMaxEntrySize + 1; }},
        {"local header past the end", [](ZipBuilder::Entry& e) { e.claimedOffset = 0x7fffffff; }},
        {"local header inside the directory", [](ZipBuilder::Entry& e) { e.claimedOffset = 5; }},
        {"unknown method", [](ZipBuilder::Entry& e) { e.method = 12; }},
        {"stored but sizes differ",
         [](ZipBuilder::Entry& e) {
             // The entry was added as deflated. It has to be stored here, so that 2000 stored
             // bytes stand against a claim of 3.
             e.deflate = false;
             e.claimedSize = 3;
         }},
        {"encrypted", [](ZipBuilder::Entry& e) { e.flags = 1; }},
    };
    for (const auto& c : cases) {
        ZipBuilder zip;
        zip.add("fine.txt", "fine");
        c.spoil(zip.add("spoilt.txt", std::string(2000, 'q'), true));
        std::string archive = zip.build();
        ZipReader reader;
        // The archive still opens: these faults come to light only when the entry itself is read.
        ASSERT_TRUE(reader.open(bytes(archive), archive.size())) << c.what;
        // Starts with one byte in it, so the emptiness check below proves that a failed read
        // clears the buffer.
        std::vector<char> out{'x'};
        EXPECT_FALSE(reader.read(1, out)) << c.what;
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_TRUE(reader.read(0, out)) << c.what << ": the honest entry still reads";
    }
}

TEST(ZipReaderTest, BytesThatAreNotAWholeArchiveDoNotOpen) {
    ZipBuilder zip;
    zip.add("a.txt", "alpha", true);
    zip.add("b.txt", "beta");
    const std::string archive = zip.build();
    // Every cut of the archive: the end record is gone or points outside what is left.
    for (size_t length = 0; length < archive.size(); ++length) {
        ZipReader reader;
        EXPECT_FALSE(reader.open(bytes(archive), length)) << "cut at " << length;
        EXPECT_TRUE(reader.getEntries().empty());
    }
    // Directory offsets and counts that do not fit.
    std::string moreEntries = archive;
    // Claims nine entries where the archive holds two.
    moreEntries[moreEntries.size() - 12] = 9;  // entries in the directory
    std::string outside = archive;
    outside[outside.size() - 5] = 0x7f;  // directory offset, high byte
    // 300 times 'P', the first letter of the zip signatures, so a search for "PK" meets a
    // promising byte everywhere and never a match.
    std::string garbage(300, '\x50');
    for (const std::string* spoilt : {&moreEntries, &outside, &garbage}) {
        ZipReader reader;
        EXPECT_FALSE(reader.open(bytes(*spoilt), spoilt->size()));
    }
    ZipReader reader;
    // A null pointer is refused even when the length says there are bytes.
    EXPECT_FALSE(reader.open(nullptr, 100));
}
