#include <QApplication>
#include <QStandardPaths>
#include <gmock/gmock.h>

// The platform without a screen the tests run on; a program may name another (the
// minimal platform runs Qt's own drag and drop, which offscreen ends at once).
#ifndef CORVANTIS_TEST_PLATFORM
#define CORVANTIS_TEST_PLATFORM "offscreen"
#endif

// Widget tests share one application object, created before any test runs.
int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", CORVANTIS_TEST_PLATFORM);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
