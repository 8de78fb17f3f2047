#include <QApplication>
#include <QStandardPaths>
#include <gmock/gmock.h>

// Widget tests share one application object, created before any test runs.
int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
