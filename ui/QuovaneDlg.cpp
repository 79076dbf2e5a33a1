#include "ui/QuovaneDlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

#include "res/strings/StringTable.h"
#include "ui/AboutDlg.h"
#include "ui/DialogUnits.h"
#include "ui/FileFilter.h"
#include "ui/PictureEx.h"
#include "ui/Pictures.h"
#include "ui/StaticRect.h"
#include "ui/UiText.h"
#include "writer/hooks/Hooks.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/Trace.h"

namespace {

// The dialog's size in dialog units.
constexpr int kDialogWidth = 230;
constexpr int kDialogHeight = 250;
constexpr int kMaxPathChars = 2048;
const char* const kProposedImageName = "zel_brisolt_10.iso";

// The dark grey of the texts on the white panel, and the grey of its frame.
const QColor kPanelTextColor(76, 76, 76);
const QColor kPanelFrameColor(160, 160, 160);

// The dialog's font with its cell two pixels taller, bold: the font of the welcome
// line, the status lines and the START button. Not the desktop's font: that one is
// often 10 or 11 points, and the window's layout, measured in the dialog font's units,
// would then leave "Recording" running into the progress bar beside it.
QFont MakeBoldFont(const QFont& dialogFont) {
    QFont font = dialogFont;
    const int em = QFontInfo(font).pixelSize();
    const int cell = QFontMetrics(font).height();
    if (em > 0 && cell > 0) font.setPixelSize((em * (cell + 2) + cell / 2) / cell);
    font.setBold(true);
    return font;
}

QLabel* MakeText(QWidget* parent, const char* name, const QRect& place) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(place);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Dark grey on the panel, with no background of its own.
void PaintOnPanel(QWidget* widget) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, kPanelTextColor);
    widget->setPalette(palette);
    widget->setAutoFillBackground(false);
}

}  // namespace

void PostWorkerNotify(CQuovaneDlg* dialog, enWorkerNotify notify, int64_t value) {
    QMetaObject::invokeMethod(
        dialog, [dialog, notify, value] { dialog->OnWorkerNotify(notify, value); },
        Qt::QueuedConnection);
}

CQuovaneDlg::CQuovaneDlg()
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_icon(pictures::LoadAppIcon()),
      m_questions(*this, [this](const sJobQuestion& question) { return ShowQuestion(question); }),
      m_watcher(*this),
      m_upkeep(*this, *this) {
    setObjectName(QStringLiteral("quovaneDialog"));
    setFont(TemplateFont(9));
    CreateControls();
    m_stopButtonTimer.setSingleShot(true);
    m_stopButtonTimer.setTimerType(Qt::PreciseTimer);
    m_stopButtonTimer.setInterval(500);
    connect(&m_stopButtonTimer, &QTimer::timeout, this, [this] { OnTimer(TIMER_STOP_BUTTON); });
}

CQuovaneDlg::~CQuovaneDlg() {
    // Normally the dialog ends only after its job; should it go while one runs, the job
    // is stopped and rolled back before anything it reaches is gone.
    if (JobRuns()) {
        RequestStop();
        m_jobThread.join();
    }
    m_watcher.Stop();
}

// Every control of the window at its place, in the order that is also the tab order.
void CQuovaneDlg::CreateControls() {
    const cDialogUnits units(font());
    resize(units.X(kDialogWidth), units.Y(kDialogHeight));

    auto* frame = new cStaticRect(this, cStaticRect::enKind::kFrame, kPanelFrameColor);
    frame->setObjectName(QStringLiteral("panelFrame"));
    frame->setGeometry(units.Rect(7, 7, 216, 180));
    auto* panel = new cStaticRect(this, cStaticRect::enKind::kFilled, Qt::white);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(units.Rect(8, 8, 214, 178));

    m_driveBitmap = new QLabel(this);
    m_driveBitmap->setObjectName(QStringLiteral("driveBitmap"));
    m_driveBitmap->move(units.X(15), units.Y(16));
    const QPixmap stick = pictures::LoadBitmap(pictures::kStick);
    m_driveBitmap->setPixmap(stick);
    m_driveBitmap->resize(stick.isNull() ? units.Rect(15, 16, 20, 20).size() : stick.size());
    PaintOnPanel(m_driveBitmap);

    MakeText(this, "welcomeLine", units.Rect(80, 25, 140, 40));
    MakeText(this, "description", units.Rect(80, 55, 140, 70));
    MakeText(this, "pathLabel", units.Rect(19, 88, 192, 8));

    m_pathEdit = new QLineEdit(this);
    m_pathEdit->setObjectName(QStringLiteral("pathEdit"));
    m_pathEdit->setGeometry(units.Rect(19, 101, 130, 14));
    m_pathEdit->setMaxLength(kMaxPathChars);

    m_browseButton = new QPushButton(this);
    m_browseButton->setObjectName(QStringLiteral("browseButton"));
    m_browseButton->setGeometry(units.Rect(153, 101, 57, 14));
    connect(m_browseButton, &QPushButton::clicked, this, [this] { OnBrowse(); });

    MakeText(this, "driveLabel", units.Rect(19, 125, 192, 8));

    // One line per drive in the order of the drive list, so that a line's index is its
    // drive's index.
    m_driveCombo = new QComboBox(this);
    m_driveCombo->setObjectName(QStringLiteral("driveCombo"));
    m_driveCombo->setGeometry(units.X(19), units.Y(139), units.X(191),
                              m_driveCombo->sizeHint().height());
    connect(m_driveCombo, &QComboBox::activated, this, [this] { OnDriveSelChange(); });

    m_progressBar = new QProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("progressBar"));
    m_progressBar->setGeometry(units.Rect(65, 163, 145, 12));
    m_progressBar->setTextVisible(false);
    m_progressBar->hide();

    m_busyPicture = new CPictureEx(this);
    m_busyPicture->setObjectName(QStringLiteral("busyPicture"));
    m_busyPicture->setGeometry(units.Rect(19, 163, 13, 12));

    m_searchingLine = MakeText(this, "searchingLine", units.Rect(35, 165, 192, 180));

    m_startButton = new QPushButton(this);
    m_startButton->setObjectName(QStringLiteral("startButton"));
    m_startButton->setGeometry(units.Rect(6, 193, 217, 55));
    m_startButton->setDefault(true);
    connect(m_startButton, &QPushButton::clicked, this, [this] { OnStartStop(); });

    m_writingLine = MakeText(this, "writingLine", units.Rect(19, 165, 100, 24));

    for (const char* name :
         {"pathLabel", "driveLabel", "welcomeLine", "description", "searchingLine", "writingLine"})
        PaintOnPanel(findChild<QLabel*>(QLatin1String(name)));
}

void CQuovaneDlg::showEvent(QShowEvent* event) {
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CQuovaneDlg::OnInitDialog() {
    m_aboutMenuText = LoadText(strings::kAboutMenuItem);
    if (!m_aboutMenuText.isEmpty()) {
        // There is no window menu of the program's own to extend here: the same command
        // sits in the window's context menu, which Alt+Space and Shift+F10 open too.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::ALT | Qt::Key_Space), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
            auto* shortcut = new QShortcut(keys, this);
            connect(shortcut, &QShortcut::activated, this,
                    [this] { ShowWindowMenu(mapToGlobal(QPoint(0, 0))); });
        }
    }
    setWindowIcon(m_icon);

    setWindowTitle(LoadText(strings::kProductName));
    findChild<QLabel*>(QStringLiteral("welcomeLine"))->setText(LoadText(strings::kWelcome));
    findChild<QLabel*>(QStringLiteral("description"))->setText(LoadText(strings::kDescription));
    findChild<QLabel*>(QStringLiteral("pathLabel"))->setText(LoadText(strings::kImagePathLabel));
    findChild<QLabel*>(QStringLiteral("driveLabel"))->setText(LoadText(strings::kDriveListLabel));
    m_browseButton->setText(LoadText(strings::kBrowse));
    m_searchingLine->setText(LoadText(strings::kSearching));
    m_writingLine->setText(LoadText(strings::kRecording));
    m_startButton->setText(LoadText(strings::kStart));

    m_boldFont = MakeBoldFont(font());
    for (QWidget* widget :
         std::initializer_list<QWidget*>{findChild<QLabel*>(QStringLiteral("welcomeLine")),
                                         m_startButton, m_searchingLine, m_writingLine})
        widget->setFont(m_boldFont);

    if (m_busyPicture->Load(pictures::ResourcePath(pictures::kBusyIndicator)))
        m_busyPicture->Draw();

    InstallHooks(SystemHookTable());
    m_progressBar->setRange(0, 100);

    m_upkeep.StartDriveSearch();
    // Volumes coming and going start a search; without a watch the list keeps what the
    // first search found.
    uint32_t error = 0;
    if (!m_watcher.Start(error)) Trace("dialog: the mount table cannot be watched", error);
}

void CQuovaneDlg::contextMenuEvent(QContextMenuEvent* event) {
    ShowWindowMenu(event->globalPos());
}

void CQuovaneDlg::ShowWindowMenu(const QPoint& globalPosition) {
    if (m_aboutMenuText.isEmpty()) return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("windowMenu"));
    menu.addAction(m_aboutMenuText, this, [this] { OnSysCommand(kIdmAboutBox); });
    menu.exec(globalPosition);
}

void CQuovaneDlg::OnSysCommand(uint32_t id) {
    if ((id & 0xFFF0) != kIdmAboutBox) return;
    CAboutDlg about(this);
    about.exec();
}

void CQuovaneDlg::OnBrowse() {
    QFileDialog dialog(nullptr);
    dialog.setObjectName(QStringLiteral("imageFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(QtFileFilters(strings::LoadString(strings::kIsoFileFilter)));
    dialog.setDefaultSuffix(QStringLiteral("iso"));
    dialog.selectFile(QLatin1String(kProposedImageName));
    if (dialog.exec() != QDialog::Accepted) return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return;
    m_imagePath = chosen.first();
    Trace("dialog: image " + m_imagePath.toStdString());
    UpdateData();
}

void CQuovaneDlg::OnDriveSelChange() {
    const int selected = m_driveCombo->currentIndex();
    const CRemovableDrive* drive = m_upkeep.DriveAt(selected);
    if (!drive) return;
    cBrisoltDiskMgrImpl writer;
    const bool finished = !IsFailure(writer.IsBrisoltUSB(drive->rootPath));
    const QPixmap picture =
        pictures::LoadBitmap(finished ? pictures::kStickWithEmblem : pictures::kStick);
    if (picture.isNull()) return;
    m_driveBitmap->setPixmap(picture);
    m_driveBitmap->resize(picture.size());
    m_driveBitmap->setProperty("pictureId",
                               finished ? pictures::kStickWithEmblem : pictures::kStick);
    update();
}

void CQuovaneDlg::EnterIdleState() {
    // A search that ends while a job runs brings the job's own state back: the job
    // still writes the stick, and its STOP stays at hand.
    if (JobRuns()) {
        EnterWritingState();
        return;
    }
    m_busyPicture->hide();
    m_startButton->setText(LoadText(strings::kStart));
    m_startButton->setEnabled(true);
    m_pathEdit->setEnabled(true);
    m_browseButton->setEnabled(true);
    m_driveCombo->setEnabled(true);
    m_searchingLine->hide();
    m_writingLine->hide();
    m_progressBar->hide();
    OnDriveSelChange();
    UpdateData();
    Trace("dialog: idle");
}

void CQuovaneDlg::EnterWritingState() {
    m_busyPicture->hide();
    m_searchingLine->hide();
    m_writingLine->show();
    m_progressBar->show();
    m_pathEdit->setEnabled(false);
    m_browseButton->setEnabled(false);
    m_driveCombo->setEnabled(false);
    if (StopIsRequested()) {
        m_startButton->setText(LoadText(strings::kCancelling));
        m_startButton->setEnabled(false);
    } else if (m_stopButtonTimer.isActive()) {
        m_startButton->setText(LoadText(strings::kStart));
        m_startButton->setEnabled(false);
    } else {
        m_startButton->setText(LoadText(strings::kStop));
        m_startButton->setEnabled(true);
    }
    UpdateData();
}

// The path box shows the stored path: text typed into it is not used.
void CQuovaneDlg::UpdateData() {
    if (m_pathEdit->text() != m_imagePath) m_pathEdit->setText(m_imagePath);
}

void CQuovaneDlg::ShowMessage(const QString& text) {
    Trace("dialog: message " + text.toStdString());
    QMessageBox box(QMessageBox::Information, windowTitle(), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

void CQuovaneDlg::closeEvent(QCloseEvent* event) {
    event->ignore();
    OnClose();
}

void CQuovaneDlg::reject() {
    OnClose();
}

void CQuovaneDlg::OnClose() {
    if (JobRuns()) OnStartStop();  // asks the job to stop
    hide();
    UpdateData();
    done(QDialog::Rejected);
}

void CQuovaneDlg::done(int result) {
    if (JobRuns()) {
        if (!StopIsRequested()) OnStartStop();
        hide();
        m_endWhenJobDone = true;
        m_endResult = result;
        return;
    }
    QDialog::done(result);
}
