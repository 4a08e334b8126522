/*
 * Wraps an empty test object in a Qt Test program.
 */
#include <QtTest>

class ProgressWindowTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(ProgressWindowTest)
#include "ProgressWindowTest.moc"
