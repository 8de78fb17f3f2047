/*
 * Checks that a SingleInstance holding a lock path refuses a second acquire on that path until the
 * first object is destroyed.
 */
#include "platform/single_instance.h"

#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace {

TEST(SingleInstance, SecondStartIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    const QString lock = dir.filePath(QStringLiteral("z80corvantis.lock"));
    auto first = std::make_unique<platform::SingleInstance>(lock);
    ASSERT_TRUE(first->acquire());
    platform::SingleInstance second(lock);
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

}   // namespace
