// A second program on the same data folder, for the tests of cross-process exclusion.
//   counter_worker next <data folder> <counter key> <count>: takes count identifiers and
//       prints each on a line of its own.
//   counter_worker write <data folder> <key prefix> <count>: writes the keys <prefix>0..
//       into section TEST of the shared settings file.
//   counter_worker read <data folder> <key> <count>: reads the key of section TEST count
//       times, as another workstation does while this one writes.
#include <QString>
#include <cstdio>
#include <exception>

#include "core/services/Counters.h"
#include "core/services/Settings.h"
#include "storage/Database.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: counter_worker next|write|read <data folder> <key> <count>\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString key = QString::fromLocal8Bit(argv[3]);
    const int count = QString::fromLocal8Bit(argv[4]).toInt();
    try {
        const zarnic::Settings settings(folder, folder);
        if (mode == "write") {
            for (int i = 0; i < count; ++i) settings.WriteSetting("TEST", key + QString::number(i), QString::number(i));
            return 0;
        }
        if (mode == "read") {
            for (int i = 0; i < count; ++i) settings.ReadSetting("TEST", key);
            return 0;
        }
        zarnic::storage::Database db(folder.toStdString());
        for (int i = 0; i < count; ++i) std::printf("%s\n", qPrintable(zarnic::NextId(settings, db, key)));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
