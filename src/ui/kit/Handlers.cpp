#include "Handlers.h"

#include "ui/kit/TErori.h"

namespace zarnic {

bool runHandler(const std::function<void()>& action) {
    // A dialog of its own: the failure may come from inside another modal dialog, and the
    // message dialog keeps no state between messages.
    TErori erori;
    return runShowingErrors(erori, action);
}

}  // namespace zarnic
