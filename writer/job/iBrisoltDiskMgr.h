#pragma once
#include <cstdint>
#include <string>

#include "common/StringTypes.h"

namespace iBrisoltDiskMgr {

// Answer codes of the questions.
inline constexpr uint32_t kAnswerOk = 1;
inline constexpr uint32_t kAnswerCancel = 2;
inline constexpr uint32_t kAnswerYes = 4;

// The writer's way to the user. The writer calls it on the job's own thread; the
// implementation marshals to the user interface. Every question returns an answer
// code; anything the writer does not expect counts as "no".
class UIProxy {
public:
    virtual ~UIProxy() = default;

    virtual void OnNotify(uint32_t value) = 0;
    // Progress of the whole job in percent, 0 to 100.
    virtual void OnProgress(int32_t percent) = 0;
    // A free question: the text when it is not empty, else the string with that id.
    virtual uint32_t AskQuestion(const cStringObj& text, uint32_t stringId) = 0;
    // An item on the drive exists; kAnswerYes overwrites it.
    virtual uint32_t AskOverwrite(const std::string& path) = 0;
    // The drive needs formatting; kAnswerYes formats it.
    virtual uint32_t AskFormat(const cStringObj& rootPath) = 0;
    // The drive lacks room; kAnswerOk measures (or copies) again.
    virtual uint32_t AskFreeSpace(uint64_t required, uint64_t available) = 0;
    // The boot-loader installer was started suspended; nonzero lets it run.
    virtual uint32_t OnProcessStarted(uint32_t processId) = 0;
};

}  // namespace iBrisoltDiskMgr
