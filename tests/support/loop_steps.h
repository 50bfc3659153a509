#pragma once
// Runs test actions from inside whatever event loop runs next (a dialog's own loop), one action
// per tick of a hidden timer, as a person's clicks would arrive there one after the other.
#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/userint.h"

class LoopSteps {
public:
    explicit LoopSteps(std::vector<std::function<void()>> steps, double interval = 0.02)
        : steps_(std::move(steps))
    {
        panel_ = NewPanel(0, "test steps", 0, 0, 10, 10);
        int timer = NewCtrl(panel_, CTRL_TIMER, "", 0, 0);
        SetCtrlAttribute(panel_, timer, ATTR_INTERVAL, interval);
        InstallCtrlCallback(panel_, timer, tick, this);
        SetCtrlAttribute(panel_, timer, ATTR_ENABLED, 1);
    }
    ~LoopSteps() { DiscardPanel(panel_); }
    LoopSteps(const LoopSteps &) = delete;
    LoopSteps &operator=(const LoopSteps &) = delete;
    // How many steps have run.
    size_t done() const { return next_; }

private:
    static int tick(int panel, int control, int event, void *data, int, int)
    {
        auto *self = static_cast<LoopSteps *>(data);
        if (event != EVENT_TIMER_TICK)
            return 0;
        if (self->next_ >= self->steps_.size()) {
            SetCtrlAttribute(panel, control, ATTR_ENABLED, 0);
            return 0;
        }
        self->steps_[self->next_++]();
        return 0;
    }
    std::vector<std::function<void()>> steps_;
    size_t next_ = 0;
    int panel_ = 0;
};
