/*
 * Checks PathJoin against a table: a trailing '/' or '\' is trimmed from the base and leading '/'
 * from the tail, and one '/' joins them.
 */
#include "common/PathJoin.h"

#include <gtest/gtest.h>

namespace {

struct JoinCase {
    const char* base;
    const char* tail;
    const char* joined;
};

// An empty or all-slash tail gives the trimmed base with no separator; an empty base still gives a
// leading '/'; backslashes inside the tail stay.
const JoinCase kJoinCases[] = {
    {"/media/stick/", "liveusb", "/media/stick/liveusb"},
    {"/media/stick", "liveusb", "/media/stick/liveusb"},
    {"/media/stick///", "//brisolt/help", "/media/stick/brisolt/help"},
    {"/media/stick/", "brisolt\\brisolt.iso", "/media/stick/brisolt\\brisolt.iso"},
    {"F:\\", "liveusb", "F:/liveusb"},
    {"/media/stick/", "", "/media/stick"},
    {"/media/stick/", "//", "/media/stick"},
    {"/", "liveusb", "/liveusb"},
    {"", "liveusb", "/liveusb"},
};

TEST(PathJoin, TrimsSeparatorsAndJoinsWithOne) {
    for (const auto& c : kJoinCases)
        EXPECT_EQ(PathJoin(c.base, c.tail), c.joined) << c.base << " + " << c.tail;
}

}  // namespace
