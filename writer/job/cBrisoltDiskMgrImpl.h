#pragma once
#include <cstdint>
#include <span>
#include <utility>

#include "common/StringTypes.h"
#include "platform/StickRoot.h"
#include "writer/job/ProgressRange.h"
#include "writer/job/iBrisoltDiskMgr.h"

// The disk writer: turns an ISO 9660 image and a mounted removable drive into a
// bootable stick (CreateUsbDisk), and tells whether a drive already holds one
// (IsBrisoltUSB). It holds nothing between jobs, only the running job's stick; a job
// builds one on its own thread.
//
// Drive roots are mount points, with or without their trailing "/". Paths on the
// drive and in the image use "/".
class cBrisoltDiskMgrImpl {
public:
    enum enAction : uint32_t {
        actEnd = 0,
        actExtractFile = 1,
        actExtractDir = 2,
        actCreateFile = 3,
        actRemoveFile = 4,
        actRemoveDir = 5,
        actCopyFromProduct = 6,
        actPatchRootHd = 7,
    };

    // One row of the stick's layout. name is a path inside the image and, below the
    // drive root, on the drive; targetDir (action 6 only) a folder under the root.
    struct ActionRow {
        const char* name;
        enAction action;
        const char* targetDir;
    };

    using CreatedItems = cVector<std::pair<cStringObj, enAction>>;

    // What walks the action table: ProcessUsbActions calls one operation per row.
    // An operation sets done when it completed the row's action.
    class IProcessUsbTool {
    public:
        virtual ~IProcessUsbTool() = default;
        virtual uint32_t OnActionDone(const ActionRow& row) = 0;
        virtual uint32_t OnFinish() = 0;
        virtual void OnCleanup() = 0;
        virtual uint32_t OnCopyFromProduct(const ActionRow& row, const cStringObj& source,
                                           const cStringObj& destination, bool& done) = 0;
        virtual uint32_t OnExtractFile(const ActionRow& row, const cStringObj& destination,
                                       bool& done) = 0;
        virtual uint32_t OnExtractDir(const ActionRow& row, const cStringObj& destination,
                                      bool& done) = 0;
        virtual bool IsCancelled() = 0;
        virtual uint32_t OnPatchRootHd(const ActionRow& row, bool& done) = 0;
        virtual bool OnOpen() = 0;
    };

    virtual ~cBrisoltDiskMgrImpl() = default;

    // The whole job. diskNumber names the disk that holds the drive (below 100);
    // proxy may be null (no progress, every question declined); detailCode, when not
    // null, receives kDetailPartitionFailure from the formatting step; cancelFlag, when
    // not null, is the stop byte another thread may set. The disk's boot sector is
    // written only while targetRoot is mounted from that disk, and the job succeeds
    // only if it still is at the end (kResultNotReady otherwise).
    //
    // A job that fails or is stopped takes back what it did: every file and folder it
    // created on the drive, newest first, the temporary image, and the active flag it
    // set. What the drive held before stays. Nothing is thrown out of it: a throw inside
    // a stage ends the job with kResultGeneral and the same roll-back.
    uint32_t CreateUsbDisk(const cStringObj& imageFile, const cStringObj& targetRoot,
                           uint32_t diskNumber, iBrisoltDiskMgr::UIProxy* proxy,
                           int32_t* detailCode, uint8_t* cancelFlag);

    // 0 when the drive holds every item a finished job leaves, kResultItemMissing when not.
    // Only reads.
    uint32_t IsBrisoltUSB(const cStringObj& rootPath);

    // Walks the stick's layout (ActionTable()) with a tool.
    uint32_t ProcessUsbActions(const cStringObj& targetRoot, IProcessUsbTool& tool);
    // The same walk over another table; it ends at an actEnd row or at the table's end.
    uint32_t ProcessUsbActions(const cStringObj& targetRoot, IProcessUsbTool& tool,
                               std::span<const ActionRow> table);

    // The folder that holds the program and the files that ship with it; no trailing "/".
    static uint32_t GetProductDirectory(cStringObj& directory);

    // The stick's layout, ending with its actEnd row.
    static std::span<const ActionRow> ActionTable();
    // The action's name for the trace; "" for values outside the enumeration.
    static const char* ActionText(enAction action);

protected:
    // The stages of the job, in the order it runs them. They are virtual so that a
    // test can stand in for one stage and watch the job around it.
    virtual uint32_t CheckAndFormatDrive(iBrisoltDiskMgr::UIProxy* proxy,
                                         const cStringObj& rootPath, int32_t* detailCode);
    // Opens the drive's root for the rest of the job, once its file system is final:
    // the volume mounted there must still be one the drive list offers, on the disk of
    // diskNumber, and the folder opened (never through a link) must be that volume's.
    // From then on every write of the job lands beneath it (platform::cWriteConfinement)
    // and the helpers are told that volume's disk. kResultNotReady when the drive is no
    // longer that volume; nothing is written then.
    virtual uint32_t OpenDriveRoot(const cStringObj& rootPath, uint32_t diskNumber,
                                   platform::cStickRoot& root);
    // Marks the stick's partition active through the quovane-activate helper.
    // kResultActivated when it set the flag, kResultOk when it left the disk as it was
    // (the flag set already, no entry for the partition, a disk it may not open).
    virtual uint32_t ActivatePartition(uint32_t diskNumber);
    virtual uint32_t CheckFreeSpace(iBrisoltDiskMgr::UIProxy* proxy, const cStringObj& imageFile,
                                    const cStringObj& rootPath);
    virtual uint32_t CopyWithProgress(uint32_t target, ProgressRange& range,
                                      const cStringObj& source, const cStringObj& destination,
                                      bool overwrite);
    // The image copied to the temporary file, as CopyWithProgress copies, but scratch:
    // not flushed, and without the data that the rebuild drops unread.
    virtual uint32_t CopyImageToTemp(uint32_t target, ProgressRange& range,
                                     const cStringObj& imageFile, const cStringObj& tempImage);
    virtual uint32_t ProcessUsbIso(const cStringObj& tempImage, const cStringObj& targetRoot,
                                   iBrisoltDiskMgr::UIProxy* proxy, CreatedItems& createdItems,
                                   uint8_t* cancelFlag);
    virtual uint32_t CopyImageToDrive(uint8_t* cancelFlag, CreatedItems& createdItems,
                                      const cStringObj& imageFile, const cStringObj& tempImage,
                                      const cStringObj& rootPath, iBrisoltDiskMgr::UIProxy* proxy);
    virtual uint32_t RenameLiveMarker(const cStringObj& rootPath, iBrisoltDiskMgr::UIProxy* proxy,
                                      CreatedItems& createdItems);
    // kResultCancelled when the installer was not let run: such a stick does not boot.
    virtual uint32_t InstallBootLoader(const cStringObj& rootPath, iBrisoltDiskMgr::UIProxy* proxy);

    // The seams around the stages: whether the drive is still the file system on the
    // disk the job was given; flushing what was written to the drive; taking back the
    // active flag that ActivatePartition set; and the moment the full bar stays on
    // screen before the result (a dialog shows its message right after).
    virtual bool IsDriveOnDisk(const cStringObj& rootPath, uint32_t diskNumber);
    virtual uint32_t FlushDrive(const cStringObj& rootPath);
    virtual uint32_t DeactivatePartition(uint32_t diskNumber);
    virtual void HoldFullBar();

    // Removes what a failed job created, newest first, then the temporary image.
    void RollBack(const cStringObj& tempImage, const CreatedItems& createdItems);

    // The running job's stick once OpenDriveRoot has opened it: its root, the device
    // number of the volume there and its disk as the helpers are told it. Empty before.
    struct sJobStick {
        cStringObj root;
        uint32_t major = 0;
        uint32_t minor = 0;
        cStringObj disk;  // "8:16:42"
    };
    sJobStick m_stick;

    // The running job's stop byte (null when it has none, and between jobs): a stage that
    // runs several tools in turn asks it between them.
    uint8_t* m_stopFlag = nullptr;

private:
    // What a job has done that a failure takes back.
    struct sJobTrail {
        platform::cStickRoot stick;  // every write of the job lands beneath it
        cStringObj tempImage;
        CreatedItems createdItems;
        bool activated = false;  // ActivatePartition set the flag
    };

    uint32_t RunStages(const cStringObj& imageFile, const cStringObj& targetRoot,
                       uint32_t diskNumber, iBrisoltDiskMgr::UIProxy* proxy, int32_t* detailCode,
                       uint8_t* cancelFlag, sJobTrail& trail);
    void TakeBack(const cStringObj& targetRoot, uint32_t diskNumber, const sJobTrail& trail);
};
