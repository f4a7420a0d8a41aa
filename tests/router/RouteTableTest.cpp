#include "router/RouteTable.h"

#include "TestScreens.h"

#include <gtest/gtest.h>

namespace vellis {
namespace {

using testing::FolderArgs;
using testing::HomeArgs;
using testing::NoteArgs;

TEST(RouteTableTest, ReadsEachLocationIntoItsDestination) {
    const RouteTable table = testing::testLocations();
    const std::pair<const char*, Destination> cases[] = {
        {"/", HomeArgs{}},
        {"/folder/f1", FolderArgs{"f1"}},
        {"/note/n1", NoteArgs{"n1", false}},
        {"/note/n1/edit", NoteArgs{"n1", true}},
        {"/window/folder/f1", Destination(FolderArgs{"f1"}, NavigatorId::root)},
        // Query values count only when they are exactly the expected text.
        {"/note/n1?edit=1", NoteArgs{"n1", true}},
        {"/note/n1?edit=true", NoteArgs{"n1", false}},
        {"/note/n1?edit=", NoteArgs{"n1", false}},
        {"/note/n1?other=1", NoteArgs{"n1", false}},
        // Parameters are decoded after the path is split, so an encoded "/" stays inside one.
        {"/folder/a%20b", FolderArgs{"a b"}},
        {"/folder/c%2Fd", FolderArgs{"c/d"}},
    };
    for (const auto& [location, expected] : cases) {
        SCOPED_TRACE(location);
        const auto destination = table.match(location);
        ASSERT_TRUE(destination.has_value());
        EXPECT_EQ(*destination, expected);
    }
}

TEST(RouteTableTest, RefusesLocationsThatNameNoRoute) {
    const RouteTable table = testing::testLocations();
    const char* refused[] = {
        "/nowhere",
        "/folder",             // its id is required
        "/note/n1/edit/more",  // no route has more segments
        "folder/f1",           // not a path of this program
        "//host/folder/f1",    // names a host
        "https://example.com/",
        "vellis:/folder/f1",
        "",
        "/folder/%zz",  // not valid percent-encoding
    };
    for (const char* location : refused) {
        SCOPED_TRACE(location);
        EXPECT_FALSE(table.match(location).has_value());
    }
    EXPECT_FALSE(RouteTable().match("/").has_value());
}

}  // namespace
}  // namespace vellis
