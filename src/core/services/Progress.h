// How a long operation reports its advance without knowing who shows it: the progress
// window implements it, headless callers and tests pass their own or none.
#pragma once

#include <QString>

namespace zarnic {

class Progress {
public:
    virtual ~Progress() = default;
    // A new stretch of work: its one-line description and how many steps it has.
    virtual void begin(const QString& description, int steps) = 0;
    virtual void setPosition(int position) = 0;
    virtual void end() = 0;
};

// One stretch of a long operation's progress, begun when made and ended however the operation
// leaves, so that a failure gives the window back. The progress may be null (nobody watches).
class ProgressStretch {
public:
    ProgressStretch(Progress* progress, const QString& description, int steps) : progress_(progress) {
        if (progress_) progress_->begin(description, steps);
    }
    ~ProgressStretch() {
        if (progress_) progress_->end();
    }
    ProgressStretch(const ProgressStretch&) = delete;
    ProgressStretch& operator=(const ProgressStretch&) = delete;
    void setPosition(int position) {
        if (progress_) progress_->setPosition(position);
    }

private:
    Progress* progress_;
};

}  // namespace zarnic
