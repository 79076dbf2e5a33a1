#pragma once
#include <functional>
#include <string>
#include <vector>

#include "writer/job/iBrisoltDiskMgr.h"

// A user interface that answers from a script and keeps what it was told.
class cRecordingProxy : public iBrisoltDiskMgr::UIProxy {
public:
    std::vector<int32_t> progress;
    std::vector<std::string>
        questions;  // "overwrite PATH", "format ROOT", "space REQ AVAIL", "started"

    uint32_t overwriteAnswer = 0;
    uint32_t formatAnswer = 0;
    uint32_t freeSpaceAnswer = 0;
    uint32_t processStartedAnswer = 0;
    // Runs on every progress report and free-space question, e.g. to set the stop byte
    // or to make room on the stick.
    std::function<void(int32_t)> onProgress;
    std::function<void()> onFreeSpace;

    void OnNotify(uint32_t) override {}
    void OnProgress(int32_t percent) override {
        progress.push_back(percent);
        if (onProgress) onProgress(percent);
    }
    uint32_t AskQuestion(const cStringObj&, uint32_t) override { return 0; }
    uint32_t AskOverwrite(const std::string& path) override {
        questions.push_back("overwrite " + path);
        return overwriteAnswer;
    }
    uint32_t AskFormat(const cStringObj& root) override {
        questions.push_back("format " + root);
        return formatAnswer;
    }
    uint32_t AskFreeSpace(uint64_t required, uint64_t available) override {
        questions.push_back("space " + std::to_string(required) + " " + std::to_string(available));
        if (onFreeSpace) onFreeSpace();
        return freeSpaceAnswer;
    }
    uint32_t OnProcessStarted(uint32_t) override {
        questions.push_back("started");
        return processStartedAnswer;
    }
};
