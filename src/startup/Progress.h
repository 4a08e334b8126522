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

}  // namespace zarnic
