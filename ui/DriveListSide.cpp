// The dialog's side of the drive list: the lines of the drive box and the searching
// state, as the list upkeep asks for them.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <atomic>

#include "res/strings/StringTable.h"
#include "ui/PictureEx.h"
#include "ui/QuovaneDlg.h"
#include "ui/UiText.h"
#include "writer/job/Trace.h"

void CQuovaneDlg::ClearDriveItems() {
    m_driveCombo->clear();
}

void CQuovaneDlg::AddDriveItem(const cStringObj& text) {
    Trace("dialog: drive " + text);
    m_driveCombo->addItem(FromUtf8(text));
}

void CQuovaneDlg::AddNoDriveItem() {
    Trace("dialog: no drive");
    m_driveCombo->addItem(LoadText(strings::kConnectDrive));
}

void CQuovaneDlg::SelectDriveItem(int index) {
    m_driveCombo->setCurrentIndex(index);
}

void CQuovaneDlg::EnableDriveList(bool enable) {
    m_driveCombo->setEnabled(enable);
}

void CQuovaneDlg::EnterSearchingState() {
    // A stop asked for a running job stays asked: the volume that came or went may be
    // the job's own stick being mounted again.
    if (!JobRuns())
        std::atomic_ref<uint8_t>(m_job.stopRequested).store(0, std::memory_order_relaxed);
    m_startButton->setEnabled(false);
    m_pathEdit->setEnabled(false);
    m_browseButton->setEnabled(false);
    m_driveCombo->setEnabled(false);
    m_busyPicture->show();
    m_searchingLine->show();
    m_writingLine->hide();
    m_progressBar->hide();
    UpdateData();
    Trace("dialog: searching");
}
