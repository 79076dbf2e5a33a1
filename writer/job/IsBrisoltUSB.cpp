#include <algorithm>
#include <cstring>

#include "platform/FileOps.h"
#include "writer/job/ResultCodes.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

namespace {

// Tests that each item of the layout is on the drive; changes nothing.
class ProcessUsbToolExistenceCheck final : public cBrisoltDiskMgrImpl::IProcessUsbTool {
public:
    uint32_t OnActionDone(const cBrisoltDiskMgrImpl::ActionRow&) override { return kResultOk; }
    uint32_t OnFinish() override { return kResultOk; }
    void OnCleanup() override {}
    uint32_t OnCopyFromProduct(const cBrisoltDiskMgrImpl::ActionRow&, const cStringObj&,
                               const cStringObj& destination, bool& done) override {
        return Exists(destination, done);
    }
    uint32_t OnExtractFile(const cBrisoltDiskMgrImpl::ActionRow& row, const cStringObj& destination,
                           bool& done) override {
        // The job renames the extracted marker "livecd" to "liveusb" at its end. Only the
        // part below the drive root is renamed: a mount point may well contain "livecd".
        const size_t tailLength = std::min(std::strlen(row.name), destination.size());
        const size_t tailStart = destination.size() - tailLength;
        cStringObj renamed = destination.substr(0, tailStart);
        cStringObj tail = destination.substr(tailStart);
        for (size_t at = tail.find("livecd"); at != cStringObj::npos;
             at = tail.find("livecd", at + 7))
            tail.replace(at, 6, "liveusb");
        return Exists(renamed + tail, done);
    }
    uint32_t OnExtractDir(const cBrisoltDiskMgrImpl::ActionRow&, const cStringObj& destination,
                          bool& done) override {
        return Exists(destination, done);
    }
    bool IsCancelled() override { return false; }
    uint32_t OnPatchRootHd(const cBrisoltDiskMgrImpl::ActionRow&, bool& done) override {
        done = true;
        return kResultOk;
    }
    bool OnOpen() override { return true; }

private:
    static uint32_t Exists(const cStringObj& path, bool& done) {
        done = platform::PathExists(path);
        return done ? kResultOk : kResultItemMissing;
    }
};

}  // namespace

uint32_t cBrisoltDiskMgrImpl::IsBrisoltUSB(const cStringObj& rootPath) {
    ProcessUsbToolExistenceCheck tool;
    return ProcessUsbActions(rootPath, tool);
}
