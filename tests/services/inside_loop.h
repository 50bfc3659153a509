#pragma once
// Runs an action from inside whatever event loop runs next (a dialog's or popup's own loop), as a
// user's clicks would arrive there: a timer on a panel of its own fires it.
#include <functional>
#include <utility>

#include "platform/ui/userint.h"

class InsideLoop {
public:
    struct Repeating {};
    // The action runs every `seconds` until it returns false.
    InsideLoop(Repeating, std::function<bool()> action, double seconds) : action_(std::move(action))
    {
        panel_ = NewPanel(0, "test timer", 0, 0, 10, 10);
        timer_ = NewCtrl(panel_, CTRL_TIMER, "", 0, 0);
        SetCtrlAttribute(panel_, timer_, ATTR_INTERVAL, seconds);
        InstallCtrlCallback(panel_, timer_, tick, this);
        SetCtrlAttribute(panel_, timer_, ATTR_ENABLED, 1);
    }
    // The action runs once, after `seconds`.
    explicit InsideLoop(std::function<void()> action, double seconds = 0.05)
        : InsideLoop(Repeating{}, [a = std::move(action)] { a(); return false; }, seconds)
    {
    }
    ~InsideLoop() { DiscardPanel(panel_); }
    InsideLoop(const InsideLoop &) = delete;
    InsideLoop &operator=(const InsideLoop &) = delete;

private:
    static int tick(int panel, int control, int event, void *data, int, int)
    {
        auto *self = static_cast<InsideLoop *>(data);
        if (event != EVENT_TIMER_TICK)
            return 0;
        if (!self->action_())
            SetCtrlAttribute(panel, control, ATTR_ENABLED, 0);
        return 0;
    }
    std::function<bool()> action_;
    int panel_ = 0, timer_ = 0;
};
