#pragma once
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "writer/job/cBrisoltDiskMgrImpl.h"

// The writer's own stages, callable one at a time.
class cStageAccess : public cBrisoltDiskMgrImpl {
public:
    using cBrisoltDiskMgrImpl::ActivatePartition;
    using cBrisoltDiskMgrImpl::CheckFreeSpace;
    using cBrisoltDiskMgrImpl::CopyImageToDrive;
    using cBrisoltDiskMgrImpl::CopyImageToTemp;
    using cBrisoltDiskMgrImpl::CopyWithProgress;
    using cBrisoltDiskMgrImpl::DeactivatePartition;
    using cBrisoltDiskMgrImpl::OpenDriveRoot;
    using cBrisoltDiskMgrImpl::ProcessUsbIso;
    using cBrisoltDiskMgrImpl::RenameLiveMarker;
};

// The writer with each stage replaced by a script: a stage writes its name into
// stages, runs its action, and returns its scripted result (0 when none). Stages named
// in real run the writer's own code instead.
class cScriptedDiskMgr : public cBrisoltDiskMgrImpl {
public:
    std::vector<std::string> stages;
    std::map<std::string, uint32_t> results;
    std::map<std::string, std::function<void()>> actions;
    std::set<std::string> real;
    // Stands in for the copy tool: what it would have put on the stick and listed.
    std::function<void(const cStringObj& root, CreatedItems&)> buildStick;

protected:
    uint32_t CheckAndFormatDrive(iBrisoltDiskMgr::UIProxy* proxy, const cStringObj& root,
                                 int32_t* detail) override {
        if (auto r = Enter("CheckAndFormatDrive")) return *r;
        return cBrisoltDiskMgrImpl::CheckAndFormatDrive(proxy, root, detail);
    }
    uint32_t ActivatePartition(uint32_t diskNumber) override {
        if (auto r = Enter("ActivatePartition", Detail(diskNumber))) return *r;
        return cBrisoltDiskMgrImpl::ActivatePartition(diskNumber);
    }
    uint32_t CheckFreeSpace(iBrisoltDiskMgr::UIProxy* proxy, const cStringObj& image,
                            const cStringObj& root) override {
        if (auto r = Enter("CheckFreeSpace")) return *r;
        return cBrisoltDiskMgrImpl::CheckFreeSpace(proxy, image, root);
    }
    uint32_t CopyWithProgress(uint32_t target, ProgressRange& range, const cStringObj& source,
                              const cStringObj& destination, bool overwrite) override {
        if (auto r = Enter("CopyWithProgress", Detail(target))) return *r;
        return cBrisoltDiskMgrImpl::CopyWithProgress(target, range, source, destination, overwrite);
    }
    uint32_t CopyImageToTemp(uint32_t target, ProgressRange& range, const cStringObj& image,
                             const cStringObj& temp) override {
        if (auto r = Enter("CopyImageToTemp", Detail(target))) return *r;
        return cBrisoltDiskMgrImpl::CopyImageToTemp(target, range, image, temp);
    }
    uint32_t ProcessUsbIso(const cStringObj& temp, const cStringObj& root,
                           iBrisoltDiskMgr::UIProxy* proxy, CreatedItems& created,
                           uint8_t* stop) override {
        if (buildStick) buildStick(root, created);
        if (auto r = Enter("ProcessUsbIso")) return *r;
        return cBrisoltDiskMgrImpl::ProcessUsbIso(temp, root, proxy, created, stop);
    }
    uint32_t CopyImageToDrive(uint8_t* stop, CreatedItems& created, const cStringObj& image,
                              const cStringObj& temp, const cStringObj& root,
                              iBrisoltDiskMgr::UIProxy* proxy) override {
        if (auto r = Enter("CopyImageToDrive")) return *r;
        return cBrisoltDiskMgrImpl::CopyImageToDrive(stop, created, image, temp, root, proxy);
    }
    uint32_t RenameLiveMarker(const cStringObj& root, iBrisoltDiskMgr::UIProxy* proxy,
                              CreatedItems& created) override {
        if (auto r = Enter("RenameLiveMarker")) return *r;
        return cBrisoltDiskMgrImpl::RenameLiveMarker(root, proxy, created);
    }
    uint32_t InstallBootLoader(const cStringObj& root, iBrisoltDiskMgr::UIProxy* proxy) override {
        if (auto r = Enter("InstallBootLoader")) return *r;
        return cBrisoltDiskMgrImpl::InstallBootLoader(root, proxy);
    }

private:
    // " 7": a stage's number as its log line shows it. Built by appending: GCC 12 at -O3
    // takes "literal + std::to_string()" for an overlapping copy (-Wrestrict).
    static std::string Detail(uint32_t number) {
        std::string detail(1, ' ');
        detail += std::to_string(number);
        return detail;
    }

    // The scripted result, or nothing when the writer's own stage should run.
    std::optional<uint32_t> Enter(const std::string& name, const std::string& detail = "") {
        stages.push_back(name + detail);
        if (auto it = actions.find(name); it != actions.end()) it->second();
        if (auto it = results.find(name); it != results.end()) return it->second;
        if (real.count(name)) return std::nullopt;
        return 0u;
    }
};
