// Arbitrary bytes through the kept store's two readers, each checked against
// its own writer:
//  - readStoreText: a text it takes is written again by storeText, whose text
//    (in the versioned shape) reads back as the same store and is written
//    again byte for byte; a reading of the counters alone gives the same
//    counters without their streaks;
//  - importText: a document it takes into an empty store gives a store whose
//    export imports back as the same store, and importing that export into it
//    adds nothing and changes nothing.
//
// The first byte chooses the reader: even for the store's text, odd for an
// export's document.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/exchange.hpp"
#include "app/store.hpp"

namespace {

using daywell::app::Store;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "store_fuzzer: %s\n", what);
    std::abort();
}

void checkStoreText(std::string_view text) {
    const auto store = daywell::app::readStoreText(text);
    if (!store) {
        return;
    }
    const std::string written = daywell::app::storeText(*store);
    if (written.rfind("daywell-store ", 0) != 0) {
        return;  // the two-line shape of one date, which the file's reader takes
    }
    const auto again = daywell::app::readStoreText(written);
    if (!again || !(*again == *store)) {
        fail("the store storeText writes does not read back as itself");
    }
    if (daywell::app::storeText(*again) != written) {
        fail("storeText does not write the same store the same way");
    }
    const auto counters = daywell::app::readStoreText(text, daywell::app::StoreDetail::counters);
    if (!counters || counters->counters.size() != store->counters.size()) {
        fail("the counters alone are not the whole store's counters");
    }
    for (std::size_t i = 0; i < store->counters.size(); ++i) {
        auto bare = store->counters[i];
        bare.past.clear();
        if (!(counters->counters[i] == bare)) {
            fail("a counter read alone differs from the same counter read whole");
        }
    }
}

void checkDocument(std::string_view document) {
    Store store;
    if (!daywell::app::importText(store, document)) {
        if (!store.counters.empty()) {
            fail("a refused import changed the store");
        }
        return;
    }
    const std::string exported = daywell::app::exportText(store);
    Store copy;
    if (!daywell::app::importText(copy, exported) || !(copy == store)) {
        fail("an export does not import back as the store it came from");
    }
    const auto merged = daywell::app::importText(copy, exported);
    if (!merged || merged->counters + merged->streaks + merged->amounts != 0 || !(copy == store)) {
        fail("importing the same export again changed the store");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] % 2 == 0) {
        checkStoreText(input);
    } else {
        checkDocument(input);
    }
    return 0;
}
