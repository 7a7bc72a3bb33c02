// Member names read as the texts they hold, in place or not, from the heap or a reader's chunk.
#include "engine/base/VariantName.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "engine/base/VariantArena.h"

namespace {

using engine::VariantArena;
using engine::VariantName;

// Lengths around the in-place limit (15) and one that needs a long store.
const std::string kTexts[] = {
    "", "a", "fourteen bytes", "fifteen bytes!!", "sixteen bytes!!!", std::string(200, 'n') + "end"};

TEST(VariantNameTest, HoldsTheTextWhereverItLives) {
    VariantArena arena;
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text.size());
        const VariantName plain(text);
        // The same text built through the arena, which can place it in a chunk instead of on the
        // heap. Readers of the name must not notice the difference.
        const VariantName read(std::string_view(text), arena);
        for (const VariantName* name : {&plain, &read}) {
            EXPECT_EQ(name->size(), text.size());
            EXPECT_EQ(name->view(), text);
            EXPECT_EQ(std::string(*name), text);
            // The byte just past the text must be a terminator in each form, since c_str() is
            // handed out as a C string.
            EXPECT_EQ(name->c_str()[text.size()], '\0');
            EXPECT_STREQ(name->c_str(), text.c_str());
        }
        // Only texts over 15 bytes need a chunk: "fifteen bytes!!" stays in place, while "sixteen
        // bytes!!!" does not fit.
        EXPECT_EQ(read.inChunk(), text.size() > 15);
        EXPECT_FALSE(plain.inChunk());
        // A copy is the heap's; a move takes the storage and leaves the empty name.
        VariantName copy(read);
        EXPECT_FALSE(copy.inChunk());
        EXPECT_EQ(copy, read);
        VariantName moved(std::move(copy));
        EXPECT_EQ(moved, text);
        EXPECT_TRUE(copy.empty());  // NOLINT(bugprone-use-after-move): the moved-from state is defined
        VariantName assigned("x");
        assigned = read;
        EXPECT_EQ(assigned, text);
        // Assigning from a temporary moves, so a long text stays in its chunk, unlike the copies
        // above, which leave it.
        assigned = VariantName(std::string_view(text), arena);
        EXPECT_EQ(assigned.inChunk(), text.size() > 15);
        EXPECT_EQ(assigned, read);
    }
}

TEST(VariantNameTest, ComparesAndJoinsWithTextsOfEveryForm) {
    const VariantName name(std::string("a long member name, past in place"));
    const std::string same = "a long member name, past in place";
    const std::string_view view = same;
    EXPECT_TRUE(name == same && same == name && name == view && view == name);
    EXPECT_TRUE(name == "a long member name, past in place");
    EXPECT_TRUE("a long member name, past in place" == name);
    EXPECT_TRUE(name != "a long member name" && "other" != name && name != VariantName("x"));
    EXPECT_FALSE(name != same);
    EXPECT_TRUE(VariantName("abc") < VariantName("abd"));
    // Joining yields a plain string, whichever side the name is on, so longer chains go on as
    // string joins.
    EXPECT_EQ(VariantName("id") + "_" + std::string("x"), "id_x");
    EXPECT_EQ("pre " + VariantName("id"), "pre id");
    EXPECT_EQ(std::string("pre ") + VariantName("id") + '!', "pre id!");
    std::string out = "key=";
    out += VariantName("v");
    EXPECT_EQ(out, "key=v");
    EXPECT_EQ(name.substr(2, 4), "long");
    EXPECT_EQ(name.find("member"), 7u);
    EXPECT_TRUE(name.starts_with("a long") && name.ends_with("in place"));
    std::ostringstream stream;
    stream << VariantName("shown");
    EXPECT_EQ(stream.str(), "shown");
    // The stored name comes from a string and the one looked up from a view, so equal texts must
    // hash alike however the name was built.
    std::unordered_set<VariantName> set{VariantName("a"), VariantName(same)};
    EXPECT_EQ(set.count(VariantName(view)), 1u);
}

TEST(VariantNameTest, AReadLongNameKeepsItsChunkUntilItGoes) {
    // The count is compared with a baseline, so chunks held elsewhere in the process do not
    // disturb the result.
    const size_t before = VariantArena::chunksAlive();
    VariantName kept;
    {
        VariantArena arena;
        // The text is longer than 15 bytes, so it goes into a chunk. The name is declared outside
        // the block and outlives the arena, and must therefore keep that chunk alive itself.
        kept = VariantName(std::string_view("a name read into the reader's chunk"), arena);
    }
    EXPECT_EQ(VariantArena::chunksAlive(), before + 1);
    EXPECT_EQ(kept, "a name read into the reader's chunk");
    // Replacing the name drops the last hold on the chunk, so the count returns to the baseline.
    kept = VariantName();
    EXPECT_EQ(VariantArena::chunksAlive(), before);
}

}  // namespace
