#include "features/shell/FilePicker.h"

#include "QtPrinting.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace vellis;
using vellis::testing::runTask;

namespace {

// Acts on the save dialog once it is shown, as a person would, for as long as the answer lives.
std::unique_ptr<QTimer> whenDialogShows(std::function<void(QFileDialog*)> act) {
    auto poll = std::make_unique<QTimer>();
    QObject::connect(poll.get(), &QTimer::timeout, [timer = poll.get(), act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QFileDialog*>(widget);
            if (dialog && dialog->isVisible()) {
                timer->stop();
                act(dialog);
                return;
            }
        }
    });
    poll->start(10);
    return poll;
}

}  // namespace

// Gives the test a home folder of its own, so the dialog's Documents folder is a temporary one
// and no test touches the real one.
class SystemFilePickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        _realHome = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(_home.path()));
        ASSERT_EQ(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), documents());
    }
    void TearDown() override { qputenv("HOME", _realHome); }

    QString documents() const { return _home.file("Documents"); }
    QString home() const { return _home.path(); }

private:
    vellis::testing::TempFolder _home;
    QByteArray _realHome;
};

TEST_F(SystemFilePickerTest, ProposesTheNameInDocumentsAndAnswersTheChosenPath) {
    ASSERT_TRUE(QDir().mkpath(documents()));
    QStringList proposed;
    const auto answer = whenDialogShows([&](QFileDialog* dialog) {
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        proposed = dialog->selectedFiles();
        static_cast<QDialog*>(dialog)->accept();  // the Save button
    });
    const auto path = runTask(systemFilePicker()->pickSavePath(nullptr, "vellis-recovery-kit.txt"));
    const QString expected = QDir(documents()).filePath("vellis-recovery-kit.txt");
    EXPECT_EQ(proposed, QStringList{expected});
    EXPECT_EQ(path, expected);
}

TEST_F(SystemFilePickerTest, WithoutADocumentsFolderStartsAtHome) {
    const auto answer = whenDialogShows([](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); });
    EXPECT_EQ(runTask(systemFilePicker()->pickSavePath(nullptr, "kit.txt")),
              QDir(home()).filePath("kit.txt"));
}

TEST_F(SystemFilePickerTest, CancellingAnswersNothing) {
    const auto answer = whenDialogShows([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_EQ(runTask(systemFilePicker()->pickSavePath(nullptr, "kit.txt")), std::nullopt);
}
