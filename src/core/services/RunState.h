// What start-up establishes for the whole run; written only by the start-up sequence
// (and the administrator step, which unlocks administration).
#pragma once

#include <QString>

namespace zarnic {

struct RunState {
    QString programFolder;     // the executable's folder; the backup work folder in backup mode
    QString machineFolder;     // where the per-machine settings file and its TEMP folder live
    QString dataFolder;        // tables, shared settings, templates
    QString localDataFolder;   // programFolder/Data; equal to dataFolder except in server mode
    QString openedBackup;      // the archive given on the command line, in backup mode
    bool openedBackupWhole = true;  // whether every entry of it was read: the close writes over it only then
    QString userIdentity;      // "<computer> - <user>", written into every change-log row
    bool administrationUnlocked = false;

    bool serverMode() const { return dataFolder != localDataFolder; }
    bool backupMode() const { return !openedBackup.isEmpty(); }
};

}  // namespace zarnic
