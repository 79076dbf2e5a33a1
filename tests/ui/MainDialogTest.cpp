// The dialog as the user meets it: its start, its states, Browse, the drive picture,
// the START checks, the keys, the About box.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include "common/UiLanguage.h"
#include "res/strings/StringTable.h"
#include "tests/ui/DialogFixture.h"
#include "ui/PictureEx.h"
#include "ui/Pictures.h"
#include "writer/job/ResultCodes.h"

namespace fs = std::filesystem;
using namespace uitest;

namespace {

// Loads a string table entry in UK English, matching the en_GB locale the fixture sets, so
// expected texts compare equal to what the dialog shows.
QString Text(uint32_t id) {
    return QString::fromStdString(std::string(strings::LoadString(id, enUiLanguage::kEnglishUk)));
}

// Each test gets one dialog. Members are built in declaration order, so the locale is overridden
// before the dialog exists and the controls bundle is made from the finished dialog. They are
// destroyed in reverse, the dialog before the gate.
class MainDialog : public ::testing::Test {
protected:
    // en_GB keeps every expected text in one language, whatever the machine's own locale is.
    cEnvOverride locale{"LC_ALL", "en_GB.UTF-8"};
    cFakeMachine machine;
    // The gate lets a test hold the drive search (Close) and release it (Open), so the searching
    // state and the ready state can be seen in turn.
    cSearchGate gate;
    CQuovaneDlg dialog;
    sControls c{dialog};

    // A search held at the gate would keep the dialog from going.
    void TearDown() override { gate.Open(); }

    void SetUp() override {
        // Runs after the locale member exists, so the language chosen here follows its LC_ALL
        // value.
        SelectUiLanguage();
        // Every drive search goes through the gate. Tests that need other drives swap in another
        // enumerator before the dialog opens.
        dialog.DriveList().SetEnumerator(gate.Enumerator());
    }

    // The made-up stick's line in the drive box.
    std::string StickLine() const { return machine.stick + " (Generic  Flash Disk      ) (62 MB)"; }

    // What a finished job leaves on a drive.
    static void MakeFinishedStick(const std::string& root) {
        // Creating brisolt/help also creates brisolt/, so grub.exe below has a folder to go into.
        fs::create_directories(root + "brisolt/help");
        WriteText(root + "liveusb", "live\n");
        WriteText(root + "brisolt/grub.exe", "grub\n");
        WriteText(root + "syslinux.cfg", "cfg\n");
    }
};

TEST_F(MainDialog, OpensSearchingThenListsTheStick) {
    // Closed before show, so the first search is still pending when the state is read.
    gate.Close();
    dialog.show();
    EXPECT_TRUE(dialog.DriveList().IsSearching());
    EXPECT_EQ(StateOf(dialog),
              "start off \"START\", path off, browse off, list off, busy shown, searching shown, "
              "writing hidden, progress hidden");
    EXPECT_EQ(c.drives->count(), 0);
    // The busy picture must be a CPictureEx whose movie runs while the search is held, at 20 by 20
    // pixels.
    auto* busy = dynamic_cast<CPictureEx*>(c.busy);
    ASSERT_NE(busy, nullptr);
    ASSERT_NE(busy->Movie(), nullptr);
    EXPECT_EQ(busy->Movie()->state(), QMovie::Running);
    EXPECT_EQ(busy->size(), QSize(20, 20));

    // Opening the gate lets the held search finish, and the ready-state check below only holds
    // after that.
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.DriveList().IsSearching(); }));
    EXPECT_EQ(StateOf(dialog),
              "start on \"START\", path on, browse on, list on, busy hidden, searching hidden, "
              "writing hidden, progress hidden");
    ASSERT_EQ(c.drives->count(), 1);
    EXPECT_EQ(c.drives->currentText().toStdString(), StickLine());
    // The machine's stick has none of the files MakeFinishedStick writes, so it gets the plain
    // stick picture.
    EXPECT_EQ(c.picture->property("pictureId").toInt(), pictures::kStick);
    EXPECT_EQ(c.picture->pixmap().size(), QSize(96, 96));
    EXPECT_EQ(dialog.windowTitle(), Text(strings::kProductName));
    EXPECT_FALSE(dialog.windowIcon().isNull());
}

TEST_F(MainDialog, DrivePictureFollowsTheSelection) {
    const std::string finished = machine.dir / "finished/";
    const std::string empty = machine.dir / "empty/";
    fs::create_directories(empty);
    MakeFinishedStick(finished);
    // Only the first drive holds a finished job's files, so the picture must switch between the
    // emblem and the plain stick as the selection moves.
    cVector<CRemovableDrive> drives = {{1, finished, "A", "B", 1000}, {2, empty, "C", "D", 2000}};
    // Replaced before OpenIdle, so the dialog's first search already lists these two drives.
    dialog.DriveList().SetEnumerator(gate.Enumerator(drives));
    ASSERT_TRUE(OpenIdle(dialog));
    ASSERT_EQ(c.drives->count(), 2);
    EXPECT_EQ(c.picture->property("pictureId").toInt(), pictures::kStickWithEmblem);

    c.drives->setFocus();
    // Key Down in the combo box changes the selection and must update the picture, just as a mouse
    // choice would.
    QTest::keyClick(c.drives, Qt::Key_Down);
    EXPECT_EQ(c.drives->currentIndex(), 1);
    EXPECT_EQ(c.picture->property("pictureId").toInt(), pictures::kStick);
    QTest::keyClick(c.drives, Qt::Key_Up);
    EXPECT_EQ(c.picture->property("pictureId").toInt(), pictures::kStickWithEmblem);
}

TEST_F(MainDialog, NoDriveLeavesThePlaceholderAndThePicture) {
    // An empty list leaves one placeholder entry asking for a drive, so count() is 1, not 0.
    dialog.DriveList().SetEnumerator(gate.Enumerator(cVector<CRemovableDrive>{}));
    ASSERT_TRUE(OpenIdle(dialog));
    ASSERT_EQ(c.drives->count(), 1);
    EXPECT_EQ(c.drives->currentText(), Text(strings::kConnectDrive));
    EXPECT_EQ(c.picture->pixmap().size(), QSize(96, 96));
}

// START refuses to begin without a drive, and then without an image: one box each,
// and the dialog stays idle.
TEST_F(MainDialog, StartChecksDriveThenImage) {
    // The "no drive, an image" case still gets the drive message, which shows the drive check runs
    // before the image check.
    struct sCase {
        const char* what;
        bool withDrive;
        bool withImage;
        uint32_t message;
    };
    const sCase cases[] = {
        {"no drive, no image", false, false, strings::kConnectDrive},
        {"no drive, an image", false, true, strings::kConnectDrive},
        {"a drive, no image", true, false, strings::kSpecifyImage},
    };
    const std::string image = machine.dir / "zel_brisolt_10.iso";
    WriteText(image, "image");
    for (const sCase& test : cases) {
        // A fresh dialog for each case, so an image chosen in one case cannot carry into the next.
        CQuovaneDlg own;
        cVector<CRemovableDrive> drives;
        if (test.withDrive) drives.push_back({1, machine.stick, "V", "P", 1 << 20});
        own.DriveList().SetEnumerator(gate.Enumerator(drives));
        ASSERT_TRUE(OpenIdle(own)) << test.what;
        if (test.withImage) {
            ASSERT_TRUE(ChooseImage(own, image)) << test.what;
        }
        // Captured before the click, so the check after it proves that the refused START changed
        // no control.
        const std::string before = StateOf(own);
        cBoxAnswerer answerer;
        sControls(own).start->click();
        ASSERT_EQ(answerer.shown.size(), 1u) << test.what;
        EXPECT_EQ(answerer.shown[0].text, Text(test.message)) << test.what;
        EXPECT_EQ(answerer.shown[0].icon, QMessageBox::Information) << test.what;
        EXPECT_EQ(answerer.shown[0].buttons, QMessageBox::Ok) << test.what;
        EXPECT_EQ(answerer.shown[0].title, own.windowTitle()) << test.what;
        EXPECT_EQ(StateOf(own), before) << test.what;
        EXPECT_FALSE(own.JobRuns()) << test.what;
    }
}

TEST_F(MainDialog, BrowseOffersIsoImagesAndStoresThePathAsChosen) {
    ASSERT_TRUE(OpenIdle(dialog));
    // A name with a space and a percent sign checks that the path is stored exactly as chosen.
    const std::string image = machine.dir / "100% rescue.iso";
    WriteText(image, "image");

    QStringList filters;
    QStringList proposed;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // click() below runs the file dialog's own modal loop and does not return until that dialog
    // closes. The inspection is therefore queued on a zero timer that fires inside that loop.
    QTimer::singleShot(0, [&] {
        WaitUntil([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); });
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr);
        filters = files->nameFilters();
        proposed = files->selectedFiles();
        mode = files->fileMode();
        // Rejecting takes the Cancel path, which is checked just after the click.
        files->reject();
    });
    c.browse->click();
    EXPECT_EQ(filters, QStringList({"ISO image files (*.iso)", "All files (*)"}));
    ASSERT_EQ(proposed.size(), 1);
    // The proposed name is zel_brisolt_10.iso, not the file just written.
    EXPECT_EQ(fs::path(proposed[0].toStdString()).filename(), "zel_brisolt_10.iso");
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    EXPECT_EQ(c.path->text(), "") << "a cancelled Browse changes nothing";

    ASSERT_TRUE(ChooseImage(dialog, image));
    EXPECT_EQ(c.path->text().toStdString(), image);

    // Text typed into the box is not used, and the next state change puts the stored
    // path back.
    c.path->setText(QStringLiteral("/typed/elsewhere.iso"));
    gate.Close();
    // Restarting the search with the gate held is the state change that rewrites the path box.
    dialog.OnVolumesChanged();
    ASSERT_TRUE(WaitUntil([&] { return dialog.DriveList().IsSearching(); }));
    EXPECT_EQ(c.path->text().toStdString(), image);
    gate.Open();
    ASSERT_TRUE(WaitUntil([&] { return !dialog.DriveList().IsSearching(); }));
}

TEST_F(MainDialog, TypedPathIsNotAnImage) {
    ASSERT_TRUE(OpenIdle(dialog));
    const std::string image = machine.dir / "typed.iso";
    WriteText(image, "image");
    // Setting the text directly bypasses Browse, so no path is stored and START still asks for an
    // image.
    c.path->setText(QString::fromStdString(image));
    cBoxAnswerer answerer;
    c.start->click();
    ASSERT_EQ(answerer.shown.size(), 1u);
    EXPECT_EQ(answerer.shown[0].text, Text(strings::kSpecifyImage));
    EXPECT_EQ(c.path->maxLength(), 2048);
}

TEST_F(MainDialog, EnterPressesStartAndEscapeEndsAnIdleDialog) {
    ASSERT_TRUE(OpenIdle(dialog));
    {
        cBoxAnswerer answerer;
        c.path->setFocus();
        // Return in the path box reaches START, so START works as the dialog's default button.
        QTest::keyClick(c.path, Qt::Key_Return);
        ASSERT_EQ(answerer.shown.size(), 1u) << "Enter did not press START";
        EXPECT_EQ(answerer.shown[0].text, Text(strings::kSpecifyImage));
    }
    // The spy must exist before the key press so that it catches finished().
    QSignalSpy finished(&dialog, &QDialog::finished);
    QTest::keyClick(c.path, Qt::Key_Escape);
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MainDialog, ClosingAnIdleDialogEndsIt) {
    ASSERT_TRUE(OpenIdle(dialog));
    QSignalSpy finished(&dialog, &QDialog::finished);
    // close() on an idle dialog must emit finished exactly once and hide it.
    dialog.close();
    EXPECT_EQ(finished.size(), 1);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(MainDialog, WindowMenuOpensTheAboutBox) {
    ASSERT_TRUE(OpenIdle(dialog));
    struct sWay {
        const char* what;
        std::function<void()> open;
    };
    // Each way must open the same one-item window menu. The nested timers below read that menu,
    // choose its item, and answer the About box it opens.
    const sWay ways[] = {
        {"right click on the panel",
         [&] {
             QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 30),
                                     dialog.mapToGlobal(QPoint(30, 30)));
             QApplication::sendEvent(&dialog, &event);
         }},
        {"Alt+Space", [&] { QTest::keyClick(&dialog, Qt::Key_Space, Qt::AltModifier); }},
        {"Shift+F10", [&] { QTest::keyClick(&dialog, Qt::Key_F10, Qt::ShiftModifier); }},
    };
    for (const sWay& way : ways) {
        // The keys are sent to the dialog, so it is made active again before each way. Each way
        // then starts from the same state.
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog)) << way.what;
        QString item;
        QString caption;
        QString product;
        QString notice;
        // way.open() enters the popup menu's event loop. This timer is queued before that call, so
        // it fires inside the loop.
        QTimer::singleShot(0, [&] {
            WaitUntil([] { return QApplication::activePopupWidget() != nullptr; });
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            ASSERT_EQ(menu->actions().size(), 1);
            item = menu->actions()[0]->text();
            // Queued before Return is pressed, so it fires inside the About box's modal loop.
            // There it reads the labels by object name and presses OK.
            QTimer::singleShot(0, [&] {
                WaitUntil([] { return QApplication::activeModalWidget() != nullptr; });
                QWidget* about = QApplication::activeModalWidget();
                ASSERT_NE(about, nullptr);
                caption = about->windowTitle();
                product = about->findChild<QLabel*>(QStringLiteral("productLine"))->text();
                notice = about->findChild<QLabel*>(QStringLiteral("noticeLine"))->text();
                about->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            });
            menu->setActiveAction(menu->actions()[0]);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        way.open();
        EXPECT_EQ(item, Text(strings::kAboutMenuItem)) << way.what;
        EXPECT_EQ(caption, "About Tavrel USB Brisolt Disk Maker") << way.what;
        EXPECT_EQ(product, "Tavrel USB Brisolt Disk Maker 1.0.0.7") << way.what;
        EXPECT_EQ(notice, Text(strings::kNotice)) << way.what;
        // No modal widget left over means OK closed the About box before the next way runs.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << way.what;
    }
}

// The bold texts and the dark grey texts on the white panel.
TEST_F(MainDialog, PanelTextsLook) {
    ASSERT_TRUE(OpenIdle(dialog));
    struct sLook {
        const char* name;
        bool bold;
        bool darkGrey;
    };
    const sLook looks[] = {
        {"welcomeLine", true, true},  {"description", false, true},   {"pathLabel", false, true},
        {"driveLabel", false, true},  {"searchingLine", true, true},  {"writingLine", true, true},
        {"startButton", true, false}, {"browseButton", false, false},
    };
    // Equality is tested, so a colour that is merely close does not count as dark grey.
    const QColor darkGrey(76, 76, 76);
    for (const sLook& look : looks) {
        auto* widget = dialog.findChild<QWidget*>(QLatin1String(look.name));
        ASSERT_NE(widget, nullptr) << look.name;
        EXPECT_EQ(widget->font().bold(), look.bold) << look.name;
        EXPECT_EQ(widget->palette().color(QPalette::WindowText) == darkGrey, look.darkGrey)
            << look.name;
        // No widget paints its own background; the white comes from the panel behind them.
        EXPECT_FALSE(widget->autoFillBackground()) << look.name;
    }
    // The panel is white inside its grey frame.
    auto* frame = dialog.findChild<QWidget*>(QStringLiteral("panelFrame"));
    auto* panel = dialog.findChild<QWidget*>(QStringLiteral("panel"));
    // Shrinking the frame by one pixel on each side and still containing the panel leaves at least
    // one pixel of frame all round it.
    EXPECT_TRUE(frame->geometry().adjusted(1, 1, -1, -1).contains(panel->geometry()));
    const QImage shot = dialog.grab().toImage();
    // A point two pixels above the panel's bottom edge, still inside the panel, must be white. The
    // frame's left edge must be the grey (160, 160, 160).
    EXPECT_EQ(QColor(shot.pixel(panel->geometry().center().x(), panel->geometry().bottom() - 2)),
              QColor(Qt::white));
    EXPECT_EQ(QColor(shot.pixel(frame->geometry().left(), frame->geometry().center().y())),
              QColor(160, 160, 160));
}

}  // namespace
