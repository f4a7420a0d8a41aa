#include "router/ScreenRegistry.h"

#include "TestScreens.h"
#include "router/PlaceholderPage.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace vellis {
namespace {

using testing::FolderArgs;
using testing::HomeArgs;
using testing::NoteArgs;

// Same fields as FolderArgs, another kind.
struct OtherFolderArgs {
    QString id;
    bool operator==(const OtherFolderArgs&) const = default;
};

TEST(ScreenTest, ComparesKindAndArguments) {
    EXPECT_EQ(Screen(FolderArgs{"f1"}), Screen(FolderArgs{"f1"}));
    EXPECT_NE(Screen(FolderArgs{"f1"}), Screen(FolderArgs{"f2"}));
    EXPECT_NE(Screen(FolderArgs{"f1"}), Screen(OtherFolderArgs{"f1"}));
    EXPECT_NE(Screen(FolderArgs{"f1"}), Screen());
    EXPECT_EQ(Screen(), Screen());

    const Screen folder = FolderArgs{"f1"};
    EXPECT_TRUE(folder.is<FolderArgs>());
    EXPECT_EQ(folder.as<FolderArgs>()->id, "f1");
    EXPECT_EQ(folder.as<OtherFolderArgs>(), nullptr);
    EXPECT_EQ(Screen().as<FolderArgs>(), nullptr);

    EXPECT_EQ(Destination(FolderArgs{"f1"}).navigator, NavigatorId::shell);
    EXPECT_EQ(Destination(NoteArgs{"n1"}).navigator, NavigatorId::root);
    EXPECT_NE(Destination(FolderArgs{"f1"}), Destination(FolderArgs{"f1"}, NavigatorId::root));
}

QString titleOf(QWidget* page) {
    std::unique_ptr<QWidget> owned(page);
    if (auto* placeholder = qobject_cast<PlaceholderPage*>(page)) return "stand-in " + placeholder->title();
    if (auto* label = qobject_cast<QLabel*>(page)) return label->text();
    return "?";
}

TEST(ScreenRegistryTest, BuildsEachKindWithTheViewItsFeatureRegistered) {
    ScreenRegistry registry;
    EXPECT_FALSE(registry.provides<FolderArgs>());
    // A kind nobody registered still gets a page, a blank one.
    EXPECT_EQ(titleOf(registry.build(FolderArgs{"f1"})), "stand-in ");

    registry.provideStandIn<HomeArgs>("Home");
    registry.provideStandIn<FolderArgs>("Folder");
    EXPECT_TRUE(registry.provides<FolderArgs>());
    EXPECT_EQ(titleOf(registry.build(HomeArgs{})), "stand-in Home");
    EXPECT_EQ(titleOf(registry.build(FolderArgs{"f1"})), "stand-in Folder");

    // The real view replaces the stand-in and receives the page's arguments.
    registry.provide<FolderArgs>([](const FolderArgs& args) { return new QLabel("folder " + args.id); });
    EXPECT_EQ(titleOf(registry.build(FolderArgs{"f1"})), "folder f1");
    EXPECT_EQ(titleOf(registry.build(OtherFolderArgs{"f1"})), "stand-in ");
    EXPECT_EQ(titleOf(registry.build(Screen())), "stand-in ");
}

}  // namespace
}  // namespace vellis
