#include "tests/support/fs_image.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdio>
#include <cstdlib>
#include <gmock/gmock.h>
#include <memory>
#include <string>

// The platform without a screen the tests run on; a program may name another (the
// minimal platform runs Qt's own drag and drop, which offscreen ends at once).
#ifndef CORVANTIS_TEST_PLATFORM
#define CORVANTIS_TEST_PLATFORM "offscreen"
#endif

namespace {

// Where the image the run asked for could not be made, every test skips saying why.
class NoImage : public testing::Environment {
public:
    explicit NoImage(std::string why) : m_why(std::move(why)) {}
    void SetUp() override { GTEST_SKIP() << "no image to run the tests on: " << m_why; }

private:
    std::string m_why;
};

}   // namespace

// Widget tests share one application object, created before any test runs.
int main(int argc, char* argv[])
{
    // A test entry may run the program with its temporary folders on a file system of
    // its choice (CORVANTIS_TEST_FILE_SYSTEM, as file_system_name gives it). The image
    // is mounted before any thread starts, so that every thread and child sees it.
    std::unique_ptr<corvantis_test::FsImage> image;
    if (const char* name = std::getenv("CORVANTIS_TEST_FILE_SYSTEM")) {
        const auto kind = corvantis_test::file_system_named(name);
        if (!kind) {
            std::fprintf(stderr, "CORVANTIS_TEST_FILE_SYSTEM names no file system known: %s\n",
                         name);
            return 2;
        }
        image = std::make_unique<corvantis_test::FsImage>(*kind);
    }
    qputenv("QT_QPA_PLATFORM", CORVANTIS_TEST_PLATFORM);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    testing::InitGoogleMock(&argc, argv);
    if (image && image->made())
        std::printf("Temporary folders on %s at %s\n",
                    corvantis_test::file_system_name(image->kind()), image->path().c_str());
    if (image && !image->made()) testing::AddGlobalTestEnvironment(new NoImage(image->why()));
    return RUN_ALL_TESTS();
}
