// What a read keeps until its end: copies of texts, and its cross-module references in read order
// across the boundaries of their chunks, with their texts in the stream or copied.
#include "storage/ReadRefs.h"

#include "model/AcntCls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zf::reading {
namespace {

// A text of `size` bytes, told apart by i.
std::string Text(size_t i, size_t size) {
    std::string s = std::to_string(i) + "_";
    s.resize(size, char('a' + i % 26));
    return s;
}

// Kept texts stay where they were kept while later ones fill a chunk, start the next, or are
// longer than a chunk.
TEST(ReadRefsTest, KeptTextsStayAcrossChunks) {
    TextArena arena;
    std::vector<std::string> texts;
    std::vector<std::string_view> kept;
    const size_t sizes[] = {1, 255, 4000, 96, 1, (size_t(1) << 20) - 4000, 255, (size_t(3) << 20)};
    for (size_t round = 0; round < 3; ++round)
        for (size_t size : sizes) {
            texts.push_back(Text(texts.size(), size));
            kept.push_back(arena.Keep(texts.back()));
        }
    EXPECT_TRUE(arena.Keep("").empty());
    for (size_t i = 0; i < texts.size(); ++i) {
        ASSERT_EQ(kept[i], texts[i]) << i;
        EXPECT_NE(kept[i].data(), texts[i].data());
    }
}

struct RefsCase {
    size_t refs;
    bool copy;
};

class ReadRefsChunks : public ::testing::TestWithParam<RefsCase> {};

// References are kept 16 bytes each in chunks of 4 KiB, 8 KiB, ... (256, then 512 more, ...):
// counts around those boundaries. Every reference comes back in read order with its site and
// name, also while the chunks before it are given back; sites change where a property, a
// nested object or a module changes.
TEST_P(ReadRefsChunks, EveryReferenceInReadOrder) {
    const RefsCase c = GetParam();
    const PropInfo* slip = TAllotNote::StaticClass().FindProp("Slip");
    const PropInfo* subject = TSubjectRefContainer::StaticClass().FindProp("Subject");
    ASSERT_TRUE(slip && subject);
    ComponentPtr<TComponent> owner(new TComponent(nullptr));

    // The stream: each reference text as a short string, "SlipFolder.<name>" or "Ledger.<name>",
    // names of 1 to 200 bytes.
    struct Expected {
        size_t at, dot;
        const PropInfo* prop;
        std::string module, name;
    };
    std::string stream = "TPF0";
    std::vector<Expected> expected;
    for (size_t i = 0; i < c.refs; ++i) {
        const bool ledger = (i / 100) % 3 == 2; // runs of one site
        Expected e{stream.size(), 0, ledger ? subject : slip, ledger ? "Ledger" : "SlipFolder",
                   Text(i, 1 + (i * 37) % 200)};
        const std::string text = e.module + "." + e.name;
        e.dot = e.module.size();
        stream += char(text.size());
        stream += text;
        expected.push_back(e);
    }
    const std::string_view propNames[] = {"Slip", "Subject"};

    ReadRefs refs;
    refs.Init(stream, c.copy);
    for (const Expected& e : expected) {
        const std::string_view text(stream.data() + e.at + 1, uint8_t(stream[e.at]));
        // The reader keeps the module names of sites itself.
        const std::string_view module = e.module;
        refs.Add(owner.get(), nullptr, e.prop, propNames[e.prop == subject], module, text, e.dot,
                 e.at);
    }
    // The stream's bytes go when the texts are copies.
    if (c.copy)
        std::fill(stream.begin() + 4, stream.end(), '\0');

    size_t seen = 0;
    uint32_t sites = 0, lastSite = UINT32_MAX;
    for (size_t chunk = 0; chunk < refs.ChunkCount(); ++chunk) {
        const PendingRef* entries = refs.ChunkEntries(chunk);
        for (size_t k = 0; k < refs.ChunkSize(chunk); ++k, ++seen) {
            ASSERT_LT(seen, expected.size());
            const PendingRef& r = entries[k];
            const RefSite& site = refs.Site(r.site);
            EXPECT_EQ(r.component, owner.get());
            EXPECT_EQ(site.prop, expected[seen].prop) << seen;
            EXPECT_EQ(site.module, expected[seen].module) << seen;
            ASSERT_EQ(refs.Name(r, site), expected[seen].name) << seen;
            if (r.site != lastSite) {
                EXPECT_EQ(r.site, sites) << seen; // a new site only where one changes
                ++sites;
                lastSite = r.site;
            }
        }
        // Given back once set; what follows stays readable.
        refs.FreeChunk(chunk);
    }
    EXPECT_EQ(seen, c.refs);
    uint32_t changes = 0;
    for (size_t i = 0; i < expected.size(); ++i)
        changes += i == 0 || expected[i].prop != expected[i - 1].prop;
    EXPECT_EQ(sites, changes);
    refs.Clear();
    EXPECT_EQ(refs.ChunkCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Counts, ReadRefsChunks,
                         ::testing::Values(RefsCase{0, false}, RefsCase{1, true},
                                           RefsCase{255, false}, RefsCase{256, true},
                                           RefsCase{257, false}, RefsCase{768, true},
                                           RefsCase{769, true}, RefsCase{1792, false},
                                           RefsCase{1793, true}, RefsCase{20000, true},
                                           RefsCase{20000, false}));

} // namespace
} // namespace zf::reading
