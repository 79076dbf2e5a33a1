// The dialog's small parts on their own: the job's error texts, the file filter, the
// dialog units, the answer codes, a proxy without a dialog, the question relay.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QObject>
#include <QTest>
#include <atomic>
#include <thread>

#include "common/UiLanguage.h"
#include "res/strings/StringTable.h"
#include "tests/platform/ScratchDir.h"
#include "ui/AboutDlg.h"
#include "ui/DialogUnits.h"
#include "ui/FileFilter.h"
#include "ui/FormatJobError.h"
#include "ui/QuestionRelay.h"
#include "ui/QuovaneUIProxy.h"
#include "writer/job/ResultCodes.h"

namespace {

using namespace std::chrono_literals;

class UiParts : public ::testing::Test {
protected:
    // en_GB keeps the expected error and filter texts in English.
    cEnvOverride locale{"LC_ALL", "en_GB.UTF-8"};
    void SetUp() override { SelectUiLanguage(); }
};

TEST_F(UiParts, JobErrorTexts) {
    struct sCase {
        uint32_t result;
        int32_t detail;
        const char* text;
    };
    // 0x80000040 appears twice: with detail 1105 it gives the formatting text, with 0 the
    // unknown-error text, so the text depends on the detail too. The first and last cases write
    // the result code into the text in hex.
    const sCase cases[] = {
        {0x800000cb, 0,
         "Error 0x800000cb has been encountered when creating the USB Brisolt Disk."},
        {0x800000c5, 1105,
         "Failed to find a file required to create the Brisolt Disk for the USB device, or the "
         "ISO disk image being in use is corrupted."},
        {0x80000062, 1105,
         "An error has been encountered when formatting the USB device. A partition may lack on "
         "the disk."},
        {0x80000040, 1105,
         "An error has been encountered when formatting the USB device. A partition may lack on "
         "the disk."},
        {0x80000040, 0,
         "An unknown error has been encountered when creating the USB Brisolt Disk."},
        {0x80000045, 0,
         "Permission was denied when creating the USB Brisolt Disk: the administrator's password "
         "was not given, or this user may not write to the USB device."},
        {0x8000000a, 7,
         "Error 0x8000000a has been encountered when creating the USB Brisolt Disk."},
    };
    for (const sCase& c : cases)
        EXPECT_EQ(FormatJobError(c.result, c.detail).toStdString(), c.text) << std::hex << c.result;
}

TEST_F(UiParts, FileFiltersInQtsForm) {
    struct sCase {
        const char* filter;
        QStringList expected;
    };
    // Filters are description|pattern pairs ending in "||". "*.*" becomes "*", ";"-separated
    // patterns become one space-separated list, and a description without parentheses gets them
    // appended. Empty or unpaired input gives no filters.
    const sCase cases[] = {
        {"ISO image files (*.iso)|*.iso|All files (*.*)|*.*||",
         {"ISO image files (*.iso)", "All files (*)"}},
        {"Файлы iso-образов (*.iso)|*.iso|Все файлы (*.*)|*.*||",
         {"Файлы iso-образов (*.iso)", "Все файлы (*)"}},
        {"Images|*.iso;*.img||", {"Images (*.iso *.img)"}},
        {"", {}},
        {"Odd|", {}},
    };
    for (const sCase& c : cases) EXPECT_EQ(QtFileFilters(c.filter), c.expected) << c.filter;
}

// Units scale with the font, and rectangles that meet in units meet in pixels.
TEST_F(UiParts, DialogUnitsFollowTheFont) {
    // Two point sizes, so it can be checked that the units grow with the font.
    const cDialogUnits small(TemplateFont(8));
    const cDialogUnits large(TemplateFont(16));
    EXPECT_GT(small.BaseWidth(), 0);
    EXPECT_GT(large.BaseWidth(), small.BaseWidth());
    EXPECT_GT(large.BaseHeight(), small.BaseHeight());
    // A horizontal unit is a quarter of the base width and a vertical unit an eighth of the base
    // height, so X(4) and Y(8) give back the bases.
    EXPECT_EQ(small.X(4), small.BaseWidth());
    EXPECT_EQ(small.Y(8), small.BaseHeight());
    // For x = 0, the left rectangle spans units 0 to 7 and the right one starts at unit 7. Since
    // right() is the last pixel column, right() + 1 must be the other rectangle's first column: no
    // gap or overlap after rounding.
    for (int x = 0; x < 40; ++x) {
        const QRect left = small.Rect(x, 3, 7, 5);
        const QRect right = small.Rect(x + 7, 3, 11, 5);
        EXPECT_EQ(left.right() + 1, right.left()) << x;
    }
}

TEST_F(UiParts, AnswerCodes) {
    // Ok, Cancel and Yes map to 1, 2 and 4; every other button listed, NoButton included, maps to
    // 0.
    const std::pair<QMessageBox::StandardButton, uint32_t> cases[] = {
        {QMessageBox::Ok, 1}, {QMessageBox::Cancel, 2},   {QMessageBox::Yes, 4},
        {QMessageBox::No, 0}, {QMessageBox::NoButton, 0}, {QMessageBox::Abort, 0},
    };
    for (const auto& [button, code] : cases)
        EXPECT_EQ(QuovaneUIProxy::AnswerCode(button), code) << button;
}

TEST_F(UiParts, ProxyWithoutADialogDeclinesEverything) {
    // With no dialog, progress and notice calls must still return normally. Every question returns
    // 2, the Cancel code above, and OnProcessStarted returns 1, the Ok code.
    QuovaneUIProxy proxy(nullptr);
    proxy.OnProgress(50);
    proxy.OnNotify(1);
    EXPECT_EQ(proxy.AskQuestion("go on?", 0), 2u);
    EXPECT_EQ(proxy.AskOverwrite("a"), 2u);
    EXPECT_EQ(proxy.AskFormat("/media/S/"), 2u);
    EXPECT_EQ(proxy.AskFreeSpace(2, 1), 2u);
    EXPECT_EQ(proxy.OnProcessStarted(42), 1u);
    // Once overwriteAll is set, AskOverwrite returns 4, the Yes code, with no dialog to ask.
    proxy.overwriteAll = true;
    EXPECT_EQ(proxy.AskOverwrite("a"), 4u);
}

TEST_F(UiParts, AboutCaptionFromTheMenuText) {
    // Every "&" and every "..." is removed: "a...b&&c" loses both the ellipsis and the doubled
    // ampersand, giving "abc".
    const std::pair<const char*, const char*> cases[] = {
        {"&About Tavrel USB Brisolt Disk Maker...", "About Tavrel USB Brisolt Disk Maker"},
        {"&Über das Programm...", "Über das Programm"},
        {"Plain", "Plain"},
        {"a...b&&c", "abc"},
    };
    for (const auto& [menu, caption] : cases)
        EXPECT_EQ(CAboutDlg::CaptionFromMenuText(QString::fromUtf8(menu)),
                  QString::fromUtf8(caption));
}

// The job thread gets the answer given on the dialog's thread; once the relay is closed
// the waiting question and every later one get their declined answer.
TEST_F(UiParts, QuestionRelayAnswersAndDeclines) {
    QObject context;
    std::atomic<int> shownCount{0};
    bool closeWhileShown = false;
    // The show function is built before the relay exists, so it reaches the relay through this
    // pointer, which is set right after construction.
    cQuestionRelay* relayPointer = nullptr;
    cQuestionRelay relay(context, [&](const sJobQuestion&) {
        ++shownCount;
        if (closeWhileShown) {
            relayPointer->Close();
            return QMessageBox::Yes;  // too late: declined already
        }
        return QMessageBox::Yes;
    });
    relayPointer = &relay;
    sJobQuestion question{QStringLiteral("overwrite?"), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::No};

    auto askOnAThread = [&] {
        std::atomic<int> answer{-1};
        std::thread job([&] { answer = relay.Ask(question); });
        while (answer == -1) QTest::qWait(2);
        job.join();
        return static_cast<QMessageBox::StandardButton>(answer.load());
    };
    EXPECT_EQ(askOnAThread(), QMessageBox::Yes);
    closeWhileShown = true;
    // The show function closes the relay while the question is up, so its Yes is dropped and Ask
    // gives No.
    EXPECT_EQ(askOnAThread(), QMessageBox::No);
    EXPECT_FALSE(relay.IsOpen());
    // After the close, Ask returns No without calling the show function, which is why shownCount
    // stays at 2.
    EXPECT_EQ(askOnAThread(), QMessageBox::No);
    EXPECT_EQ(shownCount, 2) << "a question after the close was shown";
    // Open makes the relay show questions again, so the next Ask gets the shown answer, Yes.
    relay.Open();
    closeWhileShown = false;
    EXPECT_EQ(askOnAThread(), QMessageBox::Yes);
}

}  // namespace
