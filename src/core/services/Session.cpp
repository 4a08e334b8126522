#include "Session.h"

namespace zarnic {

void Session::loadAuthority() {
    authority_ = AuthorityData::load(*settings, schoolYear);
    emit authorityChanged();
}

void Session::saveAuthority(const AuthorityData& data) {
    data.save(*settings, schoolYear);
    // Read back, so that the run holds exactly what the files hold (cleaned texts).
    loadAuthority();
}

}  // namespace zarnic
