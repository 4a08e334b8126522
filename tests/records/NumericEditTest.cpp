/*
 * Makes a Qt Test executable that runs an empty test object.
 */
#include <QtTest>

class NumericEditTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(NumericEditTest)
#include "NumericEditTest.moc"
