/*
 * Builds a Qt Test program around an empty test object.
 */
#include <QtTest>

class CnpEditTest : public QObject {
    Q_OBJECT
};

QTEST_MAIN(CnpEditTest)
#include "CnpEditTest.moc"
